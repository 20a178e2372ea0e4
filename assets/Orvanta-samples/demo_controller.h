// DemoController: the demonstration's on-screen controls at work. It sits on Canvas and joins
// the panels (PanelButton) to what they switch:
//   - the four lighting switches set the scene's LightingSystem (lighting, ambient light, normal
//     maps, shadows), which applies them to every receiver in its next frame;
//   - the debug switch shows or hides node_shadowMapRtDebug;
//   - the light-budget switch (made at run time, budget_controls.h) sets the lighting system's
//     budget view; its panel shows while the light inspector is open or the view is on, and the
//     legend while the view is on;
//   - the area buttons move the game camera (node_cameraGame) to the previous or next of
//     node_areas, gliding there (controls_state.h: wrap-around at the ends, the glide's time);
//     the shadow camera follows it through ShadowCameraLink.
// Each switch's panel shows its state (PanelButton::show_state). The switches start as the scene
// stores them: read from the lighting system and the debug view's active flag at start(). The
// keys of demo_keys.h do what the panels do.
//
// Stored fields, in order: node_cameraGame, node_cameraUI, node_shadowMapRtDebug (nodes),
// cb_enabelLighting, cb_enabelNormal, cb_enabelShadow, cb_enabelAmbient, cb_showShadowMap,
// cb_pre, cb_next (PanelButton), node_areas (list of nodes). Any of them may be missing; what
// they would drive then does nothing. Needs the scene's lighting system at the demonstration's
// path (demo_application.h) for the four lighting switches.
#pragma once

#include <string_view>
#include <vector>

#include "assets/Orvanta-samples/controls_state.h"
#include "engine/core/component.h"

namespace orvanta::engine {
class ClassRegistry;
class Node;
class Scene;
}  // namespace orvanta::engine

namespace orvanta::app {

class PanelButton;

inline constexpr const char* kDemoControllerClassId = "DemoController";

class DemoController : public engine::Component {
 public:
  // The controller on the scene's Canvas, or null.
  static DemoController* of(const engine::Scene& scene);

  const DemoSwitches& switches() const { return switches_; }
  // Flips one switch: the scene follows at once (the receivers in the next frame).
  void toggle(DemoSwitch which);
  // The area the camera shows or glides to.
  int area() const { return area_; }
  int area_count() const { return static_cast<int>(node_areas_.size()); }
  // Glides to the area `step` places on (wrapping), or to area `index` (ignored when out of range).
  void step_area(int step);
  void go_to_area(int index);
  // Carries out what a key does (demo_keys.h); false for a key without an action.
  bool key_down(std::string_view key);
  // Where the camera shows area `index` whole: that area's world x, y.
  glm::vec2 area_view(int index) const;

  void start() override;
  void update(float dt) override;

  static void register_class(engine::ClassRegistry& classes);

 private:
  PanelButton* button_for(DemoSwitch which) const;
  void apply(DemoSwitch which);
  // Shows the light-budget controls as the view and the inspector ask, making them when first needed.
  void keep_budget_controls();

  engine::Node* node_camera_game_ = nullptr;
  engine::Node* node_camera_ui_ = nullptr;
  engine::Node* node_shadow_map_rt_debug_ = nullptr;
  PanelButton* cb_enabel_lighting_ = nullptr;
  PanelButton* cb_enabel_normal_ = nullptr;
  PanelButton* cb_enabel_shadow_ = nullptr;
  PanelButton* cb_enabel_ambient_ = nullptr;
  PanelButton* cb_show_shadow_map_ = nullptr;
  PanelButton* cb_pre_ = nullptr;
  PanelButton* cb_next_ = nullptr;
  std::vector<engine::Node*> node_areas_;

  DemoSwitches switches_;
  int area_ = 0;
  CameraGlide glide_;
  bool gliding_ = false;
};

}  // namespace orvanta::app
