#include "engine/ui/ui_transform.h"

#include <cmath>

#include "engine/core/class_registry.h"
#include "engine/core/node.h"

namespace orvanta::engine {

Rect UITransform::local_rect() const {
  return {-anchor_point_.x * content_size_.width, -anchor_point_.y * content_size_.height, content_size_.width,
          content_size_.height};
}

bool UITransform::contains_world_point(glm::vec2 world) const {
  // Only the 2D part of the world matrix matters: nodes turn about z alone, and a zero z scale
  // must not make the point unreachable.
  const glm::mat4& m = node().world_matrix();
  const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  const float px = world.x - m[3][0];
  const float py = world.y - m[3][1];
  const float lx = (d * px - c * py) / det;
  const float ly = (-b * px + a * py) / det;
  const Rect r = local_rect();
  return lx >= r.x && lx <= r.x + r.width && ly >= r.y && ly <= r.y + r.height;
}

void UITransform::register_class(ClassRegistry& classes) {
  classes.define<UITransform>("cc.UITransform")
      .field("_contentSize", &UITransform::content_size_)
      .field("_anchorPoint", &UITransform::anchor_point_);
}

}  // namespace orvanta::engine
