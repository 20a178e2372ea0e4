// Widget ("cc.Widget"): keeps its node aligned to edges or centres of the parent's content rect
// (the arithmetic is layout_widget(), widget_layout.h). A widget on both opposite sides of an
// axis stretches the node's content size. When the parent has no UITransform and is the
// scene's root, the visible area stands in for it, with its lower-left corner at the origin.
//
// When it aligns depends on the align mode: ON_WINDOW_RESIZE (the default) aligns once after it
// is enabled and again after every window resize; ALWAYS aligns every frame; ONCE aligns once
// after it is enabled. The alignment itself runs in the frame's layout step (ui_layout.h), in
// tree order, so a parent is placed before its children. Needs a UITransform on its node;
// without one it does nothing.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/screen_fit.h"
#include "engine/ui/widget_layout.h"

namespace orvanta::engine {

class ClassRegistry;

enum class WidgetAlignMode : std::int32_t { Once = 0, Always = 1, OnWindowResize = 2 };

class Widget : public Component {
 public:
  std::uint32_t align_flags() const { return align_flags_; }
  void set_align_flags(std::uint32_t flags);
  WidgetMargins margins() const;
  void set_margins(const WidgetMargins& margins);
  WidgetAlignMode align_mode() const { return align_mode_; }
  void set_align_mode(WidgetAlignMode mode) { align_mode_ = mode; }

  // Whether the layout step has to align this widget, given the view's current generation.
  bool needs_alignment(std::uint64_t view_generation) const;
  // Aligns now. The visible area (`fit`) stands in for a parent without a UITransform at the
  // scene's top; records `view_generation` as handled.
  void align(const ScreenFit& fit, std::uint64_t view_generation);

  static void register_class(ClassRegistry& classes);

 protected:
  void on_enable() override { pending_ = true; }

 private:
  std::uint32_t align_flags_ = 0;
  float left_ = 0;
  float right_ = 0;
  float top_ = 0;
  float bottom_ = 0;
  float horizontal_center_ = 0;
  float vertical_center_ = 0;
  WidgetAlignMode align_mode_ = WidgetAlignMode::OnWindowResize;

  bool pending_ = true;                 // enabled (or changed) since the last alignment
  std::uint64_t aligned_generation_ = 0;
};

}  // namespace orvanta::engine
