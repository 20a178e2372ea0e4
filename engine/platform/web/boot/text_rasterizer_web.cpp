/*
 * Measures and draws text by handing it to the browser and unpacking the one memory block that
 * comes back. Both public methods go through run(), which checks the style, joins the lines, calls
 * the JavaScript side and copies the results out before the block is freed. They differ only in
 * the draw flag, which decides whether pixels follow the measurements.
 */
#include "engine/platform/web/boot/text_rasterizer_web.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Implemented in js/library_orvanta.js. Lines are joined by '\n'. Returns a malloc'ed block:
//   int32 image width, image height, line count; float32 block x, block y;
//   float32 line widths × line count; then (when `draw`) the image's pixels, top row first.
// Null when the browser could not measure or draw.
extern "C" std::uint8_t* orvanta_js_text(int draw, const char* text, const char* family, int system_font, float size,
                                         float line_height, int align, std::uint32_t color, int outline,
                                         float outline_width, std::uint32_t outline_color);

namespace orvanta::platform {
namespace {

// Red goes in the lowest byte and alpha in the highest: (255, 128, 0, 255) becomes 0xFF0080FF.
std::uint32_t pack(render::Rgba8 c) {
  return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
         (static_cast<std::uint32_t>(c.b) << 16) | (static_cast<std::uint32_t>(c.a) << 24);
}

// Owns the malloc'ed answer, so that it is freed on every way out of run(), the error return
// included.
struct Block {
  std::uint8_t* bytes = nullptr;
  ~Block() { std::free(bytes); }
};

Result<engine::TextRaster> run(bool draw, std::span<const std::string> lines, const engine::TextStyle& style) {
  // Written as negated comparisons so that NaN is refused too. The outline width counts only when
  // the outline is enabled.
  if (!(style.size > 0) || !(style.line_height >= 0) || (style.outline.enabled && !(style.outline.width >= 0)))
    return Error{ErrorCode::InvalidArgument,
                         "text: the size must be above 0, the line height and the outline width not below 0"};
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += '\n';
    joined += lines[i];
  }
  Block block{orvanta_js_text(draw ? 1 : 0, joined.c_str(), style.font.family.c_str(), style.font.system ? 1 : 0,
                              style.size, style.line_height, static_cast<int>(style.align), pack(style.color),
                              style.outline.enabled ? 1 : 0, style.outline.width, pack(style.outline.color))};
  if (!block.bytes)
    return Error{ErrorCode::InvalidArgument,
                         "text: the browser could not draw \"" + joined.substr(0, 40) + "\" in " + style.font.family};
  std::int32_t ints[3];
  float offsets[2];
  std::memcpy(ints, block.bytes, sizeof ints);
  // The offsets follow three 4-byte integers, hence 12, and the line widths follow two 4-byte
  // floats, hence 20. With two lines the pixels begin at 20 + 2 × 4 = 28.
  std::memcpy(offsets, block.bytes + 12, sizeof offsets);
  engine::TextRaster out;
  out.width = ints[0];
  out.height = ints[1];
  out.block_x = offsets[0];
  out.block_y = offsets[1];
  out.metrics.line_widths.resize(static_cast<std::size_t>(ints[2]));
  std::memcpy(out.metrics.line_widths.data(), block.bytes + 20, out.metrics.line_widths.size() * sizeof(float));
  for (float w : out.metrics.line_widths) out.metrics.width = std::max(out.metrics.width, w);
  // Computed here from the number of lines passed in, not read from the block: three lines at line
  // height 40 give 120.
  out.metrics.height = style.line_height * static_cast<float>(lines.size());
  // When only measuring, the block ends after the line widths; reading pixels then would run past
  // it.
  if (draw) {
    const std::uint8_t* pixels = block.bytes + 20 + out.metrics.line_widths.size() * sizeof(float);
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  }
  return out;
}

}  // namespace

Result<engine::TextMetrics> WebTextRasterizer::measure(std::span<const std::string> lines,
                                                               const engine::TextStyle& style) {
  auto r = run(false, lines, style);
  if (!r) return r.error();
  return std::move(r->metrics);
}

Result<engine::TextRaster> WebTextRasterizer::rasterize(std::span<const std::string> lines,
                                                                const engine::TextStyle& style) {
  return run(true, lines, style);
}

}  // namespace orvanta::platform
