// PanelButton: makes one on-screen panel clickable and shows whether the thing it switches is on.
// A click is a press and a release of one pointer over the panel; the press takes the pointer, so
// nothing under the panel (a movable node) moves with it. What a click does is set by whoever
// owns the panel (DemoController); show_state() tints the panel and its description label.
//
// Stored field: node_desc (node, none): the panel's description label, its child "la" (set in
// code for a panel made at run time).
// Needs a UITransform on its node (for the hit test) and a cc.Sprite to tint.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/value_types.h"
#include "engine/ui/pointer_input.h"

namespace orvanta::engine {
class ClassRegistry;
class Node;
}  // namespace orvanta::engine

namespace orvanta::app {

inline constexpr const char* kPanelButtonClassId = "PanelButton";

class PanelButton : public engine::Component, public engine::PointerHandler {
 public:
  engine::Node* description() const { return node_desc_; }
  // Sets the description label; the panel's and the label's colours as they are at the next
  // show_state() become the "on" look.
  void set_description(engine::Node* label) {
    node_desc_ = label;
    stored_colours_read_ = false;
  }
  // What a click does; a panel without one takes clicks and does nothing.
  void set_on_click(std::function<void()> on_click) { on_click_ = std::move(on_click); }
  // Runs the click, as a pointer released over the panel does.
  void click();
  // Panel and label at their stored colours (on) or dimmed to grey and red (off).
  void show_state(bool on);
  // The stored colours, the "on" look (read when the panel loads).
  engine::Color panel_color_on() const { return panel_on_; }
  engine::Color label_color_on() const { return label_on_; }

  void on_load() override;
  bool on_pointer_down(const engine::PointerEvent& event) override;
  void on_pointer_up(const engine::PointerEvent& event) override;

  static void register_class(engine::ClassRegistry& classes);

 private:
  engine::Node* node_desc_ = nullptr;
  std::function<void()> on_click_;
  bool stored_colours_read_ = false;
  engine::Color panel_on_{}, label_on_{};
};

}  // namespace orvanta::app
