// ShadowCameraLink: sits beside the shadow camera and keeps it over the game camera's view, so
// that the shadow map covers what the game camera shows (the game camera moves between areas).
// follow() puts the shadow camera's node at the game camera's world position and gives it the
// game camera's orthographic half-height; the lighting system calls it each frame before it
// fills the receivers' shadow-map mapping.
//
// Stored field: cameraGame (a cc.Camera, none).
#pragma once

#include "engine/core/component.h"

namespace orvanta::engine {
class Camera;
class ClassRegistry;
}  // namespace orvanta::engine

namespace orvanta::lighting {

inline constexpr const char* kShadowCameraLinkClassId = "ShadowCameraLink";

class ShadowCameraLink : public engine::Component {
 public:
  engine::Camera* game_camera() const;
  void set_game_camera(engine::Camera* camera);

  // Moves this node's camera over the game camera's view; false when either camera is missing.
  bool follow() const;

  static void register_class(engine::ClassRegistry& classes);

 private:
  engine::Component* camera_game_ = nullptr;
};

}  // namespace orvanta::lighting
