// The demonstration's control state, the pure part: the five switches of the panel and the
// light-budget view's (a sixth, made at run time: budget_controls.h), the current area and the
// camera's glide from one area to another. DemoController (demo_controller.h) keeps
// one of these and applies it to the scene; nothing here touches a node.
//
// Stepping past either end of the area list wraps around (after the last area comes the first),
// so the two area buttons always do something. The camera glides in kGlideSeconds, eased in and
// out; a step during a glide starts a new glide from wherever the camera is.
#pragma once

#include <glm/vec2.hpp>

namespace orvanta::app {

enum class DemoSwitch { Lighting, Ambient, NormalMaps, Shadows, DebugView, BudgetView };

// As the stored scene starts: everything on but the debug view and the light-budget view.
struct DemoSwitches {
  bool lighting = true;
  bool ambient = true;
  bool normal_maps = true;
  bool shadows = true;
  bool debug_view = false;
  bool budget_view = false;

  bool get(DemoSwitch which) const;
  void set(DemoSwitch which, bool on);
  // Flips one switch and returns its new state.
  bool toggle(DemoSwitch which);
};

// The area `step` places from `current` among `count` areas, wrapping at both ends; 0 when there
// are no areas.
int step_area(int current, int step, int count);

inline constexpr float kGlideSeconds = 0.4f;

// Smoothstep: 0 at 0, 1 at 1, flat at both ends; t is clamped.
float ease_in_out(float t);

// The camera's way from one point to another.
class CameraGlide {
 public:
  CameraGlide() = default;
  CameraGlide(glm::vec2 from, glm::vec2 to, float seconds = kGlideSeconds);

  // Moves on by dt seconds and returns where the camera is then.
  glm::vec2 advance(float dt);
  glm::vec2 position() const;
  glm::vec2 target() const { return to_; }
  bool done() const { return elapsed_ >= seconds_; }

 private:
  glm::vec2 from_{0.0f}, to_{0.0f};
  float seconds_ = 0;
  float elapsed_ = 0;
};

}  // namespace orvanta::app
