// View: the window as the engine sees it, the design resolution plus the current window size and
// the screen fit that follows from them. The platform layer calls resize() whenever the window
// (or the canvas it draws into) changes size; canvases and widgets pick the new fit up in the
// next frame's layout (ui_layout.h) by comparing generation numbers. Pure state, no platform.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/ui/screen_fit.h"

namespace orvanta::engine {

class View {
 public:
  View(DesignResolution design, glm::vec2 window_size);

  // Refits for a new window size. An empty window (minimised) keeps the last fit; the same size
  // again changes nothing.
  void resize(glm::vec2 window_size);

  const DesignResolution& design() const { return design_; }
  const ScreenFit& fit() const { return fit_; }
  // Starts at 1 and grows with every refit.
  std::uint64_t generation() const { return generation_; }

 private:
  DesignResolution design_;
  ScreenFit fit_;
  std::uint64_t generation_ = 1;
};

}  // namespace orvanta::engine
