// LightBudgetControls: the light-budget view's controls on the on-screen panel, made at run time:
// a sixth switch, "光照预算", directly below the five stored switches and in their look (their
// frame, size, tint and label style, read from the fifth), and under it a legend of the view's
// colours: the ramp from 0 to 20 lights evaluated per pixel and the red stripes of a receiver over
// its limit (light_budget.h). They sit on one node of their own under Canvas/UI2D, made the first
// time they are asked for; DemoController shows the switch while the light inspector is open or
// the view is on, and the legend while the view is on, so the picture at start is the stored
// scene's.
//
// What it does not do: switch anything (the switch's click is its owner's, DemoController's),
// store anything (its class is not registered, and the saver leaves its node out), or move the
// stored panels.
#pragma once

#include "engine/core/component.h"

namespace orvanta::engine {
class Node;
class Scene;
}  // namespace orvanta::engine

namespace orvanta::app {

class PanelButton;

inline constexpr const char* kBudgetControlsNodeName = "LightBudgetControls";
// The switch's label.
inline constexpr const char* kBudgetSwitchText = "光照预算";
// Where the switch and the legend stand: the stored column's step below its fifth switch, and the
// next step below that (design units from the top).
inline constexpr float kBudgetSwitchTop = 254.591f + 45.9245f;
inline constexpr float kBudgetLegendTop = kBudgetSwitchTop + 45.9245f;

class LightBudgetControls : public engine::Component {
 public:
  // The scene's controls, or null when they were never made.
  static LightBudgetControls* of(const engine::Scene& scene);
  // Makes them under Canvas/UI2D, hidden; null without that node or its fifth switch
  // (item-debug-004), whose look they take.
  static LightBudgetControls* make(engine::Scene& scene);

  PanelButton& button() const { return *button_; }
  engine::Node& switch_node() const { return *switch_; }
  engine::Node& legend() const { return *legend_; }
  // Shows or hides the switch and the legend.
  void show(bool switch_shown, bool legend_shown);

 private:
  void build(engine::Node& stored_switch);

  engine::Node* switch_ = nullptr;
  engine::Node* legend_ = nullptr;
  PanelButton* button_ = nullptr;
};

}  // namespace orvanta::app
