// Screen fitting: how the design resolution maps onto a window. Pure arithmetic.
//
// FIXED_HEIGHT (policy 3), the one policy the engine supports: the whole window is the viewport,
// the scale is s = window height ÷ design height on both axes, and the visible area is always
// the design height tall and (window width ÷ s) design units wide. A window narrower than the
// design aspect therefore shows less than the design width, a wider one more.
#pragma once

#include <glm/vec2.hpp>

#include "common/result.h"

namespace orvanta::engine {

enum class ResolutionPolicy { FixedHeight = 3 };

// The policy stored under this number in the project settings; only 3 (FIXED_HEIGHT) is known.
Result<ResolutionPolicy> resolution_policy_from_code(int code);

struct DesignResolution {
  float width;
  float height;
  ResolutionPolicy policy;
};

// In window pixels, origin at the lower-left corner (as GL counts).
struct Viewport {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct ScreenFit {
  glm::vec2 window_size{0.0f};   // pixels
  float scale = 0;               // window pixels per design unit
  glm::vec2 visible_size{0.0f};  // design units
  // Bottom-left corner of the visible area at the scene's top, in design units: the visible
  // area stays centred on the design area, so a wider window shows more on both sides.
  glm::vec2 visible_origin{0.0f};
  Viewport viewport;
};

// Fits the design resolution into a window of `window_size` pixels. An empty window (either
// side 0 or less) gives scale 0, an empty viewport and the design size as the visible size.
ScreenFit fit_screen(glm::vec2 window_size, const DesignResolution& design);

}  // namespace orvanta::engine
