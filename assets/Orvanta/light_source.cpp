/*
 * Turns a light's stored fields into what packing and the editor use: outer angles, a bounded
 * polygon, a flat LightInput and a bounding box. The two sector setters end in refresh_derived(),
 * which writes derived values back into stored fields. snapshot() copies the fields, adds the
 * node's world place and reads the collider's polygon anew. extent() passes such a snapshot to the
 * pure light_extent(), and apply_extent() writes the result to the node's UITransform.
 */
#include "assets/Orvanta/light_source.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "assets/Orvanta/polygon_collider.h"
#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Direction at `degrees`, exact on the axes (so a quarter turn has no 1e-17 residue in a box).
glm::dvec2 direction(double degrees) {
  // Counted in quarter turns, so that a whole number means the direction lies on an axis and can
  // come from the table instead of cos and sin.
  const double turns = degrees / 90.0;
  if (turns == std::floor(turns)) {
    // fmod keeps the sign of its first argument, so 4 is added before the last remainder to keep
    // the index in 0..3. For -90 degrees turns is -1, which gives 3 and the direction (0, -1); for
    // 450 it is 5, which gives 1 and (0, 1).
    const long q = static_cast<long>(std::fmod(std::floor(turns), 4.0) + 4.0) % 4;
    static constexpr double xs[4] = {1, 0, -1, 0}, ys[4] = {0, 1, 0, -1};
    return {xs[q], ys[q]};
  }
  const double r = degrees * kPi / 180.0;
  return {std::cos(r), std::sin(r)};
}

// The box is given relative to the light's origin at (0, 0), so the anchor is the share of the box
// that lies below the origin: min -134 and width 387.3 give 134 / 387.3 = 0.346.
LightExtent box_extent(double min_x, double min_y, double max_x, double max_y) {
  LightExtent out;
  const double w = max_x - min_x, h = max_y - min_y;
  out.size = {static_cast<float>(w), static_cast<float>(h)};
  // A box without width or height would divide by zero, so that axis takes the middle. A sector of
  // zero span along the x axis has no height and gets the anchor (0, 0.5).
  out.anchor = {w > 0 ? static_cast<float>(-min_x / w) : 0.5f, h > 0 ? static_cast<float>(-min_y / h) : 0.5f};
  return out;
}

LightExtent centred_extent(double w, double h) {
  return {{static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f}};
}

// The box of a sector is spanned by the origin, the two ends of the arc and each axis direction
// the arc crosses, since an arc reaches its extremes only at its ends or on an axis.
LightExtent sector_extent(double radius, double start, double end) {
  double span = end - start;
  if (span >= 360.0) return centred_extent(2 * radius, 2 * radius);
  // An end below the start is wrapped into one counter-clockwise turn: 350 to 10 has the span
  // -340, which becomes 20. Exactly -360 comes out of the sum as 360 and is set to 0, so it counts
  // as an empty span and not as a whole circle.
  if (span < 0) {
    span = std::fmod(span, 360.0) + 360.0;
    if (span >= 360.0) span = 0;
  }
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // the origin belongs to the box
  auto take = [&](double degrees) {
    const glm::dvec2 p = direction(degrees) * radius;
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
  };
  take(start);
  take(start + span);
  // Starts at the first multiple of 90 not below the start. For -18 to 38.4 that is 0, which adds
  // the point (radius, 0); without it the width would stop at radius × cos 18°, about 504 instead
  // of 530 for a radius of 530.
  for (double axis = std::ceil(start / 90.0) * 90.0; axis <= start + span; axis += 90.0) take(axis);
  return box_extent(min_x, min_y, max_x, max_y);
}

}  // namespace

// The angles are neither wrapped nor clamped: 0 to 360 with an expand of 10 gives -10 to 370,
// which still passes as a full circle.
SectorAngles outer_sector(float inner_start, float inner_end, float expand) {
  return {inner_start - expand, inner_end + expand};
}

// The plain difference is compared, without wrapping, so 350 to 10 (-340) is not a full circle, in
// agreement with sector_extent().
bool is_full_circle(float outer_start, float outer_end) { return outer_end - outer_start >= 360.0f; }

