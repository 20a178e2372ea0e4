// Application: what a program built on the engine plugs into the engine host (engine_host.h).
// The engine knows nothing of any application; a program fills this struct in its own folder and
// hands it to the platform's start-up (the page's engine module, the native engine).
//
//   register_classes     engine-side classes its scenes stand on (colliders and the like)
//   add_bundle_classes   the component classes its bundles may make known, by class id
//   prepare_scene        adjustments a loaded scene needs for the device it will run on
//   install_frame_steps  its own per-frame work, added to the director once at start-up
//   key_down             a key pressed while the game area has focus, by the name the browser's
//                        KeyboardEvent.key gives it ("ArrowLeft", "1", "l"); true when used
//   pointer_seen         every pointer event (hover moves too) before it is dispatched, with the
//                        cameras input sees and the position in window pixels
//   write_scene          how its running scene is written in the scene format (empty: as
//                        engine::save_scene writes it)
//   use_scene_keeper     given once at boot, on a platform that keeps saved scenes, a function
//                        that writes the running scene and hands it to the platform; it answers
//                        what became of it
//   scene_kept           what became of a saved scene when the platform learns it only later (the
//                        desktop shell writes the page's download after the click), with the
//                        running scene
//   benchmarks           named measurements over the running scene (make bench)
//   measured_draws       groups of 2D draws that the frame breakdown times on the GPU apart
//                        (by leaving them out), each named and found by its effect
//
// Every hook may be left empty. What it does not do: own anything; the host calls the hooks and
// keeps nothing of them but the functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "common/result.h"

namespace orvanta::engine {
class ClassRegistry;
class Director;
class Scene;
struct PointerScene;
class ClassRegistry;
}  // namespace orvanta::engine
namespace orvanta::loader {
class BundleClassCatalogue;
}
namespace orvanta::render {
struct Capabilities;
class Device;
class Effect;
}  // namespace orvanta::render

namespace orvanta::boot {

// One named measurement over the running scene. prepare() finds what it measures and returns the
// step to time (called `iterations` times in a row), or says why the scene cannot be measured.
struct SceneBenchmark {
  using Step = std::function<Status()>;
  std::string name;
  std::function<Result<Step>(engine::Scene& scene, render::Device& device)> prepare;
};

// The 2D draws of one effect in the running scene (null: the scene has none).
struct MeasuredDraws {
  std::string name;
  std::function<const render::Effect*(engine::Scene& scene)> effect;
};

struct Application {
  std::function<void(engine::ClassRegistry& classes)> register_classes;
  std::function<void(loader::BundleClassCatalogue& catalogue)> add_bundle_classes;
  std::function<void(engine::Scene& scene, const render::Capabilities& caps)> prepare_scene;
  std::function<void(engine::Director& director)> install_frame_steps;
  std::function<bool(engine::Scene& scene, std::string_view key)> key_down;
  std::function<void(engine::Scene& scene, const engine::PointerScene& input, glm::vec2 screen)> pointer_seen;
  std::function<Result<std::string>(engine::Scene& scene, const engine::ClassRegistry& classes)> write_scene;
  std::function<void(std::function<std::string()> keep_running_scene)> use_scene_keeper;
  std::function<void(engine::Scene& scene, const std::string& outcome)> scene_kept;
  std::vector<SceneBenchmark> benchmarks;
  std::vector<MeasuredDraws> measured_draws;
};

}  // namespace orvanta::boot
