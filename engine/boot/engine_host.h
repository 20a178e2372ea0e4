// EngineHost: the engine's members and its whole start-up, written once for every platform. A
// platform (engine/platform/web, engine/platform/native) creates its GL context, then walks these
// steps in order; an application (application.h) plugs in its classes, its bundles' class lists,
// its scene preparation, its frame steps and its benchmarks.
//
//   boot(settings, W, H)    parses the project settings, creates the device on the platform's
//                           context and the render pipeline, registers the custom layers, the
//                           engine's classes and the application's, fits the view to W × H and
//                           installs the UI layout
//   read_effect_settings    src/effect.bin
//   bundles                 add_bundle / add_pack / add_image / add_font / add_text /
//                           add_native_failure / finish_bundle per bundle; finishing
//                           "internal" checks engine.builtinAssets and effect.bin against it
//   make_classes_known      a bundle script's class list (bundle_classes.h)
//   prepare_renderer()      compiles the built-in sprite material (a broken built-in shader shows
//                           up before the first frame, not in it), creates the scene renderer
//                           with it and installs each frame's drawing: the window cleared opaque
//                           black, then the cameras
//   load_launch_scene()     the launch scene, read afresh and prepared for the device
//   run(scene) / tick(dt)   hands a scene to the director / runs one frame
//
// Every step returns its failure as an error value with a stable text; the platform shows it.
// What the bundles do without (a damaged image drawn white, a font replaced by the default face:
// the loader's notices) and what a frame could not draw go to the console as errors
// (engine/core/console.h), which the platform shows to the person at the window as well.
// What it does not do: create a GL context, read files, draw a splash screen, keep time (the
// platform gives tick() its step) — those are the platform's. Single-threaded; one host per GL
// context. Members are destroyed in reverse order of creation, the director (and with it the
// scene's labels and textures) first, the device last.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "common/result.h"
#include "engine/boot/application.h"
#include "engine/boot/platform_services.h"
#include "engine/core/class_registry.h"
#include "engine/core/director.h"
#include "engine/core/layers.h"
#include "engine/loader/asset_library.h"
#include "engine/loader/bundle_classes.h"
#include "engine/loader/effect_settings.h"
#include "engine/loader/settings.h"
#include "engine/render/device.h"
#include "engine/render/frame_breakdown.h"
#include "engine/render/render_pipeline.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/view.h"

