// Canvas ("cc.Canvas"): the root of the 2D interface. While it aligns with the screen (the
// default) it keeps its node's content size equal to the visible size, centred on the node's
// stored position (the world below it does not shift with the window); it refits in the layout
// step after every window resize (ui_layout.h), before any widget below it aligns. Keeps its
// node's z. It also names the camera that draws the interface (a "cc.Camera", whose class the
// render layer registers). Needs a UITransform on its node for the size.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/ui/screen_fit.h"

namespace orvanta::engine {

class ClassRegistry;

class Canvas : public Component {
 public:
  // The camera component that draws this canvas, or nullptr.
  Component* camera() const { return camera_; }
  void set_camera(Component* camera) { camera_ = camera; }
  bool align_with_screen() const { return align_with_screen_; }
  void set_align_with_screen(bool align) { align_with_screen_ = align; }

  // Whether the layout step has to refit, given the view's current generation.
  bool needs_fit(std::uint64_t view_generation) const { return pending_ || fitted_generation_ != view_generation; }
  // Refits the node to `fit` now and records `view_generation` as handled.
  void fit(const ScreenFit& fit, std::uint64_t view_generation);

  static void register_class(ClassRegistry& classes);

 protected:
  void on_enable() override { pending_ = true; }

 private:
  Component* camera_ = nullptr;
  bool align_with_screen_ = true;
  bool pending_ = true;
  std::uint64_t fitted_generation_ = 0;
};

}  // namespace orvanta::engine
