// WebEngine: the engine as the page runs it — the web platform's side of the start-up. It makes
// the WebGL context on GameCanvas (2, else 1; no anti-aliasing), the browser's text rasteriser,
// the console and the clock, hands them to the engine host (engine/boot/engine_host.h, which owns
// every engine member and walks the shared start-up), and adds what only the page has: the
// splash screen and the frame loop's phases.
//
//   boot(settings)          context, then EngineHost::boot
//   read_effect_settings,   passed to the host as they come (the JavaScript side fetches and
//   bundles, classes        decodes every file)
//   prepare(logo)           the splash logo, decoded by the page; then the host's scene renderer
//   set_scene_text(text)    a saved scene to run in place of the launch scene (before start)
//   start(launch scene)     from then on frame() draws the splash screen for its total time,
//                           then reads the saved scene, if one was given and it reads, else the
//                           launch scene, and runs it through the director
//   log_frame_rate(on)      once a second of the running scene, the frame-rate line
//                           (common/frame_rate_line.h) to the page's console and to the shell
//
// Every step returns its failure as an error value; the page writes it to the console and shows
// it on the page. Console errors of the engine (engine/core/console.h: what the bundles do
// without, what a frame could not draw) take the same two ways, through js/library_orvanta.js. The
// JavaScript side (js/engine_glue.js) calls these through the exported C functions of
// exports.cpp. Single-threaded, one instance per page. What it does not do: know the
// application, which the program linking the web boot supplies (web_application.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/boot/application.h"
#include "engine/boot/engine_host.h"
#include "engine/core/frame_rate_log.h"
#include "engine/platform/web/boot/splash.h"
#include "engine/platform/web/boot/text_rasterizer_web.h"
#include "engine/platform/web/gl_context.h"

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
  explicit WebEngine(Application application);
  ~WebEngine();

  Status boot(std::string_view settings_json, int canvas_width, int canvas_height);
  Status read_effect_settings(std::span<const std::uint8_t> bytes);
  Result<const loader::BundleConfig*> add_bundle(std::string_view name, std::string_view config_json);
  Status add_pack(std::string_view bundle, std::string_view pack_json);
  Status add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                   std::span<const std::uint8_t> rgba);
  Status add_font(std::string_view bundle, std::string_view uuid, std::string family);
  Status add_text(std::string_view bundle, std::string_view uuid, std::string text);
  Status add_native_failure(std::string_view bundle, std::string_view uuid, std::string_view reason);
  Status finish_bundle(std::string_view bundle);
  Status make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids);
  Status prepare(int logo_width, int logo_height, std::span<const std::uint8_t> rgba);
  // `source` names the text in errors: "saved scene (this browser): scene: line 2, ...".
  void set_scene_text(std::string text, std::string source);
  Status start(std::string_view launch_scene);

  FramePhase frame(double now_ms);
  // Turns the frame-rate log on or off (js/library_orvanta.js writes each line).
  void log_frame_rate(bool on);

  // Benchmark hooks (make bench), milliseconds per iteration over the running scene: a load of
  // the launch scene, a frame with the GPU finished, and the application's named measurements.
  Result<double> bench_scene_load(int iterations);
  Result<double> bench_frames(int frames);
  Result<double> bench_application(std::string_view name, int iterations);
  // The running scene's per-frame cost breakdown as JSON (EngineHost::frame_breakdown).
  Result<std::string> frame_breakdown(int frames);
  // Where the frame that started the scene went, as JSON: {"sceneLoadMs", "sceneRunMs",
  // "firstFrameMs", "programsBuilt", "parts": {CPU part name: ms}}; "{}" before it ran.
  std::string start_breakdown() const;
  // The platform's later word on a saved scene (EngineHost::scene_kept).
  void scene_kept(const std::string& outcome);
  const std::string& last_error() const { return last_error_; }

  // The canvas's drawing buffer changed size (pixels).
  void resize(int width, int height);
  // phase 0 down, 1 move, 2 up; position in drawing-buffer pixels, origin top-left.
  bool pointer(int phase, int pointer_id, float x, float y);
  bool key_down(const char* key);

  const engine::Scene* scene() const { return host_ ? host_->scene() : nullptr; }
  std::uint64_t frames() const { return host_ ? host_->frames() : 0; }

 private:
  Status need_host() const;

  enum class Stage { Created, Booted, Started, Splash, Running, Failed };
  Stage stage_ = Stage::Created;
  Application application_;
  platform::WebGlContext gl_;
  std::unique_ptr<platform::WebTextRasterizer> text_;
  std::unique_ptr<EngineHost> host_;
  std::unique_ptr<SplashScreen> splash_;
  std::string launch_scene_;
  struct SceneText {
    std::string text, source;
  };
  std::optional<SceneText> scene_text_;
  double splash_start_ms_ = -1;
  double last_frame_ms_ = -1;
  std::optional<engine::FrameRateLog> frame_rate_log_;
  std::string start_breakdown_ = "{}";
  std::string last_error_;
};

}  // namespace orvanta::boot
