// PolygonCollider2D ("cc.PolygonCollider2D"): a stored polygon outline on a node. The engine's 2D
// physics answers no queries in this build, so the collider is data only: the lighting reads it
// as the outline of an obstacle (with a LightObstacle beside it) or as the shape of a
// custom-polygon light (tag 9999, sensor, on the light's own node). No hit tests, no physics.
//
// Stored fields, in order:
//   _points   vec2 list, node-local, in stored order (closed from the last point to the first); none
//   _offset   vec2, added to every point; (0, 0)
//   tag       int, 0 (custom-polygon light shapes carry 9999)
//   _sensor   bool, false
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::lighting {

// The tag that marks a collider as the shape of a custom-polygon light rather than an obstacle.
inline constexpr std::int32_t kLightShapeColliderTag = 9999;

class PolygonCollider2D : public engine::Component {
 public:
  const std::vector<glm::vec2>& points() const { return points_; }
  void set_points(std::vector<glm::vec2> points) { points_ = std::move(points); }
  glm::vec2 offset() const { return offset_; }
  void set_offset(glm::vec2 offset) { offset_ = offset; }
  std::int32_t tag() const { return tag_; }
  void set_tag(std::int32_t tag) { tag_ = tag; }
  bool sensor() const { return sensor_; }
  void set_sensor(bool sensor) { sensor_ = sensor; }

  static void register_class(engine::ClassRegistry& classes);

 private:
  std::vector<glm::vec2> points_;
  glm::vec2 offset_{0.0f, 0.0f};
  std::int32_t tag_ = 0;
  bool sensor_ = false;
};

}  // namespace orvanta::lighting
