/*
 * Works out the outline afresh on each call from the collider beside it on the node, so no state
 * has to follow a moving obstacle.
 */
#include "assets/Orvanta/light_obstacle.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "assets/Orvanta/polygon_collider.h"
#include "engine/core/class_registry.h"
#include "engine/core/node.h"

namespace orvanta::lighting {

void LightObstacle::world_outline(std::vector<glm::vec2>& out) const {
  out.clear();
  if (!has_node()) return;
  const auto* collider = node().get_component<PolygonCollider2D>();
  if (!collider) return;
  const glm::mat4& m = node().world_matrix();
  for (glm::vec2 p : collider->points()) {
    // The offset joins the point before the matrix, so it turns and scales with the node.
    const glm::vec4 w = m * glm::vec4(p + collider->offset(), 0.0f, 1.0f);
    out.emplace_back(w.x, w.y);
  }
}

void LightObstacle::register_class(engine::ClassRegistry& classes) { classes.define<LightObstacle>(kLightObstacleClassId); }

}  // namespace orvanta::lighting
