/*
 * Turns a camera's placement and its fractional viewport into the matrices and the pixel rectangle
 * that drawing needs.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace orvanta::render {

glm::mat4 CameraView::view_matrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), position);
  world = glm::rotate(world, rotation_z, glm::vec3(0, 0, 1));
  return glm::inverse(world);
}

glm::mat4 CameraView::projection_matrix(float aspect) const {
  const float h = ortho_half_height;
  const float w = h * aspect;
  // A half height of 450 at aspect 2 shows x from -900 to 900: the height is fixed and the width
  // follows the viewport.
  return glm::ortho(-w, w, -h, h, near_plane, far_plane);
}

// Rounds the edges, not the size, so viewports sharing an edge meet exactly: two halves of 101
// pixels become 0..51 and 51..101.
PixelRect viewport_pixels(const Viewport& v, int target_width, int target_height) {
  const int x0 = static_cast<int>(std::lround(v.x * static_cast<float>(target_width)));
  const int y0 = static_cast<int>(std::lround(v.y * static_cast<float>(target_height)));
  const int x1 = static_cast<int>(std::lround((v.x + v.width) * static_cast<float>(target_width)));
  const int y1 = static_cast<int>(std::lround((v.y + v.height) * static_cast<float>(target_height)));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace orvanta::render
