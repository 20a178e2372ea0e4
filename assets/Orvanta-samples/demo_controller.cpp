/*
 * Holds the switch states and one camera glide, and carries both to the scene. Clicks and keys
 * meet in toggle() and go_to_area(): toggle() flips the held value, then apply() hands it to the
 * lighting system or the debug node and to the panel. start() runs the other way, reading the
 * scene into switches_ before any panel is painted. update() then keeps the light-budget controls
 * in step and moves the camera while a glide lasts.
 */
#include "assets/Orvanta-samples/demo_controller.h"

#include "assets/Orvanta-samples/budget_controls.h"
#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_keys.h"
#include "assets/Orvanta-samples/light_inspector.h"
#include "assets/Orvanta-samples/panel_button.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::app {
namespace {

// The stored panel's switches; the light-budget switch is made when first shown.
constexpr DemoSwitch kSwitches[] = {DemoSwitch::Lighting, DemoSwitch::Ambient, DemoSwitch::NormalMaps,
                                    DemoSwitch::Shadows, DemoSwitch::DebugView};

// Looked up at each use rather than kept; null while the component has no node or its node no
// scene.
lighting::LightingSystem* system_of(const engine::Component& c) {
  engine::Scene* scene = c.has_node() ? c.node().scene() : nullptr;
  return scene ? find_lighting_system(*scene) : nullptr;
}

}  // namespace

DemoController* DemoController::of(const engine::Scene& scene) {
  engine::Node* canvas = scene.find("Canvas");
  return canvas ? canvas->get_component<DemoController>() : nullptr;
}

PanelButton* DemoController::button_for(DemoSwitch which) const {
  switch (which) {
    case DemoSwitch::Lighting: return cb_enabel_lighting_;
    case DemoSwitch::Ambient: return cb_enabel_ambient_;
    case DemoSwitch::NormalMaps: return cb_enabel_normal_;
    case DemoSwitch::Shadows: return cb_enabel_shadow_;
    case DemoSwitch::BudgetView: {
      // These controls may not exist yet, so null is an ordinary answer here and callers skip the
      // button.
      const LightBudgetControls* controls =
          has_node() && node().scene() ? LightBudgetControls::of(*node().scene()) : nullptr;
      return controls ? &controls->button() : nullptr;
    }
    case DemoSwitch::DebugView: break;
  }
  return cb_show_shadow_map_;
}

// Reads the value from switches_, so the flip must come first, as in toggle().
void DemoController::apply(DemoSwitch which) {
  const bool on = switches_.get(which);
  if (which == DemoSwitch::DebugView) {
    if (node_shadow_map_rt_debug_) node_shadow_map_rt_debug_->set_active(on);
  } else if (lighting::LightingSystem* system = system_of(*this)) {
    switch (which) {
      case DemoSwitch::Lighting: system->set_lighting_on(on); break;
      case DemoSwitch::Ambient: system->set_ambient_on(on); break;
      case DemoSwitch::NormalMaps: system->set_normal_maps_on(on); break;
      case DemoSwitch::Shadows: system->set_enable_shadow(on); break;
      case DemoSwitch::BudgetView: system->set_budget_view(on); break;
      case DemoSwitch::DebugView: break;
    }
  }
  if (PanelButton* button = button_for(which)) button->show_state(on);
}

void DemoController::toggle(DemoSwitch which) {
  switches_.toggle(which);
  apply(which);
}

glm::vec2 DemoController::area_view(int index) const {
  // An index out of range or an empty slot in the list gives the origin.
  if (index < 0 || index >= area_count() || !node_areas_[static_cast<std::size_t>(index)]) return glm::vec2(0.0f);
  return glm::vec2(node_areas_[static_cast<std::size_t>(index)]->world_position());
}

void DemoController::go_to_area(int index) {
  if (index < 0 || index >= area_count() || !node_camera_game_) return;
  // Set when the glide begins, not when it arrives, so quick presses add up: with eight areas, two
  // steps back from area 1 lead to 0 and then 7, even in mid-glide.
  area_ = index;
  // Starts from where the camera is now, so a new target during a glide turns it without a jump
  // back.
  glide_ = CameraGlide(glm::vec2(node_camera_game_->world_position()), area_view(index));
  gliding_ = true;
}

