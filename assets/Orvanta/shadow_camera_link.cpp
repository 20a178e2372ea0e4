/*
 * Copies world x, y and orthographic height from the stored camera to the one on this component's
 * node, looking both up afresh on each follow() call.
 */
#include "assets/Orvanta/shadow_camera_link.h"

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/renderers/camera.h"

namespace orvanta::lighting {

// Null both when the field is unset and when it holds a component of another type.
engine::Camera* ShadowCameraLink::game_camera() const { return dynamic_cast<engine::Camera*>(camera_game_); }

void ShadowCameraLink::set_game_camera(engine::Camera* camera) { camera_game_ = camera; }

bool ShadowCameraLink::follow() const {
  engine::Camera* game = game_camera();
  auto* shadow = has_node() ? node().get_component<engine::Camera>() : nullptr;
  // Tested before anything is written, so a false return changes neither camera.
  if (!game || !shadow || !game->has_node()) return false;
  const glm::vec3 at = game->node().world_position();
  const glm::vec3 own = node().world_position();
  // Keeps its own depth: game (300, 40, 10) with own z 1000 gives (300, 40, 1000).
  node().set_world_position({at.x, at.y, own.z});
  shadow->set_ortho_height(game->ortho_height());
  return true;
}

void ShadowCameraLink::register_class(engine::ClassRegistry& classes) {
  classes.define<ShadowCameraLink>(kShadowCameraLinkClassId)
      .field("cameraGame", &ShadowCameraLink::camera_game_, engine::ComponentClass{"cc.Camera"});
}

}  // namespace orvanta::lighting