PolygonShape polygon_shape(std::span<const glm::vec2> points, glm::vec2 offset) {
  PolygonShape out;
  out.vertex_count = static_cast<int>(std::min<std::size_t>(points.size(), kMaxPolygonVertices));
  // Returns before the division by the count below; the mean and the radius stay 0 and the shape
  // unlit.
  if (out.vertex_count == 0) return out;
  glm::dvec2 sum{0, 0};
  for (int i = 0; i < out.vertex_count; ++i) {
    out.vertices[i] = points[i] + offset;
    sum += glm::dvec2(out.vertices[i]);
  }
  // The mean of the vertices, not the centroid of the area. It is taken after the cut and the
  // offset, so the circle around it holds the kept vertices and, being convex, the edges between
  // them.
  const glm::dvec2 mean = sum / static_cast<double>(out.vertex_count);
  double radius = 0;
  for (int i = 0; i < out.vertex_count; ++i) {
    const glm::dvec2 d = glm::dvec2(out.vertices[i]) - mean;
    radius = std::max(radius, std::sqrt(d.x * d.x + d.y * d.y));
  }
  out.mean = glm::vec2(mean);
  out.radius = static_cast<float>(radius);
  out.lit = out.vertex_count >= 3;
  return out;
}

LightExtent light_extent(const LightInput& l) {
  const std::optional<LightKind> kind = decode_kind_code(l.kind_code);
  // A code that stands for no kind, such as the -1 that snapshot_lights() sets, gives the default
  // extent.
  if (!kind) return {};
  const double range = l.falloff_range;
  switch (*kind) {
    case LightKind::Point:
      return sector_extent(l.outer_radius, l.outer_angle_start, l.outer_angle_end);
    case LightKind::Sprite:
      return centred_extent(l.rect_size.x, l.rect_size.y);
    case LightKind::ParametricRegularPolygon:
    case LightKind::ParametricCircle:
      // A regular polygon gets the square around its circumscribed circle, whatever its number of
      // sides. A radius of 137.915 and a range of 47 give 2 × 184.915 = 369.83.
      return centred_extent(2 * (l.radius + range), 2 * (l.radius + range));
    case LightKind::ParametricRectangle:
      return centred_extent(l.rect_width + 2 * range, l.rect_height + 2 * range);
    case LightKind::ParametricCustomPolygon: {
      if (l.vertex_count == 0) return {};
      // Begins at the first vertex and not at 0, because the origin need not lie inside the
      // polygon. With x from 100 to 200 and a range of 10 the box runs from 90 to 210, and the
      // anchor is -90 / 120 = -0.75, outside 0..1.
      double min_x = l.vertices[0].x, max_x = min_x, min_y = l.vertices[0].y, max_y = min_y;
      for (int i = 1; i < l.vertex_count; ++i) {
        min_x = std::min<double>(min_x, l.vertices[i].x), max_x = std::max<double>(max_x, l.vertices[i].x);
        min_y = std::min<double>(min_y, l.vertices[i].y), max_y = std::max<double>(max_y, l.vertices[i].y);
      }
      return box_extent(min_x - range, min_y - range, max_x + range, max_y + range);
    }
  }
  return {};
}

void LightSource::set_inner_angles(float start, float end) {
  inner_angle_start_ = start;
  inner_angle_end_ = end;
  refresh_derived();
}

void LightSource::set_expand_angle(float expand) {
  expand_angle_ = expand;
  refresh_derived();
}

const PolygonCollider2D* LightSource::shape_collider() const {
  return has_node() ? node().get_component<PolygonCollider2D>() : nullptr;
}

PolygonShape LightSource::polygon() const {
  const PolygonCollider2D* collider = shape_collider();
  if (!collider) return {};
  return polygon_shape(collider->points(), collider->offset());
}

void LightSource::refresh_derived() {
  const SectorAngles outer = outer_sector(inner_angle_start_, inner_angle_end_, expand_angle_);
  outer_angle_start_ = outer.outer_start;
  outer_angle_end_ = outer.outer_end;
  if (light_type_ == LightKind::ParametricCustomPolygon) {
    const PolygonShape shape = polygon();
    // Without a collider or points the stored radius is kept, while snapshot() reports 0 in that
    // case.
    if (shape.vertex_count > 0) radius_ = shape.radius;
  }
}

