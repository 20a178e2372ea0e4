/*
 * Turns a stored policy number into the enum, and a window size plus design into scale, visible
 * area and viewport.
 */
#include "engine/ui/screen_fit.h"

#include <string>

namespace orvanta::engine {

Result<ResolutionPolicy> resolution_policy_from_code(int code) {
  if (code == 3) return ResolutionPolicy::FixedHeight;
  return Error{"resolution policy " + std::to_string(code) + " is not supported (only 3, FIXED_HEIGHT)"};
}

ScreenFit fit_screen(glm::vec2 window_size, const DesignResolution& design) {
  ScreenFit fit;
  fit.window_size = window_size;
  // Returns before any division: scale, viewport and origin keep their zero defaults.
  if (window_size.x <= 0 || window_size.y <= 0 || design.height <= 0) {
    fit.visible_size = {design.width, design.height};
    return fit;
  }
  switch (design.policy) {
    case ResolutionPolicy::FixedHeight:
      fit.scale = window_size.y / design.height;
      fit.visible_size = {window_size.x / fit.scale, design.height};
      fit.viewport = {0, 0, window_size.x, window_size.y};
      break;
  }
  // A visible width of 1600 over a 1200 design gives x = -200, 800 gives +200.
  fit.visible_origin = (glm::vec2(design.width, design.height) - fit.visible_size) * 0.5f;
  return fit;
}

}  // namespace orvanta::engine
