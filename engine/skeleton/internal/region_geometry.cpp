/*
 * Turns a region attachment's size, scale, rotation and position, with the image's packed
 * rectangle, into the four corner points in `region_offsets`.
 */
#include "engine/skeleton/internal/region_geometry.h"

#include "engine/skeleton/internal/mat2.h"

namespace orvanta::skeleton::detail {

void set_region_offsets(Attachment& attachment, const RegionImage& image) {
  // Skeleton units per atlas pixel; an image of no size collapses the region to its centre.
  const float rsx = image.original_width > 0.0f ? attachment.width / image.original_width * attachment.scale_x : 0.0f;
  const float rsy = image.original_height > 0.0f ? attachment.height / image.original_height * attachment.scale_y : 0.0f;
  // For width 50, scale_x 2, original width 100, offset 10 and packed width 60: rsx is 1, x0 is
  // -50 + 10 = -40 and x1 is 20. Rotation and then translation follow in the loop, so the
  // attachment's x and y are not scaled.
  const float x0 = -attachment.width / 2.0f * attachment.scale_x + image.offset_x * rsx;
  const float y0 = -attachment.height / 2.0f * attachment.scale_y + image.offset_y * rsy;
  const float x1 = x0 + image.packed_width * rsx;
  const float y1 = y0 + image.packed_height * rsy;
  float sin_r = 0.0f, cos_r = 1.0f;
  sin_cos(attachment.rotation, sin_r, cos_r);
  const float corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
  for (int i = 0; i < 8; i += 2) {
    attachment.region_offsets[i] = corners[i] * cos_r - corners[i + 1] * sin_r + attachment.x;
    attachment.region_offsets[i + 1] = corners[i] * sin_r + corners[i + 1] * cos_r + attachment.y;
  }
}

}  // namespace orvanta::skeleton::detail