namespace orvanta::boot {

class EngineHost {
 public:
  EngineHost(PlatformServices platform, Application application);
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  Status boot(std::string_view settings_json, int window_width, int window_height);
  Status read_effect_settings(std::span<const std::uint8_t> bytes);
  Result<const loader::BundleConfig*> add_bundle(std::string_view name, std::string_view config_json);
  Status add_pack(std::string_view bundle, std::string_view pack_json);
  Status add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                   std::vector<std::uint8_t> rgba);
  // `family` is the name the platform's text rasteriser knows the font by.
  Status add_font(std::string_view bundle, std::string_view uuid, std::string family);
  Status add_text(std::string_view bundle, std::string_view uuid, std::string text);
  // The platform could not fetch or decode native file `uuid` (asset_library.h says what follows).
  Status add_native_failure(std::string_view bundle, std::string_view uuid, std::string_view reason);
  Status finish_bundle(std::string_view bundle);
  Status make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids);
  Status prepare_renderer();

  // Whether scene `url` can be loaded: named, and registered by a loaded bundle.
  Status check_scene(std::string_view url) const;
  // Scene `url` read afresh from the loaded bundles and prepared for the device; the running
  // scene is untouched.
  Result<std::unique_ptr<engine::Scene>> load_scene(std::string_view url) const;
  // The same for the settings' launch scene.
  Result<std::unique_ptr<engine::Scene>> load_launch_scene() const { return load_scene(settings_.launch_scene); }
  // A scene from scene-format text (scene_format.h), such as a saved one, its assets resolved
  // against the loaded bundles and prepared for the device. Errors start with `source`, the name
  // of where the text came from: "scene.json: scene: line 3, column 5: ...".
  Result<std::unique_ptr<engine::Scene>> load_scene_text(std::string_view text, std::string_view source) const;
  // The running scene written as the application writes it (Application::write_scene).
  Result<std::string> write_running_scene() const;
  // That text handed to the platform to keep (PlatformServices::keep_scene); what became of it.
  std::string keep_running_scene() const;
  // The platform's later word on a kept scene, handed to the application with the running scene.
  void scene_kept(const std::string& outcome);
  // Ends the running scene (if any) and starts `scene`; pointers held down are let go.
  void run(std::unique_ptr<engine::Scene> scene);
  // One director frame of `dt` seconds; its status is the scene renderer's for that frame.
  Status tick(float dt);

  // The window's drawing buffer changed size (pixels); an empty size is ignored.
  void resize(int width, int height);
  // phase 0 down, 1 move, 2 up; position in window pixels, origin top-left. True when taken.
  bool pointer(int phase, int pointer_id, glm::vec2 position);
  // A key pressed (its KeyboardEvent.key name), handed to the application with the running
  // scene. True when the application used it.
  bool key_down(std::string_view key);

  // Benchmarks over the running scene, in milliseconds per iteration with the platform's clock:
  // a load of scene `url` (loaded and dropped), a frame with the GPU finished, and the
  // application's named measurements.
  Result<double> bench_scene_load(std::string_view url, int iterations);
  Result<double> bench_frames(int frames);
  Result<double> bench_application(std::string_view name, int iterations);
  // The running scene's per-frame cost breakdown over `frames` frames (frame_breakdown.h): the
  // CPU parts of a frame, the frame itself (as issued, and with the GPU finished), and on the GPU
  // each camera's pass and each of the application's measured draws, by leaving it out of frames
  // paired with whole ones, and each camera's pass by GPU timer queries where the device has them
  // (one more frame per round). The scene runs frames of 1/60 s meanwhile.
  Result<std::vector<render::BreakdownRow>> frame_breakdown(int frames);

  bool booted() const { return device_ != nullptr; }
  const loader::ProjectSettings& settings() const { return settings_; }
  const loader::EffectSettings& effect_settings() const { return effect_settings_; }
  const engine::ClassRegistry& classes() const { return classes_; }
  // The built-in layers and the project's custom ones.
  const engine::LayerTable& layers() const { return layers_; }
  render::Device& device() { return *device_; }
  render::RenderPipeline& pipeline() { return *pipeline_; }
  loader::AssetLibrary& assets() { return *assets_; }
  const loader::AssetLibrary& assets() const { return *assets_; }
  engine::Director& director() { return director_; }
  engine::Scene* scene() const { return director_.scene(); }
  std::uint64_t frames() const { return director_.frame_count(); }

 private:
  Result<double> time_steps(int iterations, const SceneBenchmark::Step& step) const;
  // The loader's notices so far, to the console as errors.
  void report_notices();
  void clear_window();

  PlatformServices platform_;
  Application application_;
  engine::ConsoleOutput previous_console_;
  loader::ProjectSettings settings_;
  loader::EffectSettings effect_settings_;
  bool effect_settings_read_ = false;
  engine::ClassRegistry classes_;
  engine::LayerTable layers_;
  loader::BundleClassCatalogue bundle_classes_;
  std::unique_ptr<render::Device> device_;
  std::unique_ptr<render::RenderPipeline> pipeline_;
  std::unique_ptr<engine::View> view_;
  std::unique_ptr<loader::AssetLibrary> assets_;
  std::unique_ptr<engine::SceneRenderer> scene_renderer_;
  engine::PointerDispatcher pointers_;
  engine::Director director_;  // after everything its scene's components use: destroyed first
};

}  // namespace orvanta::boot
