// Camera ("cc.Camera"): an orthographic camera on a node. Each frame the SceneRenderer asks every
// enabled camera for its render::CameraView (engine/render/camera.h): the node's world position
// and its world rotation about z, the stored projection values, priority, visibility mask, clear
// flags and colour, and the target (the window, or a render texture set at run time). It also
// gives pointer input its OrthoCamera (pointer_input.h).
//
// Screen fit: a camera that draws into the window gets the fit's viewport (the whole window under
// FIXED_HEIGHT), so the pipeline's aspect is the visible area's: width ÷ height of the canvas's
// visible size. A camera on a render texture covers the texture, with its own aspect.
//
// Clear flags: DONT_CLEAR 0, DEPTH_ONLY 6 (depth and stencil), SOLID_COLOR 7 (colour, depth and
// stencil), SKYBOX 14 (there is no skybox: cleared as SOLID_COLOR).
//
// Stored fields, in order:
//   _projection   enum ORTHO 0, ORTHO (perspective is not supported: a scene storing
//                 PERSPECTIVE 1 fails to load)
//   _priority     int, 0; cameras draw in ascending priority
//   _orthoHeight  float, 450; half the view's height in world units
//   _near         float, 0
//   _far          float, 2000
//   _color        colour, (51, 51, 51, 255); the clear colour
//   _depth        float, 1; the clear depth
//   _stencil      int, 0; the clear stencil value
//   _clearFlags   enum DONT_CLEAR 0 | DEPTH_ONLY 6 | SOLID_COLOR 7 | SKYBOX 14, SOLID_COLOR
//   _visibility   int (32-bit mask), 0xFFFFFFFF; the layers it draws
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/value_types.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/screen_fit.h"

namespace orvanta::engine {

class ClassRegistry;

enum class CameraProjection : std::int32_t { Ortho = 0 };
enum class CameraClearFlags : std::int32_t { DontClear = 0, DepthOnly = 6, SolidColor = 7, Skybox = 14 };

class Camera : public Component {
 public:
  std::int32_t priority() const { return priority_; }
  void set_priority(std::int32_t priority) { priority_ = priority; }
  float ortho_height() const { return ortho_height_; }
  void set_ortho_height(float half_height) { ortho_height_ = half_height; }
  float near_plane() const { return near_; }
  float far_plane() const { return far_; }
  void set_clip_planes(float near_plane, float far_plane) {
    near_ = near_plane;
    far_ = far_plane;
  }
  Color clear_color() const { return color_; }
  void set_clear_color(Color color) { color_ = color; }
  CameraClearFlags clear_flags() const { return clear_flags_; }
  void set_clear_flags(CameraClearFlags flags) { clear_flags_ = flags; }
  std::uint32_t visibility() const { return visibility_; }
  void set_visibility(std::uint32_t mask) { visibility_ = mask; }

  // The render texture it draws into; the null handle is the window. Not stored.
  render::RenderTargetHandle target() const { return target_; }
  void set_target(render::RenderTargetHandle target) { target_ = target; }
  // The part of the target it draws into, in fractions from the bottom-left. Not stored.
  const render::Viewport& rect() const { return rect_; }
  void set_rect(const render::Viewport& rect) { rect_ = rect; }
  // On a render texture: leave out a pass that would draw what the target already holds
  // (render::CameraView::skip_unchanged). Off by default. Not stored.
  bool skip_unchanged() const { return skip_unchanged_; }
  void set_skip_unchanged(bool on) { skip_unchanged_ = on; }

  // This frame's render data. `fit` (may be null) places window cameras in the fit's viewport.
  render::CameraView view(const ScreenFit* fit) const;
  // What pointer input needs of this camera.
  OrthoCamera input_camera() const;

  static void register_class(ClassRegistry& classes);

 private:
  CameraProjection projection_ = CameraProjection::Ortho;
  std::int32_t priority_ = 0;
  float ortho_height_ = 450;
  float near_ = 0;
  float far_ = 2000;
  Color color_{51, 51, 51, 255};
  float depth_ = 1;
  std::int32_t stencil_ = 0;
  CameraClearFlags clear_flags_ = CameraClearFlags::SolidColor;
  std::uint32_t visibility_ = 0xFFFFFFFFu;

  render::RenderTargetHandle target_;
  render::Viewport rect_;
  bool skip_unchanged_ = false;
};

}  // namespace orvanta::engine
