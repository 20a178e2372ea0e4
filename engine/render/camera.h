// Cameras as pure render data: what the render pipeline needs to draw one camera's view.
//
// An orthographic camera at a world position, turned about z, looking down −z; priority orders
// cameras within a frame (ascending), visibility is a mask of layer bits, clear flags say what is
// cleared before drawing, target is the window or a render texture, viewport a fraction of the
// target. The Camera component on a scene node fills one of these each frame; this header knows
// no nodes.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/device.h"

namespace orvanta::render {

struct ClearFlags {
  static constexpr uint32_t COLOR = 1;
  static constexpr uint32_t DEPTH = 2;
  static constexpr uint32_t STENCIL = 4;
  static constexpr uint32_t SOLID_COLOR = COLOR | DEPTH | STENCIL;  // 7
  static constexpr uint32_t DONT_CLEAR = 0;
};

// A rectangle in fractions of the target (0..1, from the bottom-left).
struct Viewport {
  float x = 0, y = 0, width = 1, height = 1;
};

struct CameraView {
  bool enabled = true;
  float ortho_half_height = 450;
  float near_plane = 0;
  float far_plane = 2000;
  glm::vec3 position{0, 0, 0};
  float rotation_z = 0;  // radians, counter-clockwise
  int32_t priority = 0;
  uint32_t visibility = 0xFFFFFFFFu;
  uint32_t clear_flags = ClearFlags::SOLID_COLOR;
  glm::vec4 clear_color{0, 0, 0, 1};  // 0..1
  float clear_depth = 1;
  int clear_stencil = 0;
  RenderTargetHandle target;  // null: the window
  Viewport viewport;
  // A camera on a render texture whose pass would draw exactly what that target holds from its
  // own last pass (the same view, target size, meshes, materials and items, and nothing drawn
  // there since) is left out, and the target keeps its contents. Textures count by handle: a
  // texture whose pixels change under the same handle is not noticed. The window always draws.
  bool skip_unchanged = false;

  // World → view: the inverse of the camera's translation and rotation.
  glm::mat4 view_matrix() const;
  // Orthographic projection for a viewport of that aspect (width / height), GL clip space.
  glm::mat4 projection_matrix(float aspect) const;
  // Whether items on that layer (mask value) are drawn by this camera.
  bool sees(uint32_t layer) const { return (visibility & layer) != 0; }
};

// The camera's viewport in pixels of a target of that size.
PixelRect viewport_pixels(const Viewport& viewport, int target_width, int target_height);

}  // namespace orvanta::render
