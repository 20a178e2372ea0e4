// raptor.h — the skeletal character: a two-legged raptor seen from its right side, facing right, drawn
// as separate parts (tail in three pieces, hips, torso, chest, neck, head, two legs of thigh, shin and
// foot, one small arm of upper arm and hand) packed into one atlas page, with the skeleton that puts
// them together and animates them.
//
// The skeleton is written in the published Spine JSON format, version "3.8.99", the atlas in the Spine
// atlas text format with the 3.8 line layout. Skeleton space has y up, units of the skeleton; the atlas
// page holds the parts at half that scale (one page pixel is two units; an attachment's width and
// height are in units, so a player maps a region onto its attachment's rectangle). In the setup pose
// every part stands upright (its attachment undoes its bone's rotation), and the attachments' bounds
// are x −805.67 … 418.06, y −75.08 … 981.83.
//
// Bones: root → hip → torso1 → torso2 → neck → head, hip → tail1 → tail2 → tail3, hip → {front, back}
// thigh → shin → foot, torso2 → front_arm → front_hand. One slot per part, one region attachment each
// (named like the part and its atlas region), skin "default". Animations: "walk" (1 s loop), "Jump",
// "gungrab" (the arm reaches down and back) and "empty" (no timelines); rotate and translate timelines
// only, linear between keys.
#pragma once

#include <string>
#include <vector>

#include "tools/gen_content/drawings.h"

namespace orvanta::content {

struct AtlasRegion {
  std::string name;
  int x = 0;  // page pixels from the top-left corner
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Raptor {
  // 1024 × 512: RGBA colour, RGB normals (flat where the page is transparent).
  ColourAndNormals atlas{Image(1024, 512, 4), Image(1024, 512, 3)};
  std::vector<AtlasRegion> regions;
  std::string atlas_text;     // raptorhalf.atlas
  std::string skeleton_json;  // raptorhalf.json
  std::string error;          // empty unless the parts did not fit their page or bounds
};

Raptor draw_raptor();

// The setup pose's bounds, as the skeleton states them.
inline constexpr double kRaptorX = -805.67;
inline constexpr double kRaptorY = -75.08;
inline constexpr double kRaptorWidth = 1223.73;
inline constexpr double kRaptorHeight = 1056.91;

}  // namespace orvanta::content
