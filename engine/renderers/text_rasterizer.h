// TextRasterizer: turns lines of text into one RGBA8 image, so that a label is one textured quad.
// Each platform supplies its own: natively StbTextRasterizer (text_rasterizer_stb.h, stb_truetype
// over font files), on the web one over the browser's 2D canvas. Labels (label.h) only call this
// interface; the SceneRenderer hands them the platform's instance, which the platform layer
// makes at start-up and passes to SceneRenderer::create (scene_renderer.h). A web implementation
// needs nothing else from the engine: measure() with canvas measureText, rasterize() by drawing
// the lines into a 2D canvas of the image's size and reading it back with getImageData.
//
// What every implementation must do, so that both platforms lay text out alike:
//   - One design unit is one pixel. `size` is the em size in pixels, as CSS "40px" means it.
//   - Lines are given already split (labels break only at '\n'; no wrapping happens here).
//   - The text block is as wide as the widest line's advance (kerning as the font applies it) and
//     lines × line_height tall. Line i occupies [i × line_height, (i + 1) × line_height) from the
//     block's top; its baseline lies (line_height + ascent − descent) / 2 below the line's top,
//     ascent and descent (positive, below the baseline) being the font's ascender and descender
//     at that em size (stb: hhea metrics; canvas: fontBoundingBoxAscent / Descent).
//   - A line sits at x = 0 (LEFT), (block width − line width) / 2 (CENTER) or block width − line
//     width (RIGHT) within the block.
//   - Colours are baked in: glyphs in `color`, straight (not premultiplied) alpha. With the outline
//     on, a band of `outline.width` pixels around every glyph's outline is drawn in its colour
//     beneath the glyphs (canvas: strokeText with lineWidth 2 × width, round joins, then fillText).
//   - The image may be larger than the block (overhanging glyphs, the outline band); block_x and
//     block_y say where the block's top-left corner lies in it. Rows are top row first, as canvas
//     getImageData gives them. Pixels outside any glyph have alpha 0; their colour may be anything
//     (stb gives them the outline or glyph colour, so that filtering does not darken the edges).
//   - Fonts are named by family. A system family ("Arial"...) maps to what the platform has; a
//     loaded family is a TrueType font asset that the platform has handed to its rasteriser under
//     that name when its bundle loaded (the loader's FontAsset carries only the family; natively
//     StbTextRasterizer::add_font, on the web a FontFace in document.fonts). Characters that the
//     font lacks come from the platform's fallback fonts (CJK included) where it has them.
// Errors (a font that cannot be read, a raster too large) are values with stable messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/batch2d.h"
#include "common/result.h"

namespace orvanta::engine {

enum class TextAlign : std::int32_t { Left = 0, Center = 1, Right = 2 };

struct TextFont {
  std::string family = "Arial";
  bool system = true;  // a system family; false: a family loaded from a font asset

  friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct TextOutline {
  bool enabled = false;
  float width = 0;  // pixels outside the glyph outline
  render::Rgba8 color{0, 0, 0, 255};

  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

struct TextStyle {
  TextFont font;
  float size = 40;         // em size in pixels
  float line_height = 40;  // pixels
  TextAlign align = TextAlign::Center;
  render::Rgba8 color;     // glyph colour, straight alpha
  TextOutline outline;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextMetrics {
  float width = 0;                 // the block: the widest line's advance
  float height = 0;                // lines × line height
  std::vector<float> line_widths;  // per line
};

struct TextRaster {
  int width = 0, height = 0;       // pixels of the image
  std::vector<std::uint8_t> rgba;  // width × height × 4, top row first, straight alpha
  TextMetrics metrics;
  float block_x = 0, block_y = 0;  // the block's top-left corner, pixels from the image's top-left
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // The block's size without drawing anything.
  virtual Result<TextMetrics> measure(std::span<const std::string> lines, const TextStyle& style) = 0;
  // Draws the lines. An empty block (no visible glyph) may give an image of any size, even 0 × 0.
  virtual Result<TextRaster> rasterize(std::span<const std::string> lines, const TextStyle& style) = 0;
};

}  // namespace orvanta::engine
