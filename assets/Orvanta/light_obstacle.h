// LightObstacle: marks its node as an obstacle that blocks the light of point lights. The outline
// is the cc.PolygonCollider2D on the same node: each point plus the collider's offset, through the
// node's current world matrix (obstacles move: dragged, animated, carried). An obstacle without a
// collider, or with fewer than 3 points, blocks nothing. No stored fields.
//
// The colliders that give custom-polygon lights their shape carry no LightObstacle and so block no
// light, whatever their points.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
}

namespace orvanta::lighting {

inline constexpr const char* kLightObstacleClassId = "LightObstacle";

class LightObstacle : public engine::Component {
 public:
  // Replaces `out` with the outline in world coordinates (empty without a collider).
  void world_outline(std::vector<glm::vec2>& out) const;

  static void register_class(engine::ClassRegistry& classes);
};

}  // namespace orvanta::lighting
