/*
 * Finds the demonstration's areas and camera by node path, looking them up afresh on each call and
 * keeping nothing between calls. Counting and indexing share one walk over the children, so they
 * agree on which nodes are areas.
 */
#include "assets/Orvanta-samples/demo_scene.h"

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::app {
namespace {

engine::Node* game_objects(const engine::Scene* scene) { return scene ? scene->find("Canvas/GameObjects") : nullptr; }

// The areas are the leading children of GameObjects named "area_..."; the content that stands
// free of them follows.
std::vector<const engine::Node*> areas_of(const engine::Scene* scene) {
  std::vector<const engine::Node*> areas;
  if (const engine::Node* objects = game_objects(scene))
    for (const engine::Node* child : objects->children()) {
      // Stops at the first other name instead of skipping it, so an "area_" node placed after
      // free-standing content is not counted.
      if (!child->name().starts_with("area_")) break;
      areas.push_back(child);
    }
  return areas;
}

}  // namespace

int area_count(const engine::Scene* scene) { return static_cast<int>(areas_of(scene).size()); }

Result<glm::vec2> area_centre(const engine::Scene* scene, int index) {
  // Tested apart from the index so that a missing node gets its own message, not a count of 0
  // areas.
  if (!game_objects(scene)) return Error{"scene: no node Canvas/GameObjects"};
  const std::vector<const engine::Node*> areas = areas_of(scene);
  const int count = static_cast<int>(areas.size());
  if (index < 0 || index >= count)
    return Error{"area " + std::to_string(index) + ": the scene has " + std::to_string(count) + " areas (0 to " +
                 std::to_string(count - 1) + ")"};
  const glm::vec3 p = areas[static_cast<std::size_t>(index)]->position();
  return glm::vec2(p.x, p.y);
}

Status move_game_camera(engine::Scene* scene, glm::vec2 offset) {
  engine::Node* camera = scene ? scene->find("CameraGame") : nullptr;
  if (!camera) return Error{"scene: no node CameraGame"};
  const glm::vec3 world = camera->world_position();
  // The offset is taken from the home point, not from where the camera is now, so repeated calls
  // do not add up: (100, -50) gives (700, 400) each time.
  camera->set_world_position({kCameraHome.x + offset.x, kCameraHome.y + offset.y, world.z});
  return {};
}

}  // namespace orvanta::app