// The app:: is needed: inside the class the plain name finds this method, not the free function
// that wraps the index.
void DemoController::step_area(int step) { go_to_area(app::step_area(area_, step, area_count())); }

// True means that the key has an action, even where go_to_area() then ignores its index.
bool DemoController::key_down(std::string_view key) {
  const std::optional<DemoKeyAction> action = demo_key_action(key);
  if (!action) return false;
  switch (action->kind) {
    case DemoKeyAction::Kind::Toggle: toggle(action->which); break;
    case DemoKeyAction::Kind::Step: step_area(action->value); break;
    case DemoKeyAction::Kind::GoTo: go_to_area(action->value); break;
  }
  return true;
}

void DemoController::start() {
  // The switches start as the scene stores them, so that each panel agrees with what is drawn.
  if (const lighting::LightingSystem* system = system_of(*this)) {
    // Written straight into switches_, not through toggle(), so that reading the state changes
    // nothing in the scene.
    switches_.lighting = system->lighting_on();
    switches_.ambient = system->ambient_on();
    switches_.normal_maps = system->normal_maps_on();
    switches_.shadows = system->enable_shadow();
    switches_.budget_view = system->budget_view();
  }
  switches_.debug_view = node_shadow_map_rt_debug_ && node_shadow_map_rt_debug_->active();
  for (DemoSwitch which : kSwitches) {
    if (PanelButton* button = button_for(which)) {
      // The callback holds a bare pointer to this controller, so it may run only while the
      // controller lives; `which` is copied, so each button keeps its own switch.
      button->set_on_click([this, which] { toggle(which); });
      button->show_state(switches_.get(which));
    }
  }
  if (cb_pre_) cb_pre_->set_on_click([this] { step_area(-1); });
  if (cb_next_) cb_next_->set_on_click([this] { step_area(1); });
}

void DemoController::keep_budget_controls() {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return;
  const LightInspector* inspector = LightInspector::of(*scene);
  // With the inspector open and the view off, the switch shows without its legend; with the view
  // on, both show, whether the inspector is open or not.
  const bool shown = switches_.budget_view || (inspector && inspector->open());
  LightBudgetControls* controls = LightBudgetControls::of(*scene);
  if (!controls) {
    // Not made until asked for: the stored panel stays as it is stored.
    if (!shown || !(controls = LightBudgetControls::make(*scene))) return;
    // Wired here because start() ran before this button existed. Its state is painted too: if a
    // key turned the view on earlier, apply() found no button to tell.
    controls->button().set_on_click([this] { toggle(DemoSwitch::BudgetView); });
    controls->button().show_state(switches_.budget_view);
  }
  controls->show(shown, switches_.budget_view);
}

void DemoController::update(float dt) {
  // Comes before the early return, so the controls follow the view and the inspector while the
  // camera rests too.
  keep_budget_controls();
  if (!gliding_ || !node_camera_game_) return;
  const glm::vec2 at = glide_.advance(dt);
  // The glide knows only x and y; the camera's own depth is read back and kept.
  const float z = node_camera_game_->world_position().z;
  node_camera_game_->set_world_position({at.x, at.y, z});
  // Asked after the move, so the last step's position is written before the glide ends.
  gliding_ = !glide_.done();
}

void DemoController::register_class(engine::ClassRegistry& classes) {
  // The quoted names are the stored scene's keys and must keep their exact spelling, "enabel"
  // included; the members beside them can be renamed freely.
  classes.define<DemoController>(kDemoControllerClassId)
      .field("node_cameraGame", &DemoController::node_camera_game_)
      .field("node_cameraUI", &DemoController::node_camera_ui_)
      .field("node_shadowMapRtDebug", &DemoController::node_shadow_map_rt_debug_)
      .field("cb_enabelLighting", &DemoController::cb_enabel_lighting_)
      .field("cb_enabelNormal", &DemoController::cb_enabel_normal_)
      .field("cb_enabelShadow", &DemoController::cb_enabel_shadow_)
      .field("cb_enabelAmbient", &DemoController::cb_enabel_ambient_)
      .field("cb_showShadowMap", &DemoController::cb_show_shadow_map_)
      .field("cb_pre", &DemoController::cb_pre_)
      .field("cb_next", &DemoController::cb_next_)
      .field("node_areas", &DemoController::node_areas_);
}

}  // namespace orvanta::app
