// Where things are in the demonstration's scene, for the tools, tests and benchmarks that look at
// one area of it: the areas are the leading children of Canvas/GameObjects named "area_...", and
// the game camera is the node CameraGame, which looks at the design's centre from its home.
// What it does not do: change the scene beyond the camera's position.
#pragma once

#include <glm/vec2.hpp>

#include "common/result.h"

namespace orvanta::engine {
class Scene;
}

namespace orvanta::app {

// The world point the game camera looks at when it looks at the design's origin: the centre of
// the 1200 × 900 design.
inline constexpr glm::vec2 kCameraHome{600, 450};

// The on-screen controls: the panels drawn by the interface camera over the lit scene.
inline constexpr const char* kControlsPath = "Canvas/UI2D";

// How many areas Canvas/GameObjects holds (0 without that node).
int area_count(const engine::Scene* scene);
// The centre of area `index`: the position of the index-th area under Canvas/GameObjects.
Result<glm::vec2> area_centre(const engine::Scene* scene, int index);
// Moves the node CameraGame to world (600 + offset.x, 450 + offset.y), keeping its depth.
Status move_game_camera(engine::Scene* scene, glm::vec2 offset);

}  // namespace orvanta::app
