/*
 * Turns a camera component and its node into the plain data that rendering and pointer input work
 * with, and registers its stored fields. The view is rebuilt from current state on each call, so
 * changes made through setters show up in the next one.
 */
#include "engine/renderers/camera.h"

#include <numbers>

#include "engine/core/class_registry.h"
#include "engine/core/node.h"

namespace orvanta::engine {

render::CameraView Camera::view(const ScreenFit* fit) const {
  render::CameraView v;
  v.enabled = enabled_in_hierarchy();
  v.ortho_half_height = ortho_height_;
  v.near_plane = near_;
  v.far_plane = far_;
  v.position = node().world_position();
  // The node's rotation is in degrees and the view's in radians: 90 becomes about 1.571.
  v.rotation_z = node().world_rotation() * std::numbers::pi_v<float> / 180.0f;
  v.priority = priority_;
  v.visibility = visibility_;
  switch (clear_flags_) {
    case CameraClearFlags::DontClear: v.clear_flags = render::ClearFlags::DONT_CLEAR; break;
    case CameraClearFlags::DepthOnly: v.clear_flags = render::ClearFlags::DEPTH | render::ClearFlags::STENCIL; break;
    case CameraClearFlags::SolidColor:
    case CameraClearFlags::Skybox: v.clear_flags = render::ClearFlags::SOLID_COLOR; break;
  }
  // Bytes become fractions: the default 51 gives 0.2.
  v.clear_color = glm::vec4(color_.r, color_.g, color_.b, color_.a) / 255.0f;
  v.clear_depth = depth_;
  v.clear_stencil = stencil_;
  v.target = target_;
  v.viewport = rect_;
  v.skip_unchanged = skip_unchanged_;
  // A window side of 0 would divide by zero below, so the camera then keeps its own rect.
  if (!target_ && fit && fit->window_size.x > 0 && fit->window_size.y > 0) {
    // The camera's rect lies inside the fit's viewport, which lies inside the window.
    const float wx = fit->viewport.x / fit->window_size.x, wy = fit->viewport.y / fit->window_size.y;
    const float ww = fit->viewport.width / fit->window_size.x, wh = fit->viewport.height / fit->window_size.y;
    // With a window 1000 wide and a fit viewport at x 100, 800 wide, a rect at x 0.5 of width 0.5
    // starts at 0.1 + 0.5 × 0.8 = 0.5 and is 0.4 wide.
    v.viewport = {wx + rect_.x * ww, wy + rect_.y * wh, rect_.width * ww, rect_.height * wh};
  }
  return v;
}

OrthoCamera Camera::input_camera() const {
  const glm::vec3 p = node().world_position();
  return {{p.x, p.y}, ortho_height_, visibility_, {rect_.x, rect_.y, rect_.width, rect_.height}};
}

void Camera::register_class(ClassRegistry& classes) {
  // The quoted names and enum numbers are what stored scenes are matched against, so they must
  // stay as they are when a member is renamed.
  classes.define<Camera>("cc.Camera")
      .field("_projection", &Camera::projection_, EnumValues{{"ORTHO", 0}})
      .field("_priority", &Camera::priority_)
      .field("_orthoHeight", &Camera::ortho_height_)
      .field("_near", &Camera::near_)
      .field("_far", &Camera::far_)
      .field("_color", &Camera::color_)
      .field("_depth", &Camera::depth_)
      .field("_stencil", &Camera::stencil_)
      .field("_clearFlags", &Camera::clear_flags_,
             EnumValues{{"DONT_CLEAR", 0}, {"DEPTH_ONLY", 6}, {"SOLID_COLOR", 7}, {"SKYBOX", 14}})
      .field("_visibility", &Camera::visibility_);
}

}  // namespace orvanta::engine
