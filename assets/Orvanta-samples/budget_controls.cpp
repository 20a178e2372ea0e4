#include "assets/Orvanta-samples/budget_controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta-samples/panel_button.h"
#include "assets/Orvanta/light_budget.h"
#include "engine/core/layers.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/renderers/label.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/widget.h"

namespace orvanta::app {
namespace {

// Widget flags as the stored panels use them.
constexpr std::uint32_t kTop = 1, kLeft = 8, kAllSides = 45;

// The legend: a panel as wide as the switches; a title row, the 21 swatches of the ramp with
// their numbers every five, and the stripes' red with what it means.
constexpr float kLegendHeight = 80;
constexpr float kSwatchWidth = 8, kSwatchHeight = 14;
constexpr float kTextSize = 14;
constexpr int kNumberStep = 5;

engine::Color to_color(glm::vec3 rgb) {
  const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  return {byte(rgb.r), byte(rgb.g), byte(rgb.b), 255};
}

// A child of `parent` on the interface layer, its content `size`, pinned by a widget to the
// parent's top-left corner at `left`, `top`.
engine::Node& pinned(engine::Node& parent, const char* name, float left, float top, engine::Size size) {
  engine::Node& node = parent.create_child(name);
  node.set_layer(engine::layers::UI_2D);
  node.add_component<engine::UITransform>().set_content_size(size);
  auto& widget = node.add_component<engine::Widget>();
  widget.set_align_flags(kTop | kLeft);
  engine::WidgetMargins margins;
  margins.left = left;
  margins.top = top;
  widget.set_margins(margins);
  return node;
}

// A plain panel or swatch: the stored panels' frame, stretched, tinted.
engine::Sprite& tinted(engine::Node& node, const engine::Sprite& stored, engine::Color color) {
  auto& sprite = node.add_component<engine::Sprite>();
  // Custom first: a frame set in another mode would size the node to the frame.
  sprite.set_size_mode(engine::SpriteSizeMode::Custom);
  sprite.set_sprite_frame(stored.sprite_frame_ref());
  sprite.set_color(color);
  return sprite;
}

// A label in the style of `stored` (the switches' "la") in `color`, at `size` unless given.
engine::Label& styled_text(engine::Node& node, const engine::Label& stored, engine::Color color, std::string text,
                           float size = 0) {
  auto& label = node.add_component<engine::Label>();
  label.set_font_family(stored.font_family());
  label.set_font_size(size > 0 ? size : stored.font_size());
  label.set_line_height(size > 0 ? size : stored.line_height());
  label.set_overflow(engine::LabelOverflow::Shrink);
  label.set_horizontal_align(stored.horizontal_align());
  label.set_vertical_align(stored.vertical_align());
  label.set_color(color);
  label.set_string(std::move(text));
  return label;
}

}  // namespace

LightBudgetControls* LightBudgetControls::of(const engine::Scene& scene) {
  engine::Node* node = scene.find(std::string(kControlsPath) + "/" + kBudgetControlsNodeName);
  return node ? node->get_component<LightBudgetControls>() : nullptr;
}

LightBudgetControls* LightBudgetControls::make(engine::Scene& scene) {
  if (LightBudgetControls* made = of(scene)) return made;
  engine::Node* controls = scene.find(kControlsPath);
  engine::Node* stored = controls ? controls->find_child("item-debug-004") : nullptr;
  if (!stored || !stored->get_component<engine::Sprite>() || !stored->find_child("la") ||
      !stored->find_child("la")->get_component<engine::Label>())
    return nullptr;
  // A node over the whole panel, so that its children are placed as the stored panels are.
  engine::Node& group = controls->create_child(kBudgetControlsNodeName);
  group.set_layer(engine::layers::UI_2D);
  group.add_component<engine::UITransform>();
  group.add_component<engine::Widget>().set_align_flags(kAllSides);
  auto& made = group.add_component<LightBudgetControls>();
  made.build(*stored);
  made.show(false, false);
  return &made;
}

void LightBudgetControls::build(engine::Node& stored_switch) {
  const auto& stored_sprite = *stored_switch.get_component<engine::Sprite>();
  engine::Node& stored_la = *stored_switch.find_child("la");
  const auto& stored_label = *stored_la.get_component<engine::Label>();
  // The stored colours, whatever the fifth switch shows now (its own state dims it).
  const auto* stored_button = stored_switch.get_component<PanelButton>();
  const engine::Color panel_color = stored_button ? stored_button->panel_color_on() : stored_sprite.color();
  const engine::Color text_color = stored_button ? stored_button->label_color_on() : stored_label.color();
  const auto* stored_widget = stored_switch.get_component<engine::Widget>();
  const float left = stored_widget ? stored_widget->margins().left : 25.2125f;
  const engine::Size size = stored_switch.get_component<engine::UITransform>()->content_size();

  // The switch: the fifth one's panel and label, one step further down.
  switch_ = &pinned(node(), "item-debug-budget", left, kBudgetSwitchTop, size);
  tinted(*switch_, stored_sprite, panel_color);
  engine::Node& la = switch_->create_child("la");
  la.set_layer(engine::layers::UI_2D);
  la.add_component<engine::UITransform>().set_content_size(
      stored_la.get_component<engine::UITransform>()->content_size());
  if (const auto* w = stored_la.get_component<engine::Widget>()) {
    auto& widget = la.add_component<engine::Widget>();
    widget.set_align_flags(w->align_flags());
    widget.set_margins(w->margins());
  }
  styled_text(la, stored_label, text_color, kBudgetSwitchText);
  // Added once its panel and label hold their colours, which it keeps as the "on" look.
  button_ = &switch_->add_component<PanelButton>();
  button_->set_description(&la);

  // The legend.
  legend_ = &pinned(node(), "budget-legend", left, kBudgetLegendTop, {size.width, kLegendHeight});
  tinted(*legend_, stored_sprite, panel_color);
  const float inset = (size.width - kSwatchWidth * (lighting::kBudgetMaxCount + 1)) / 2;
  const float text_width = size.width - 2 * inset;
  styled_text(pinned(*legend_, "title", inset, 4, {text_width, 16}), stored_label, text_color, "每像素计算的光源数",
              kTextSize);
  for (int count = 0; count <= lighting::kBudgetMaxCount; ++count) {
    const float x = inset + kSwatchWidth * static_cast<float>(count);
    tinted(pinned(*legend_, "swatch", x, 22, {kSwatchWidth, kSwatchHeight}), stored_sprite,
           to_color(lighting::budget_color(count)));
    if (count % kNumberStep != 0) continue;
    engine::Label& number = styled_text(pinned(*legend_, "number", x + kSwatchWidth / 2 - 12, 37, {24, 16}),
                                        stored_label, text_color, std::to_string(count), kTextSize);
    number.set_horizontal_align(engine::HorizontalTextAlignment::Center);
  }
  tinted(pinned(*legend_, "over-limit", inset, 58, {2 * kSwatchWidth, kSwatchHeight}), stored_sprite,
         to_color(lighting::budget_over_limit_color()));
  styled_text(pinned(*legend_, "over-limit-text", inset + 3 * kSwatchWidth, 57, {text_width - 3 * kSwatchWidth, 16}),
              stored_label, text_color, "红色条纹: 光源超出上限", kTextSize);
}

void LightBudgetControls::show(bool switch_shown, bool legend_shown) {
  if (switch_->active() != switch_shown) switch_->set_active(switch_shown);
  if (legend_->active() != legend_shown) legend_->set_active(legend_shown);
}

}  // namespace orvanta::app
