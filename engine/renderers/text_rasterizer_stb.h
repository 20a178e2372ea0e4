// StbTextRasterizer: the native TextRasterizer (text_rasterizer.h), drawing glyphs with
// stb_truetype (Debian's libstb-dev) from font files and from the bytes of font assets, which the
// native platform hands over with add_font() under the asset's family. Used by native tools and
// tests; the web build draws text with the browser instead and does not compile this.
//
// System fonts are metric-compatible free faces read from disk on first use: "Arial" (and any
// family it does not know) is Liberation Sans, "Times New Roman" / "serif" Liberation Serif,
// "Courier New" / "monospace" Liberation Mono (Debian package fonts-liberation2). A character the
// chosen face lacks is taken from Liberation Sans, then from WenQuanYi Micro Hei (fonts-wqy-microhei)
// for CJK, then from Symbola (fonts-symbola) for symbols and emoji such as U+1F6A9, drawn in the
// text's colour; a fallback file that is missing is skipped, and a character no face has is drawn as
// the first face's missing-glyph box. Glyphs are placed at fractional pen positions without
// hinting, so widths scale exactly with the size (SHRINK relies on it). Kerning comes from the
// fonts' 'kern' tables. The outline is a dilation of the glyph coverage by the outline width.
// Not thread-safe; parsed faces are cached for the rasteriser's lifetime.
#pragma once

#include <memory>
#include <span>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderers/text_rasterizer.h"

namespace orvanta::engine {

struct SystemFontFiles {
  std::string sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  std::string mono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
  std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";  // a collection: face 0
  std::string symbols = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";
};

class StbTextRasterizer : public TextRasterizer {
 public:
  explicit StbTextRasterizer(SystemFontFiles files = {});
  ~StbTextRasterizer() override;
  StbTextRasterizer(const StbTextRasterizer&) = delete;
  StbTextRasterizer& operator=(const StbTextRasterizer&) = delete;

  // Makes a TrueType font (.ttf, or the first face of a .ttc) known under `family`, for styles
  // whose font is not a system one. Refuses bytes that are not a font and a family given twice.
  Status add_font(const std::string& family, std::vector<std::uint8_t> bytes);

  Result<TextMetrics> measure(std::span<const std::string> lines, const TextStyle& style) override;
  Result<TextRaster> rasterize(std::span<const std::string> lines, const TextStyle& style) override;

  // The largest image side it draws; larger text is refused.
  static constexpr int kMaxRasterSide = 4096;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::engine
