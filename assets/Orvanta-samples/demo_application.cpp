/*
 * Assembles the demonstration as a set of callbacks that its host can call: class registration,
 * scene preparation, key and pointer handling, saving and benchmarks. Input goes to the light
 * inspector first where it applies, and unclaimed keys go on to the demo controller. The callbacks
 * hold no scene of their own but look up what they need in the one they are given. The benchmark
 * factories differ: they look things up once and return a step that keeps pointers into the scene,
 * so a step must not outlive it.
 */
#include "assets/Orvanta-samples/demo_application.h"

#include "assets/Orvanta-samples/demo_behaviours.h"
#include "assets/Orvanta-samples/demo_controller.h"
#include "assets/Orvanta-samples/fps_counter.h"
#include "assets/Orvanta-samples/light_inspector.h"
#include "assets/Orvanta-samples/scene_saving.h"
#include "assets/Orvanta-samples/movable.h"
#include "assets/Orvanta-samples/panel_button.h"
#include "assets/Orvanta-samples/shadow_map_debug_view.h"
#include "assets/Orvanta-samples/tile_map_bench.h"
#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/polygon_collider.h"
#include "assets/Orvanta/shadow_camera_link.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/bundle_classes.h"
#include "engine/render/capabilities.h"
#include "engine/renderers/skeleton_renderer.h"
#include "engine/core/layers.h"
#include "engine/ui/pointer_input.h"

