/*
 * Keeps the fit and its generation in step: a refit replaces one and raises the other, ignored
 * sizes touch neither.
 */
#include "engine/ui/view.h"

namespace orvanta::engine {

View::View(DesignResolution design, glm::vec2 window_size)
    : design_(design), fit_(fit_screen(window_size, design)) {}

void View::resize(glm::vec2 window_size) {
  if (window_size.x <= 0 || window_size.y <= 0 || window_size == fit_.window_size) return;
  fit_ = fit_screen(window_size, design_);
  ++generation_;
}

}  // namespace orvanta::engine
