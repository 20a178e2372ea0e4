// WebTextRasterizer: the web build's TextRasterizer (engine/renderers/text_rasterizer.h, whose
// layout rules it follows): the browser's 2D canvas measures and draws the text
// (Module.orvantaText in js/engine_glue.js, reached through js/library_orvanta.js). Fonts that a
// bundle loaded are FontFaces in document.fonts under their family; characters a font lacks come
// from the browser's fallback fonts. Web build only.
#pragma once

#include <span>
#include <string>

#include "engine/renderers/text_rasterizer.h"

namespace orvanta::platform {

class WebTextRasterizer final : public engine::TextRasterizer {
 public:
  Result<engine::TextMetrics> measure(std::span<const std::string> lines,
                                              const engine::TextStyle& style) override;
  Result<engine::TextRaster> rasterize(std::span<const std::string> lines,
                                               const engine::TextStyle& style) override;
};

}  // namespace orvanta::platform
