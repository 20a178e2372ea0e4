/*
 * Takes the page's engine from start-up to the running scene as a sequence of stages. boot()
 * creates the GL context and the host, the loading calls pass bundle data on to the host,
 * prepare() readies the renderer and the splash, and start() checks the launch scene. From then on
 * frame() drives everything: it shows the splash, loads and starts the scene once the splash time
 * is over, and then ticks the host. Benchmarks and input work only while the scene is running.
 * Start-up calls return their errors, whereas frame() keeps its error text in last_error_.
 */
#include "engine/platform/web/boot/web_engine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/frame_rate_line.h"
#include "engine/core/console.h"
#include "engine/render/frame_profile.h"

namespace orvanta::boot {
namespace {

// Longest step the director is given: after the tab was hidden, the scene resumes instead of
// jumping ahead by the whole pause.
constexpr double kMaxFrameSeconds = 0.25;

extern "C" void orvanta_js_report(const char* text);
extern "C" void orvanta_js_frame_rate(const char* line, double fps, double frame_ms);
// Keeps a saved scene (js/library_orvanta.js); answers a malloc'ed line, freed here.
extern "C" char* orvanta_js_keep_scene(const char* text);

std::string keep_scene_in_page(const std::string& text) {
  char* answer = orvanta_js_keep_scene(text.c_str());
  // A null answer still yields a line of text, so the caller has an outcome to show either way.
  if (!answer) return "not saved: the page could not keep the scene";
  std::string line(answer);
  std::free(answer);
  return line;
}

// The browser's console: warnings as warnings; errors through the page's report
// (js/library_orvanta.js), which writes them to the console and shows them on the page.
void browser_console(engine::ConsoleLevel level, std::string_view line) {
  // The view need not end in a zero byte, which both C calls below rely on. The text is passed
  // through "%s" so that a percent sign in it is not read as a format.
  const std::string text(line);
  if (level == engine::ConsoleLevel::Error)
    orvanta_js_report(text.c_str());
  else
    emscripten_log(EM_LOG_WARN | EM_LOG_CONSOLE, "%s", text.c_str());
}

}  // namespace

WebEngine::WebEngine(Application application) : application_(std::move(application)) {}

// The order matters: the splash holds a plain pointer to the host's Device and destroys its logo
// texture through it. The host in turn holds a plain pointer to text_, which is a member and so
// outlives this body.
WebEngine::~WebEngine() {
  splash_.reset();
  host_.reset();
}

// Guards the loading calls that need nothing more than a host to forward to; calls tied to a
// certain point of start-up test stage_ instead.
Status WebEngine::need_host() const {
  if (!host_) return Error{"engine: used before it started"};
  return {};
}

Status WebEngine::boot(std::string_view settings_json, int canvas_width, int canvas_height) {
  if (stage_ != Stage::Created) return Error{"engine: started twice"};
  // The context comes first because the host is given its capabilities.
  auto gl = platform::create_web_gl_context("#GameCanvas");
  if (!gl) return Error{"engine: " + gl.message()};
  gl_ = std::move(*gl);
  text_ = std::make_unique<platform::WebTextRasterizer>();
  PlatformServices platform;
  platform.caps = gl_.caps;
  platform.text = text_.get();
  platform.now_ms = [] { return emscripten_get_now(); };
  platform.console = browser_console;
  platform.keep_scene = keep_scene_in_page;
  host_ = std::make_unique<EngineHost>(std::move(platform), std::move(application_));
  splash_ = std::make_unique<SplashScreen>();
  if (Status s = host_->boot(settings_json, canvas_width, canvas_height); !s) return s;
  stage_ = Stage::Booted;
  return {};
}

Status WebEngine::read_effect_settings(std::span<const std::uint8_t> bytes) {
  if (Status s = need_host(); !s) return s;
  return host_->read_effect_settings(bytes);
}

Result<const loader::BundleConfig*> WebEngine::add_bundle(std::string_view name, std::string_view config_json) {
  // Stricter than need_host(): once start() has succeeded, no further bundle is accepted.
  if (stage_ != Stage::Booted) return Error{"bundle " + std::string(name) + ": loaded before the engine started"};
  return host_->add_bundle(name, config_json);
}

Status WebEngine::add_pack(std::string_view bundle, std::string_view pack_json) {
  if (Status s = need_host(); !s) return s;
  return host_->add_pack(bundle, pack_json);
}

Status WebEngine::add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                            std::span<const std::uint8_t> rgba) {
  if (Status s = need_host(); !s) return s;
  // The pixels are copied because the caller keeps, and may free, its own buffer.
  return host_->add_image(bundle, uuid, width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end()));
}

Status WebEngine::add_font(std::string_view bundle, std::string_view uuid, std::string family) {
  if (Status s = need_host(); !s) return s;
  return host_->add_font(bundle, uuid, std::move(family));
}