namespace orvanta::app {
namespace {

template <typename Fn>
void for_each_node(engine::Node& node, const Fn& fn) {
  fn(node);
  for (engine::Node* child : node.children()) for_each_node(*child, fn);
}

// This and prepare_scene() share their names and signatures with functions in app_classes.h. The
// unnamed namespace keeps the two sets apart when linking, but including that header here would
// make the uses in demo_application() ambiguous.
void register_engine_classes(engine::ClassRegistry& classes) { lighting::PolygonCollider2D::register_class(classes); }

// Pairs each class id with the function that registers that class. The six lighting classes come
// first, then the demonstration's own; a new component class needs a line here to be in the
// catalogue.
void add_bundle_classes(loader::BundleClassCatalogue& catalogue) {
  catalogue.add(lighting::kLightSourceClassId, &lighting::LightSource::register_class);
  catalogue.add(lighting::kLightReceiverClassId, &lighting::LightReceiver::register_class);
  catalogue.add(lighting::kLightingSystemClassId, &lighting::LightingSystem::register_class);
  catalogue.add(lighting::kLightObstacleClassId, &lighting::LightObstacle::register_class);
  catalogue.add(lighting::kShadowMapRendererClassId, &lighting::ShadowMapRenderer::register_class);
  catalogue.add(lighting::kShadowCameraLinkClassId, &lighting::ShadowCameraLink::register_class);
  catalogue.add(kPanelButtonClassId, &PanelButton::register_class);
  catalogue.add(kDemoControllerClassId, &DemoController::register_class);
  catalogue.add(kFpsCounterClassId, &FpsCounter::register_class);
  catalogue.add(kMovableClassId, &Movable::register_class);
  catalogue.add(kDemoBehaviourAClassId, &DemoBehaviourA::register_class);
  catalogue.add(kDemoBehaviourBClassId, &DemoBehaviourB::register_class);
  catalogue.add(kShadowMapDebugViewClassId, &ShadowMapDebugView::register_class);
}

void prepare_scene(engine::Scene& scene, const render::Capabilities& caps) {
  lighting::SelectionLimits limits;
  // Lowers the polygon limit alone; the other limits keep their defaults. The walk below starts at
  // the root and reaches every lighting system, not just the one at kLightingSystemPath.
  if (!caps.webgl2) limits.max_custom_polygons = lighting::kMaxCustomPolygonsGles2;
  for_each_node(scene.root(), [&](engine::Node& node) {
    for (engine::Component* c : node.components())
      if (auto* system = dynamic_cast<lighting::LightingSystem*>(c)) system->set_selection_limits(limits);
  });
}

// Turns a missing system into an error that names the path, so both lighting benchmarks fail with
// the same message before they build a step.
Result<lighting::LightingSystem*> lighting_system_of(engine::Scene& scene) {
  lighting::LightingSystem* system = find_lighting_system(scene);
  if (!system) return Error{std::string("the running scene has no LightingSystem on ") + kLightingSystemPath};
  return system;
}

// Times the receivers' update on its own and does not use the device. The effect is copied into
// the step once, while the settings are read from the system on each run, so a switch changed
// between runs takes effect.
Result<boot::SceneBenchmark::Step> lighting_update(engine::Scene& scene, render::Device&) {
  auto system = lighting_system_of(scene);
  if (!system) return system.error();
  // The system's own switches and limits, as prepare_scene() set them for the device.
  return boot::SceneBenchmark::Step([&scene, s = *system, effect = (*system)->receiver_effect()] {
    return lighting::update_receivers(scene.root(), effect, s->settings());
  });
}

// Measures the system's whole preparation for rendering, where lighting_update() calls the
// receivers' update directly. The step keeps a reference to the device, which must live as long as
// the step does.
Result<boot::SceneBenchmark::Step> lighting_frame(engine::Scene& scene, render::Device& device) {
  auto system = lighting_system_of(scene);
  if (!system) return system.error();
  // The scene's frames so far have made the shadow map and the meshes' buffers: this is the
  // steady frame's work, as the director asks it before the cameras are collected.
  return boot::SceneBenchmark::Step([&device, s = *system] { return s->prepare_render(device); });
}

Result<boot::SceneBenchmark::Step> skeleton_pose(engine::Scene& scene, render::Device&) {
  engine::Node* node = scene.find(kCharacterPath);
  // Each link may be missing: the node, its renderer, or the skeleton in that renderer. A null is
  // passed down the chain, so one check below covers all three.
  auto* renderer = node ? node->get_component<engine::SkeletonRenderer>() : nullptr;
  skeleton::Skeleton* skeleton = renderer ? renderer->skeleton() : nullptr;
  if (!skeleton) return Error{std::string("the running scene has no posed sp.Skeleton on ") + kCharacterPath};
  // The pose alone, one frame's step of the animation: what the native skeleton benchmark times.
  return boot::SceneBenchmark::Step([skeleton] {
    // The step is fixed rather than taken from a clock, so the same number of runs advances the
    // animation by the same time on a slow machine and a fast one: 60 runs make one second.
    skeleton->advance(1.0f / 60.0f);
    skeleton->update();
    return Status{};
  });
}

}  // namespace

// Looks at one fixed path and gives null when the node or its component is missing; callers must
// check for that.
lighting::LightingSystem* find_lighting_system(engine::Scene& scene) {
  engine::Node* node = scene.find(kLightingSystemPath);
  return node ? node->get_component<lighting::LightingSystem>() : nullptr;
}

boot::Application demo_application() {
  boot::Application app;
  app.register_classes = register_engine_classes;
  app.add_bundle_classes = add_bundle_classes;
  app.prepare_scene = prepare_scene;
  app.key_down = [](engine::Scene& scene, std::string_view key) {
    // Comes before the inspector's own keys, so this key can close an open inspector as well as
    // open one. It also works when no inspector has been made yet, because toggle() takes the
    // scene.
    if (key == "i" || key == "I") return LightInspector::toggle(scene);
    // While the inspector is open its keys come first; the demonstration's keys stay as they are.
    if (LightInspector* inspector = LightInspector::of(scene); inspector && inspector->key_down(key)) return true;
    // A key counts as handled when the controller says so; without a controller the result is
    // false.
    DemoController* controller = DemoController::of(scene);
    return controller && controller->key_down(key);
  };
  app.pointer_seen = [](engine::Scene& scene, const engine::PointerScene& input, glm::vec2 screen) {
    LightInspector* inspector = LightInspector::of(scene);
    // The pointer is of use to an open inspector alone, so the cameras are not searched otherwise.
    if (!inspector || !inspector->open()) return;
    // The game camera: the first drawn that shows the default layer, where the receivers are.
    for (const engine::OrthoCamera& camera : input.cameras)
      if (camera.visibility & engine::layers::DEFAULT) {
        // The inspector gets a point in world space, converted with the same camera that matched.
        // Returning at once means a later camera showing the same layer cannot send it a second,
        // different point.
        inspector->pointer_at(engine::screen_to_world(input.fit, camera, screen));
        return;
      }
  };
  app.write_scene = save_demo_scene;
  // The saver is set on the class, not on an inspector, so this can run before any inspector
  // exists. The wrapper drops the scene argument because keep takes none, and it owns keep by
  // move.
  app.use_scene_keeper = [](std::function<std::string()> keep) {
    LightInspector::set_saver([keep = std::move(keep)](engine::Scene&) { return keep(); });
  };
  app.scene_kept = [](engine::Scene& scene, const std::string& outcome) {
    // Looks the inspector up again when the outcome arrives; if the scene has none, the outcome is
    // not shown.
    if (LightInspector* inspector = LightInspector::of(scene)) inspector->show_save_outcome(outcome);
  };
  app.benchmarks = {
      {"lighting-update", lighting_update}, {"lighting-frame", lighting_frame}, {"skeleton-pose", skeleton_pose}};
  app.benchmarks.push_back({kTmxReadBenchmark, tmx_read});
  // The effect is looked up each time this is called, from the scene passed in, so it follows a
  // change of scene. The pointer is a plain one that leaves ownership with the system, and null
  // means there is no system.
  app.measured_draws = {{"receivers' draws", [](engine::Scene& scene) -> const render::Effect* {
                           lighting::LightingSystem* system = find_lighting_system(scene);
                           return system ? system->receiver_effect().get() : nullptr;
                         }}};
  return app;
}

}  // namespace orvanta::app
