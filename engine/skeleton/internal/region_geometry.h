// Internal: the corners of a region attachment in its bone's space, from its placement and the
// image it shows (packed size, original size and the stripped offsets at left and bottom, in atlas
// pixels). The reader calls it with the attachment's own size (nothing stripped), the atlas binding
// with the atlas region's.
#pragma once

#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton::detail {

struct RegionImage {
  float packed_width = 0.0f, packed_height = 0.0f;
  float original_width = 0.0f, original_height = 0.0f;
  float offset_x = 0.0f, offset_y = 0.0f;
};

// Fills attachment.region_offsets: bottom-left, top-left, top-right, bottom-right.
void set_region_offsets(Attachment& attachment, const RegionImage& image);

}  // namespace orvanta::skeleton::detail
