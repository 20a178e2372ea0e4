#include "assets/Orvanta-samples/panel_button.h"

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/renderers/label.h"
#include "engine/renderers/sprite.h"

namespace orvanta::app {
namespace {

// The off look: a dark red panel with a grey label, far from the stored dark green and pale yellow.
constexpr engine::Color kPanelOff{70, 16, 16, 255};
constexpr engine::Color kLabelOff{150, 150, 150, 255};

}  // namespace

void PanelButton::on_load() {
  if (auto* sprite = node().get_component<engine::Sprite>()) panel_on_ = sprite->color();
  if (node_desc_)
    if (auto* label = node_desc_->get_component<engine::Label>()) label_on_ = label->color();
  stored_colours_read_ = true;
}

void PanelButton::click() {
  if (on_click_) on_click_();
}

void PanelButton::show_state(bool on) {
  if (!stored_colours_read_) on_load();
  if (auto* sprite = node().get_component<engine::Sprite>()) sprite->set_color(on ? panel_on_ : kPanelOff);
  if (node_desc_)
    if (auto* label = node_desc_->get_component<engine::Label>()) label->set_color(on ? label_on_ : kLabelOff);
}

bool PanelButton::on_pointer_down(const engine::PointerEvent&) { return true; }

void PanelButton::on_pointer_up(const engine::PointerEvent& event) {
  // Released elsewhere: the user changed their mind.
  if (event.inside) click();
}

void PanelButton::register_class(engine::ClassRegistry& classes) {
  classes.define<PanelButton>(kPanelButtonClassId).field("node_desc", &PanelButton::node_desc_);
}

}  // namespace orvanta::app
