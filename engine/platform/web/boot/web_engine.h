// WebEngine: the engine as the page runs it. It holds everything that lives for the page's
// lifetime (settings, class registry, layers, the WebGL device and render pipeline, the view,
// the director, the asset library, the splash screen, pointer input) and walks the start-up:
//
//   boot(settings)          parse the settings, create the WebGL context (2, else 1) on
//                           GameCanvas without anti-aliasing, the device and the pipeline,
//                           register the custom layers and the engine's own classes
//   read_effect_settings    src/effect.bin
//   bundles                 add_bundle / add_pack / add_image / add_font / add_text /
//                           finish_bundle per bundle (the JavaScript side fetches and decodes);
//                           finishing "internal" checks engine.builtinAssets and effect.bin
//   make_classes_known      a bundle script's class list (bundle_classes.h)
//   prepare                 the splash logo, decoded by the page; compiles the built-in
//                           material and sets up the scene renderer with it
//   start(launch scene)     from then on frame() draws the splash screen for its total time,
//                           then reads the launch scene and runs it through the director
//
// Every step returns its failure as an error value; the page writes it to the console. The
// JavaScript side (js/engine_glue.js) calls these through the exported C functions of
// exports.cpp. Single-threaded, one instance per page.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/director.h"
#include "engine/core/layers.h"
#include "engine/loader/asset_library.h"
#include "engine/loader/bundle_classes.h"
#include "engine/loader/effect_settings.h"
#include "common/result.h"
#include "engine/loader/settings.h"
#include "engine/platform/web/boot/splash.h"
#include "engine/platform/web/boot/text_rasterizer_web.h"
#include "engine/platform/web/gl_context.h"
#include "engine/render/device.h"
#include "engine/render/render_pipeline.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/view.h"

namespace orvanta::boot {

// What frame() did; the page's frame loop acts on it.
enum class FramePhase : int {
  Splash = 0,        // drew the splash screen
  SceneStarted = 1,  // the launch scene was read and ran its first frame
  Running = 2,       // ran a frame of the scene
  Failed = -1,       // the launch scene could not start; the error is kept, the loop should stop
};

class WebEngine {
 public:
  WebEngine();
  ~WebEngine();

  Status boot(std::string_view settings_json, int canvas_width, int canvas_height);
  Status read_effect_settings(std::span<const std::uint8_t> bytes);
  Result<const loader::BundleConfig*> add_bundle(std::string_view name, std::string_view config_json);
  Status add_pack(std::string_view bundle, std::string_view pack_json);
  Status add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                   std::span<const std::uint8_t> rgba);
  Status add_font(std::string_view bundle, std::string_view uuid, std::string family);
  Status add_text(std::string_view bundle, std::string_view uuid, std::string text);
  Status finish_bundle(std::string_view bundle);
  Status make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids);
  Status prepare(int logo_width, int logo_height, std::span<const std::uint8_t> rgba);
  Status start(std::string_view launch_scene);

  FramePhase frame(double now_ms);

  // Benchmark hooks (make bench): milliseconds per load of the launch scene (loaded and dropped,
  // the running scene untouched), per frame of the running scene with the GPU finished, per
  // lighting update of the running scene (its LightingSystem's update_receivers, nothing drawn),
  // and per whole lighting frame (its prepare_render: shadow meshes built and uploaded while the
  // scene has shadows on, receivers filled; nothing drawn).
  Result<double> bench_scene_load(int iterations);
  Result<double> bench_frames(int frames);
  Result<double> bench_lighting(int iterations);
  Result<double> bench_lighting_frame(int iterations);
  const std::string& last_error() const { return last_error_; }

  // The canvas's drawing buffer changed size (pixels).
  void resize(int width, int height);
  // phase 0 down, 1 move, 2 up; position in drawing-buffer pixels, origin top-left.
  bool pointer(int phase, int pointer_id, float x, float y);

  const engine::Scene* scene() const { return director_.scene(); }
  std::uint64_t frames() const { return director_.frame_count(); }
  engine::TextRasterizer& text() { return *text_; }
  const engine::ClassRegistry& classes() const { return classes_; }
  // The built-in layers and the project's custom ones ("ORVANTA-SHADOW" on bit 0).
  const engine::LayerTable& layers() const { return layers_; }

 private:
  void clear_window();

  enum class Stage { Created, Booted, Started, Splash, Running, Failed };
  Stage stage_ = Stage::Created;
  loader::ProjectSettings settings_;
  loader::EffectSettings effect_settings_;
  bool effect_settings_read_ = false;
  engine::ClassRegistry classes_;
  engine::LayerTable layers_;
  loader::BundleClassCatalogue bundle_classes_;
  platform::WebGlContext gl_;
  std::unique_ptr<render::Device> device_;
  std::unique_ptr<render::RenderPipeline> pipeline_;
  std::unique_ptr<engine::View> view_;
  std::unique_ptr<loader::AssetLibrary> assets_;
  std::unique_ptr<SplashScreen> splash_;
  std::unique_ptr<platform::WebTextRasterizer> text_;
  std::unique_ptr<engine::SceneRenderer> scene_renderer_;
  engine::PointerDispatcher pointers_;
  engine::Director director_;  // after everything its scene's components use: destroyed first
  std::string launch_scene_;
  double splash_start_ms_ = -1;
  double last_frame_ms_ = -1;
  std::string last_error_;
};

}  // namespace orvanta::boot
