/*
 * Solves a node's placement one axis at a time: layout_widget hands layout_axis the horizontal
 * values, then the vertical ones, and pairs the two results. Each axis is worked out in the
 * parent's frame, whose origin is the parent's anchor point. No state is kept, so neither axis
 * affects the other.
 */
#include "engine/ui/widget_layout.h"

#include <algorithm>
#include <cmath>

namespace orvanta::engine {

namespace {

struct Axis {
  float position;
  float size;
};

// One axis: `low`/`high` are the flags and margins of the left/bottom and right/top edges.
Axis layout_axis(float parent_size, float parent_anchor, float size, float anchor, float scale, float position,
                 bool low, float low_margin, bool high, float high_margin, bool centre, float centre_offset) {
  const float parent_low = -parent_anchor * parent_size;
  const float parent_high = parent_low + parent_size;
  const float extent_scale = std::fabs(scale);
  // The share of the node's extent that lies between its low edge and its position: anchor 0.25
  // under a negative scale gives 0.75.
  const float pivot = scale < 0 ? 1.0f - anchor : anchor;  // a mirrored node turns its anchor round
  if (centre) {
    const float centre_x = parent_low + parent_size * 0.5f + centre_offset;
    return {centre_x + (pivot - 0.5f) * size * extent_scale, size};
  }
  if (low && high) {
    const float extent = std::max(0.0f, parent_size - low_margin - high_margin);
    // The size is in the node's own units, so filling 1200 at scale 2 takes 600; at scale 0 the
    // old size stays, which avoids a division by zero.
    const float new_size = extent_scale > 0 ? extent / extent_scale : size;
    return {parent_low + low_margin + pivot * extent, new_size};
  }
  if (low) return {parent_low + low_margin + pivot * size * extent_scale, size};
  if (high) return {parent_high - high_margin - (1.0f - pivot) * size * extent_scale, size};
  return {position, size};
}

}  // namespace

WidgetLayout layout_widget(const WidgetLayoutInput& in) {
  const WidgetMargins& m = in.margins;
  const Axis x = layout_axis(in.parent_size.x, in.parent_anchor.x, in.size.x, in.anchor.x, in.scale.x, in.position.x,
                             in.flags & align::LEFT, m.left, in.flags & align::RIGHT, m.right,
                             in.flags & align::CENTER, m.horizontal_center);
  // The y axis points up, so the bottom is the low edge and the top the high one.
  const Axis y = layout_axis(in.parent_size.y, in.parent_anchor.y, in.size.y, in.anchor.y, in.scale.y, in.position.y,
                             in.flags & align::BOT, m.bottom, in.flags & align::TOP, m.top,
                             in.flags & align::MID, m.vertical_center);
  return {{x.position, y.position}, {x.size, y.size}};
}

}  // namespace orvanta::engine
