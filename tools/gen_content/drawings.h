// drawings.h — the demonstration's images, each drawn from code: a colour map and, for the receivers
// that are normal-mapped, the normal map made from the height field of the same drawing, so the two
// share their layout pixel for pixel.
//
// Every function is a pure function of this program: no file is read, no clock or random device is
// asked. Sizes are fixed here because the scene refers to the images by these sizes.
#pragma once

#include "tools/gen_content/image.h"

namespace orvanta::content {

struct ColourAndNormals {
  Image colour;
  Image normals;
};

// Stone ground, 512 × 512 RGB: irregular cobbles in mortar; colour and normals tile seamlessly.
ColourAndNormals draw_stone_ground();

// A gecko seen from above, 619 × 642: RGBA colour on transparency; RGB normals, flat outside it.
ColourAndNormals draw_gecko();

// The light-sprite atlas, 512 × 1024 RGBA (frames in light_sprite_frames()).
Image draw_light_sprites();

// A wooden crate seen from the front, 256 × 256 RGB.
Image draw_wood_box();

// Plain opaque white, 64 × 64 RGB.
Image draw_white_rect();

// The barrier tile set, 192 × 192: RGBA colour (opaque walls, rocks on transparency) and RGB normals,
// each 32 × 32 tile's relief its own (tile_set.h says what each tile shows).
ColourAndNormals draw_barrier_tiles();

// The splash-screen logo, 140 × 200 RGBA on transparency: the orvanta light mark above the word.
Image draw_splash_logo();

// The floor tile, 32 × 32 RGB: trodden earth with grit, pebbles and a little grass; tiles seamlessly.
Image draw_ground_tile();

struct FrameRect {
  const char* name;
  int x;
  int y;
  int width;
  int height;
};
// The atlas frames, rectangles in pixels from the top-left corner.
inline constexpr FrameRect kLightSpriteFrames[] = {
    {"unityspritelight", 0, 0, 326, 326},
    {"Cocos_Logo", 326, 0, 150, 150},
    {"lighttag", 326, 150, 150, 150},
};

}  // namespace orvanta::content