Status WebEngine::add_text(std::string_view bundle, std::string_view uuid, std::string text) {
  if (Status s = need_host(); !s) return s;
  return host_->add_text(bundle, uuid, std::move(text));
}

Status WebEngine::add_native_failure(std::string_view bundle, std::string_view uuid, std::string_view reason) {
  if (Status s = need_host(); !s) return s;
  return host_->add_native_failure(bundle, uuid, reason);
}

Status WebEngine::finish_bundle(std::string_view bundle) {
  if (Status s = need_host(); !s) return s;
  return host_->finish_bundle(bundle);
}

Status WebEngine::make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids) {
  if (stage_ == Stage::Created) return Error{"bundle " + std::string(bundle) + ": classes before the engine started"};
  return host_->make_classes_known(bundle, class_ids);
}

Status WebEngine::prepare(int logo_width, int logo_height, std::span<const std::uint8_t> rgba) {
  // The splash effect is looked up among the assets of bundle "internal", so that bundle has to be
  // finished before this call.
  if (!host_ || !host_->assets().ready("internal")) return Error{"splash screen: bundle internal is not loaded"};
  const auto* splash_entry = host_->effect_settings().find(loader::effect_roles::kSplashEffect);
  auto splash = splash_entry ? host_->assets().find_as<loader::EffectAsset>(splash_entry->uuid) : nullptr;
  if (!splash) return Error{"splash screen: effect.bin names no splash effect"};
  if (!splash->effect()) return Error{"splash screen: " + splash->error()};
  // Negative sizes are tested first, since the casts would turn them into huge values. A 200 × 100
  // logo needs exactly 80,000 bytes, and 0 × 0 needs an empty span.
  if (logo_width < 0 || logo_height < 0 ||
      rgba.size() != static_cast<std::size_t>(logo_width) * static_cast<std::size_t>(logo_height) * 4)
    return Error{"splash screen: the logo's pixels do not match its size"};
  if (Status s = host_->prepare_renderer(); !s) return s;
  return splash_->prepare(host_->device(), splash->effect(), host_->settings().splash, logo_width, logo_height, rgba);
}

// The stage changes only after all the checks have passed, so a refused start leaves the engine in
// Booted and can be tried again, for example with another scene name.
Status WebEngine::start(std::string_view launch_scene) {
  if (stage_ != Stage::Booted) return Error{"engine: run before start-up finished"};
  if (!splash_->prepared()) return Error{"engine: run before the engine was prepared"};
  if (Status s = host_->check_scene(launch_scene); !s) return s;
  launch_scene_ = std::string(launch_scene);
  stage_ = Stage::Started;
  return {};
}

// Accepted at any stage, but read only when the splash ends. A later call before then replaces the
// earlier text.
void WebEngine::set_scene_text(std::string text, std::string source) {
  scene_text_ = SceneText{std::move(text), std::move(source)};
}