LightInput LightSource::snapshot(std::uint32_t light_id, glm::vec2 uv_origin, glm::vec2 uv_size) const {
  LightInput l;
  // The address serves as the light's identity: update_pieces() compares it with the last frame's
  // to see whether a slot still holds the same light.
  l.key = reinterpret_cast<std::uintptr_t>(this);
  l.kind_code = static_cast<double>(static_cast<std::int32_t>(light_type_));
  // A light without a node keeps the position and rotation that LightInput starts with.
  if (has_node()) {
    const glm::vec3 p = node().world_position();
    l.position = {p.x, p.y};
    l.rotation = node().world_rotation();
  }
  l.light_id = light_id;
  l.layers = light_to_layers_;
  l.color = color_;
  l.intensity = intensity_;
  l.blend_mode = blend_mode_;
  l.inner_radius = inner_radius_;
  l.outer_radius = outer_radius_;
  l.falloff = falloff_;
  l.source_radius = source_radius_;
  l.inner_angle_start = inner_angle_start_;
  l.inner_angle_end = inner_angle_end_;
  l.outer_angle_start = outer_angle_start_;
  l.outer_angle_end = outer_angle_end_;
  if (has_node())
    if (const auto* t = node().get_component<engine::UITransform>())
      l.rect_size = {t->content_size().width, t->content_size().height};
  l.uv_origin = uv_origin;
  l.uv_size = uv_size;
  l.radius = radius_;
  l.sides = sides_;
  l.rect_width = rect_width_;
  l.rect_height = rect_height_;
  l.falloff_range = falloff_range_;
  l.falloff_exponent = falloff_exponent_;
  // The polygon is built at each snapshot, so changed collider points count without a call to
  // refresh_derived(). Without a collider the vertex count is 0.
  if (light_type_ == LightKind::ParametricCustomPolygon) {
    const PolygonShape shape = polygon();
    l.vertices = shape.vertices;
    l.vertex_count = shape.vertex_count;
    l.vertex_mean = shape.mean;
    l.radius = shape.radius;  // derived from the collider, whatever the stored field says
  }
  return l;
}

LightExtent LightSource::extent(engine::Size sprite_rect) const {
  // The shadow id plays no part in an extent, so 0 will do. The rectangle that snapshot() read
  // from the node is then replaced by the caller's.
  LightInput l = snapshot(0);
  l.rect_size = {sprite_rect.width, sprite_rect.height};
  return light_extent(l);
}

void LightSource::apply_extent() {
  if (!has_node()) return;
  auto* t = node().get_component<engine::UITransform>();
  if (!t) return;
  // The content size is read before it is overwritten. A sprite light thus gets its own size back
  // with a centred anchor, and repeated calls change nothing more.
  const LightExtent e = extent(t->content_size());
  t->set_content_size(e.size);
  t->set_anchor_point(e.anchor);
}

void LightSource::register_class(engine::ClassRegistry& classes) {
  using engine::EnumValues;
  // The order of these calls is the order of the stored fields, which a test compares name by
  // name. The derived outer angles and radius are plain fields here, so loading restores them as
  // saved. The enum numbers must match LightKind, whose values snapshot() passes on as kind codes.
  classes.define<LightSource>(kLightSourceClassId)
      .field("_innerRadius", &LightSource::inner_radius_)
      .field("_lightType", &LightSource::light_type_,
             EnumValues{{"Point", 0},
                        {"Sprite", 1},
                        {"ParametricRegularPolygon", 2},
                        {"ParametricRectangle", 3},
                        {"ParametricCircle", 4},
                        {"ParametricCustomPolygon", 5}})
      .field("_intensity", &LightSource::intensity_)
      .field("_radius", &LightSource::radius_)
      .field("_falloffRange", &LightSource::falloff_range_)
      .field("_falloffExponent", &LightSource::falloff_exponent_)
      .field("_outerRadius", &LightSource::outer_radius_)
      .field("_sides", &LightSource::sides_)
      .field("_blendMode", &LightSource::blend_mode_)
      .field("_falloff", &LightSource::falloff_)
      .field("_innerAngleStart", &LightSource::inner_angle_start_)
      .field("_innerAngleEnd", &LightSource::inner_angle_end_)
      .field("_expandAngle", &LightSource::expand_angle_)
      .field("_outerAngleStart", &LightSource::outer_angle_start_)
      .field("_outerAngleEnd", &LightSource::outer_angle_end_)
      .field("_rectWidth", &LightSource::rect_width_)
      .field("_rectHeight", &LightSource::rect_height_)
      .field("_lightToLayers", &LightSource::light_to_layers_)
      // The engine's own reference to the carrying node: written so that the class table is
      // complete, never read back (the node that holds the component is authoritative).
      .property<engine::Node*>(
          "node", [](const LightSource& l) -> engine::Node* { return l.has_node() ? &l.node() : nullptr; },
          [](LightSource&, engine::Node* const&) {})
      .field("_color", &LightSource::color_)
      .field("_lightSpriteFrame", &LightSource::light_sprite_frame_, engine::AssetType{"cc.SpriteFrame"})
      // After the fields of the stored scene's class table, which it extends.
      .field("_sourceRadius", &LightSource::source_radius_);
}

}  // namespace orvanta::lighting
