// The text atlas of a skeleton (".atlas"): pages (image name, size, format, filter, repeat) and
// the regions packed on them (position, packed and original size, stripped offsets, rotation,
// sequence index, nine-patch split and pad), in the 3.x layout (xy, size, orig, offset) and the
// 4.x one (bounds, offsets). bind_atlas gives a skeleton's region and mesh attachments the place of
// their image on a page, so that their vertices come with page texture coordinates.
//
// A region stored rotated is turned 90° counter-clockwise on its page (its sizes stay those of the
// upright image, so it covers height × width pixels there); other angles are refused. Every region
// must lie on its page, whose size must be given: nothing here reads the images. Pure: no GL, no
// platform header; errors name the line ("atlas line 9: xy: expected 2 whole numbers, got 'a, 3'").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton {

struct AtlasPage {
  std::string name;  // the image file
  int width = 0, height = 0;
  std::string format = "RGBA8888";
  std::string min_filter = "Nearest", mag_filter = "Nearest";
  std::string repeat = "none";
  bool premultiplied_alpha = false;
};

struct AtlasRegion {
  std::string name;
  int page = 0;
  int x = 0, y = 0;            // top-left of its pixels on the page
  int width = 0, height = 0;   // packed (stripped) size, upright
  int original_width = 0, original_height = 0;
  int offset_x = 0, offset_y = 0;  // pixels stripped at the left and bottom
  bool rotated = false;
  int index = -1;  // frame number within a sequence of same-named regions, -1 none
  std::array<int, 4> split{}, pad{};  // nine-patch left, right, top, bottom; zeros when absent
  bool has_split = false, has_pad = false;
  AtlasMapping mapping;  // its texture coordinates on the page
};

struct Atlas {
  std::vector<AtlasPage> pages;
  std::vector<AtlasRegion> regions;  // in file order

  // The first region of that name, or null.
  const AtlasRegion* find(std::string_view name) const;
};

// Parses atlas text.
Result<Atlas> read_atlas(std::string_view text);

// Places every region and mesh attachment of `data` on its atlas region (found by the
// attachment's path): region corners follow the stripped image, texture coordinates the page.
// Fails, naming the attachment, when a region is missing; `data` is then left partly bound.
Status bind_atlas(SkeletonData& data, const Atlas& atlas);

}  // namespace orvanta::skeleton