FramePhase WebEngine::frame(double now_ms) {
  switch (stage_) {
    case Stage::Started:
      // Splash time counts from the first frame, not from start(), so a delay between the two does
      // not shorten it. The fall-through lets this same call draw the splash.
      splash_start_ms_ = now_ms;
      stage_ = Stage::Splash;
      [[fallthrough]];
    case Stage::Splash: {
      render::Device& device = host_->device();
      // With a total of 2000 ms and a first frame at 5000, the splash is drawn while now_ms is
      // below 7000. A total of 0 goes straight to loading the scene.
      if (now_ms - splash_start_ms_ < host_->settings().splash.total_time_ms) {
        const auto [w, h] = device.target_size({});
        if (Status s = splash_->draw(host_->pipeline(), w, h); !s) {
          last_error_ = s.message();
          stage_ = Stage::Failed;
          return FramePhase::Failed;
        }
        return FramePhase::Splash;
      }
      // draw() refuses after this, so both ways out below leave Stage::Splash: to Failed or to
      // Running.
      splash_->release();
      // The start is measured: reading the scene, starting it and its first frame, with the
      // CPU parts of the frame profile (program builds and text among them).
      render::FrameProfile profile([] { return emscripten_get_now(); });
      // The profile is a local variable, so it is deactivated on both ways out before it goes out
      // of scope.
      render::FrameProfile::activate(&profile);
      profile.begin_frame();
      const std::uint64_t programs_before = device.programs_built();
      const double load_start_ms = emscripten_get_now();
      // Starts out as a failure, so that the launch scene is loaded below both when no saved scene
      // was given and when the saved one was refused.
      Result<std::unique_ptr<engine::Scene>> scene = Error{""};
      if (scene_text_) {
        // A saved scene in place of the built-in one; a damaged one is named and refused.
        scene = host_->load_scene_text(scene_text_->text, scene_text_->source);
        if (!scene) engine::console_error(scene.message() + "; the built-in scene is shown");
        scene_text_.reset();
      }
      if (!scene) scene = host_->load_scene(launch_scene_);
      if (!scene) {
        render::FrameProfile::activate(nullptr);
        last_error_ = scene.message();
        stage_ = Stage::Failed;
        // Nothing stays on screen: the empty, transparent canvas over the page.
        const auto [w, h] = device.target_size({});
        device.bind_target({}, {0, 0, w, h});
        device.clear({render::kClearColorBit, {0, 0, 0, 0}}, {0, 0, w, h});
        return FramePhase::Failed;
      }
      const double run_start_ms = emscripten_get_now();
      host_->run(std::move(*scene));
      // Later steps are measured from this frame's timestamp. The first tick is given 0 seconds,
      // so the scene's first frame shows it before any time has passed.
      last_frame_ms_ = now_ms;
      stage_ = Stage::Running;
      const double frame_start_ms = emscripten_get_now();
      // A frame whose drawing failed has told the console already; the scene goes on.
      (void)host_->tick(0);
      const double frame_end_ms = emscripten_get_now();
      render::FrameProfile::activate(nullptr);
      std::string parts;
      for (std::size_t p = 0; p < render::kCpuParts; ++p) {
        const auto part = static_cast<render::CpuPart>(p);
        parts += std::string(p ? "," : "") + "\"" + render::cpu_part_name(part) + "\":" + std::to_string(profile.ms(part));
      }
      // sceneLoadMs spans both attempts when a saved scene was refused and the launch scene loaded
      // after it. programsBuilt is the growth of the device's counter since just before loading.
      start_breakdown_ = "{\"sceneLoadMs\":" + std::to_string(run_start_ms - load_start_ms) +
                         ",\"sceneRunMs\":" + std::to_string(frame_start_ms - run_start_ms) +
                         ",\"firstFrameMs\":" + std::to_string(frame_end_ms - frame_start_ms) +
                         ",\"programsBuilt\":" + std::to_string(device.programs_built() - programs_before) +
                         ",\"parts\":{" + parts + "}}";
      return FramePhase::SceneStarted;
    }
    case Stage::Running: {
      // A timestamp that goes backwards gives 0. A 20 ms gap gives 0.02, while a 5 s pause gives
      // 0.25, and the rest is dropped because last_frame_ms_ moves on to now_ms.
      const double dt = std::clamp((now_ms - last_frame_ms_) / 1000.0, 0.0, kMaxFrameSeconds);
      last_frame_ms_ = now_ms;
      const double work_start_ms = emscripten_get_now();
      (void)host_->tick(static_cast<float>(dt));
      if (frame_rate_log_) {
        // The work is the frame's time in the engine: scripts, lighting and the draw calls as
        // issued; the browser finishes the drawing after it.
        if (auto report = frame_rate_log_->add(now_ms, emscripten_get_now() - work_start_ms)) {
          orvanta_js_frame_rate(frame_rate_line(report->fps, report->frame_ms).c_str(), report->fps, report->frame_ms);
        }
      }
      return FramePhase::Running;
    }
    // last_error_ is left alone, so the first cause stays readable however many frames follow.
    case Stage::Failed:
      return FramePhase::Failed;
    // Reached in Created and Booted. The stage is not changed, so a frame that comes too early
    // does not prevent a later start().
    default:
      last_error_ = "engine: a frame before run";
      return FramePhase::Failed;
  }
}

std::string WebEngine::start_breakdown() const { return start_breakdown_; }

void WebEngine::scene_kept(const std::string& outcome) {
  if (host_) host_->scene_kept(outcome);
}

Result<double> WebEngine::bench_scene_load(int iterations) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  // Loads the launch scene by name, even when the running scene came from a saved text.
  return host_->bench_scene_load(launch_scene_, iterations);
}

Result<double> WebEngine::bench_frames(int frames) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  return host_->bench_frames(frames);
}

Result<std::string> WebEngine::frame_breakdown(int frames) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  auto rows = host_->frame_breakdown(frames);
  if (!rows) return rows.error();
  return render::breakdown_json(*rows);
}

Result<double> WebEngine::bench_application(std::string_view name, int iterations) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  return host_->bench_application(name, iterations);
}

void WebEngine::log_frame_rate(bool on) {
  if (!on) frame_rate_log_.reset();
  else if (!frame_rate_log_) frame_rate_log_.emplace();
}

void WebEngine::resize(int width, int height) {
  // Sizes that arrive before the host has booted are dropped, not remembered; boot() is given the
  // canvas size itself.
  if (host_ && host_->booted()) host_->resize(width, height);
}

bool WebEngine::key_down(const char* key) {
  // Keys during the splash or after a failure are reported as not used.
  if (stage_ != Stage::Running || !key) return false;
  return host_->key_down(key);
}

bool WebEngine::pointer(int phase, int pointer_id, float x, float y) {
  if (stage_ != Stage::Running) return false;
  return host_->pointer(phase, pointer_id, {x, y});
}

}  // namespace orvanta::boot
