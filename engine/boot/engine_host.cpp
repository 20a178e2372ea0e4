/*
 * Starts the engine, feeds it bundles, runs one scene at a time through the director and passes
 * window, pointer and key events on to it. Calls have an order: boot() makes the device, asset
 * library and view; bundles then arrive through the add calls and finish_bundle();
 * prepare_renderer() needs bundle internal finished, and tick() reports an error until it has
 * succeeded. The class registry filled by boot() and make_classes_known() is the one that scenes
 * are later read and written with. The benchmarks at the end use the same director and library, so
 * the frames they measure also move the running scene on.
 */
#include "engine/boot/engine_host.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/console.h"
#include "engine/core/scene_format.h"
#include "engine/loader/builtin_check.h"
#include "engine/render/frame_profile.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/renderer_classes.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_layout.h"

namespace orvanta::boot {
namespace {

// The scene's enabled cameras as pointer input sees them, in drawing order (ascending priority).
void collect_input_cameras(const engine::Node& node, std::vector<std::pair<int, engine::OrthoCamera>>& out) {
  // An inactive node ends the walk here, so cameras anywhere below it are left out too.
  if (!node.active_in_hierarchy()) return;
  for (const auto* camera : node.get_components<engine::Camera>())
    if (camera->enabled_in_hierarchy()) out.emplace_back(camera->priority(), camera->input_camera());
  // Children come after their parent's own cameras, which gives the list tree order; the caller's
  // stable sort relies on it for cameras of equal priority.
  for (const engine::Node* child : node.children()) collect_input_cameras(*child, out);
}

// The names of the scene's enabled cameras in drawing order (ascending priority, ties in tree
// order), as the render pipeline draws them.
void collect_camera_names(const engine::Node& node, std::vector<std::pair<int, std::string>>& out) {
  // The same filter and walk as collect_input_cameras, so both lists hold the same cameras in the
  // same order.
  if (!node.active_in_hierarchy()) return;
  for (const auto* camera : node.get_components<engine::Camera>())
    if (camera->enabled_in_hierarchy())
      out.emplace_back(camera->priority(), node.name() + " (priority " + std::to_string(camera->priority()) + ")");
  for (const engine::Node* child : node.children()) collect_camera_names(*child, out);
}

}  // namespace

// Redirects the engine's console output to the platform for the host's lifetime, when the platform
// gives a console; what was set before is kept for the destructor to put back.
EngineHost::EngineHost(PlatformServices platform, Application application)
    : platform_(std::move(platform)), application_(std::move(application)) {
  if (platform_.console) previous_console_ = engine::set_console_output(platform_.console);
}

// Tears down in reverse order of dependence: the scene ends while everything it may use still
// exists, then the renderer goes before the assets whose material it was given, and the device
// goes last because the pipeline, the library and the renderer were all created on it. The console
// is restored at the very end, so that messages from the teardown still reach the platform.
EngineHost::~EngineHost() {
  director_.end_scene();
  scene_renderer_.reset();
  assets_.reset();
  pipeline_.reset();
  view_.reset();
  device_.reset();
  if (platform_.console) engine::set_console_output(std::move(previous_console_));
}

// Runs once: a non-null device_ marks the engine as started. Settings are read and checked before
// the device is made, so a refusal there leaves device_ null and boot() may be called again; after
// a later failure, another call answers "started twice".
Status EngineHost::boot(std::string_view settings_json, int window_width, int window_height) {
  if (device_) return Error{"engine: started twice"};
  auto settings = loader::parse_settings(settings_json);
  if (!settings) return settings.error();
  settings_ = std::move(*settings);
  if (settings_.webgl_antialias)
    return Error{"settings: engine.macros.ENABLE_WEBGL_ANTIALIAS true is not supported: the lighting reads exact "
                 "texels, so the drawing surface is single-sampled"};

  auto device = render::Device::create(platform_.caps);
  if (!device) return Error{"engine: " + device.message()};
  device_ = std::move(*device);
  device_->set_window_size(window_width, window_height);
  pipeline_ = std::make_unique<render::RenderPipeline>(*device_);
  // From here on assets_ is non-null, which the bundle calls below test to tell whether the engine
  // has started. It also implies a device, so code that has checked assets_ may use device_.
  assets_ = std::make_unique<loader::AssetLibrary>(device_.get());

  for (const loader::CustomLayer& layer : settings_.custom_layers)
    if (Status s = layers_.add_custom(layer.name, layer.bit); !s)
      return Error{"settings: engine.customLayers: " + s.message()};

  // The engine's own classes go in first, then the application's. Bundle classes are only entered
  // in the catalogue below; they join classes_ when make_classes_known() names them.
  engine::register_ui_classes(classes_);
  engine::register_renderer_classes(classes_);
  if (application_.register_classes) application_.register_classes(classes_);
  // The function captures this host, so the application must not call it once the host is gone. It
  // is handed over only when the platform can keep scenes, so an application never given it knows
  // that saving is not on offer.
  if (platform_.keep_scene && application_.use_scene_keeper)
    application_.use_scene_keeper([this] { return keep_running_scene(); });
  if (application_.add_bundle_classes) application_.add_bundle_classes(bundle_classes_);

  view_ = std::make_unique<engine::View>(settings_.design, glm::vec2(window_width, window_height));
  engine::install_ui_layout(director_, *view_);
  return {};
}

// Has to succeed before finish_bundle("internal"), which checks the bundle against these settings,
// and before prepare_renderer(), which looks up the sprite material in them. A failed parse leaves
// the former settings and the flag as they were.
Status EngineHost::read_effect_settings(std::span<const std::uint8_t> bytes) {
  auto parsed = loader::parse_effect_settings(bytes);
  if (!parsed) return parsed.error();
  effect_settings_ = std::move(*parsed);
  effect_settings_read_ = true;
  return {};
}

Result<const loader::BundleConfig*> EngineHost::add_bundle(std::string_view name, std::string_view config_json) {
  if (!assets_) return Error{"bundle " + std::string(name) + ": loaded before the engine started"};
  return assets_->add_bundle(name, config_json);
}

// The status is held back until the notices are printed, so notices gathered by a pack that fails
// are reported as well.
Status EngineHost::add_pack(std::string_view bundle, std::string_view pack_json) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  Status s = assets_->add_pack(bundle, pack_json);
  report_notices();
  return s;
}

Status EngineHost::add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                             std::vector<std::uint8_t> rgba) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  return assets_->add_image(bundle, uuid, width, height, std::move(rgba));
}

Status EngineHost::add_font(std::string_view bundle, std::string_view uuid, std::string family) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  return assets_->add_font(bundle, uuid, std::move(family));
}

Status EngineHost::add_text(std::string_view bundle, std::string_view uuid, std::string text) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  return assets_->add_text(bundle, uuid, std::move(text));
}

Status EngineHost::add_native_failure(std::string_view bundle, std::string_view uuid, std::string_view reason) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  Status s = assets_->add_native_failure(bundle, uuid, reason);
  report_notices();
  return s;
}

// Every bundle goes through the library's own finish; only "internal" is then checked against the
// settings and effect settings, since the renderer is built from it. Notices are printed before a
// failure returns, so they are not lost with it.
Status EngineHost::finish_bundle(std::string_view bundle) {
  if (!assets_) return Error{"bundle " + std::string(bundle) + ": loaded before the engine started"};
  Status finished = assets_->finish_bundle(bundle);
  report_notices();
  if (!finished) return finished;
  if (bundle != "internal") return {};
  if (!effect_settings_read_) return Error{"effect.bin: not read before bundle internal"};
  return loader::check_builtin_bundle(*assets_, settings_, effect_settings_);
}

// Adds the named classes to classes_, the registry that load_scene() reads with, so it has to come
// before any scene that uses them is loaded.
Status EngineHost::make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids) {
  if (!device_) return Error{"bundle " + std::string(bundle) + ": classes before the engine started"};
  return bundle_classes_.make_known(bundle, class_ids, classes_);
}

// Runs once, after bundle internal is ready. It finds the sprite material, proves that its program
// builds, creates the renderer and only then adds frame steps, so a failure on the way leaves the
// director without any of them.
Status EngineHost::prepare_renderer() {
  if (!assets_ || !assets_->ready("internal")) return Error{"scene renderer: bundle internal is not loaded"};
  if (scene_renderer_) return Error{"scene renderer: prepared twice"};
  // A missing entry and an entry whose asset is not found both end as a null material, and so in
  // the same error.
  const auto* material_entry = effect_settings_.find(loader::effect_roles::kSpriteMaterial);
  auto material = material_entry ? assets_->find_as<loader::MaterialAsset>(material_entry->uuid) : nullptr;
  if (!material) return Error{"effect.bin: names no sprite material that bundle internal holds"};
  {
    // A throwaway instance, gone at the closing brace: it makes a material whose program cannot be
    // built fail start-up under its own name, not later in the middle of a frame.
    render::MaterialInstance instance(material->material());
    if (auto program = instance.prepare(*device_, 0); !program)
      return Error{"built-in material " + material->name() + ": " + program.message()};
  }

  auto renderer = engine::SceneRenderer::create(*device_, platform_.text, &material->material());
  if (!renderer) return Error{"scene renderer: " + renderer.message()};
  scene_renderer_ = std::move(*renderer);
  // A renderer or camera that cannot draw leaves a hole in the picture: a person must hear of it.
  scene_renderer_->set_error_sink([](const Error& e) { engine::console_error(e.message); });
  // Added ahead of the renderer's own steps: a clear that ran after the cameras had drawn would
  // wipe the picture.
  director_.add_step(engine::FrameStage::Render, [this](engine::Director&, float) { clear_window(); });
  scene_renderer_->install(director_, view_.get());
  if (application_.install_frame_steps) application_.install_frame_steps(director_);
  return {};
}

// Keeps two failures apart: an empty url is a gap in the settings, while an unknown one means that
// no bundle loaded so far registers it.
Status EngineHost::check_scene(std::string_view url) const {
  if (url.empty()) return Error{"settings: launch.launchScene is empty: there is no scene to run"};
  if (!assets_ || !assets_->has_scene(url))
    return Error{"scene \"" + std::string(url) + "\": no loaded bundle registers it"};
  return {};
}

// check_scene() has already made sure that assets_ exists, and with it device_, so both are used
// below without a test. The application adjusts only a scene that did load; an error passes
// through unchanged.
Result<std::unique_ptr<engine::Scene>> EngineHost::load_scene(std::string_view url) const {
  if (Status s = check_scene(url); !s) return s.error();
  auto scene = assets_->load_scene(url, classes_);
  if (scene && application_.prepare_scene) application_.prepare_scene(**scene, device_->caps());
  return scene;
}

// Reads a scene from text instead of from a bundle, with the same classes, assets and adjustment
// by the application. `source` serves only to prefix the errors, so that they say which text
// failed.
Result<std::unique_ptr<engine::Scene>> EngineHost::load_scene_text(std::string_view text,
                                                                    std::string_view source) const {
  if (!assets_) return Error{std::string(source) + ": no bundles are loaded to resolve its assets"};
  auto scene = engine::load_scene(text, classes_, assets_.get());
  if (!scene) return Error{std::string(source) + ": " + scene.message()};
  if (application_.prepare_scene) application_.prepare_scene(**scene, device_->caps());
  return scene;
}

Result<std::string> EngineHost::write_running_scene() const {
  engine::Scene* scene = director_.scene();
  if (!scene) return Error{"no scene is running"};
  if (application_.write_scene) return application_.write_scene(*scene, classes_);
  return engine::save_scene(*scene, classes_);
}

// Answers in words in every case: a failure becomes a "not saved: ..." sentence, and a success
// returns whatever the platform says became of the text.
std::string EngineHost::keep_running_scene() const {
  if (!platform_.keep_scene) return "not saved: this platform keeps no scenes";
  Result<std::string> text = write_running_scene();
  if (!text) return "not saved: " + text.message();
  return platform_.keep_scene(*text);
}

// The outcome is dropped when no scene is running or the application has no hook for it.
void EngineHost::scene_kept(const std::string& outcome) {
  if (engine::Scene* scene = director_.scene(); scene && application_.scene_kept) application_.scene_kept(*scene, outcome);
}

// Pointers are released with the change of scene, so that a press begun in the former scene does
// not carry on in the new one.
void EngineHost::run(std::unique_ptr<engine::Scene> scene) {
  director_.run_scene(std::move(scene));
  pointers_.release_all();
}

// The director's steps run even when no renderer was prepared; the error comes after them.
// Otherwise the answer is the renderer's status, not that of the other steps.
Status EngineHost::tick(float dt) {
  director_.tick(dt);
  if (!scene_renderer_) return Error{"engine: a frame before the scene renderer was prepared"};
  return scene_renderer_->last_status();
}

// A width or height of zero or less is ignored and the last usable size stays, so the view never
// gets an empty window to fit.
void EngineHost::resize(int width, int height) {
  if (!device_ || width <= 0 || height <= 0) return;
  device_->set_window_size(width, height);
  view_->resize(glm::vec2(width, height));
}

// Builds the input's view of the scene afresh for each event, so cameras that moved, or were
// switched on or off since the last one, count at once.
bool EngineHost::pointer(int phase, int pointer_id, glm::vec2 position) {
  engine::Scene* scene = director_.scene();
  if (!scene || !view_) return false;
  engine::PointerScene input;
  input.root = &scene->root();
  input.fit = view_->fit();
  std::vector<std::pair<int, engine::OrthoCamera>> cameras;
  collect_input_cameras(scene->root(), cameras);
  // Must be stable: cameras of equal priority keep their tree order. Priorities 1 (A), 0 (B), 1
  // (C) become B, A, C.
  std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& c : cameras) input.cameras.push_back(c.second);
  // Phase 0 is down and 1 is move; any other number counts as up.
  const auto p = phase == 0 ? engine::PointerPhase::Down : phase == 1 ? engine::PointerPhase::Move
                                                                       : engine::PointerPhase::Up;
  if (application_.pointer_seen) application_.pointer_seen(*scene, input, position);
  return pointers_.dispatch(input, p, pointer_id, position);
}

// Without a running scene or a hook the key counts as unused and the answer is false.
bool EngineHost::key_down(std::string_view key) {
  engine::Scene* scene = director_.scene();
  return scene && application_.key_down && application_.key_down(*scene, key);
}

// Returns the mean milliseconds per step, with the clock read only at both ends: 200 steps in 50
// ms give 0.25. A count below 1 is taken as 1, which also keeps the division valid, and the first
// failing step ends the run without a figure.
Result<double> EngineHost::time_steps(int iterations, const SceneBenchmark::Step& step) const {
  if (!platform_.now_ms) return Error{"engine: benchmarks need the platform's clock"};
  const int n = std::max(iterations, 1);
  const double t0 = platform_.now_ms();
  for (int i = 0; i < n; ++i)
    if (Status s = step(); !s) return s.error();
  return (platform_.now_ms() - t0) / n;
}

// Calls the library directly, so the application's prepare_scene is not part of the figure. Each
// scene is dropped at the end of its loop pass, after the clock was read.
Result<double> EngineHost::bench_scene_load(std::string_view url, int iterations) {
  if (!director_.scene()) return Error{"engine: benchmarks need the running scene"};
  if (!platform_.now_ms) return Error{"engine: benchmarks need the platform's clock"};
  // Only the load is timed; dropping the scene is not.
  double total = 0;
  const int n = std::max(iterations, 1);
  for (int i = 0; i < n; ++i) {
    const double t0 = platform_.now_ms();
    auto scene = assets_->load_scene(url, classes_);
    total += platform_.now_ms() - t0;
    if (!scene) return scene.error();
  }
  return total / n;
}

// These are real ticks of the running scene: 120 frames move it on by two seconds. The read-back
// falls inside the timed span, and its cost is shared out over all the frames.
Result<double> EngineHost::bench_frames(int frames) {
  if (!director_.scene()) return Error{"engine: benchmarks need the running scene"};
  if (!platform_.now_ms) return Error{"engine: benchmarks need the platform's clock"};
  const int n = std::max(frames, 1);
  const double t0 = platform_.now_ms();
  for (int i = 0; i < n; ++i) director_.tick(1.0f / 60);
  // A browser may defer GL work past finish(); reading a pixel back waits for all of it.
  if (auto pixel = device_->read_pixels({}, {0, 0, 1, 1}); !pixel) return pixel.error();
  return (platform_.now_ms() - t0) / n;
}

Result<double> EngineHost::bench_application(std::string_view name, int iterations) {
  engine::Scene* scene = director_.scene();
  if (!scene) return Error{"engine: benchmarks need the running scene"};
  const auto it = std::find_if(application_.benchmarks.begin(), application_.benchmarks.end(),
                               [&](const SceneBenchmark& b) { return b.name == name; });
  if (it == application_.benchmarks.end()) return Error{"engine: no benchmark \"" + std::string(name) + "\""};
  // prepare() runs once and outside the timing; only the step it returns is repeated.
  auto step = it->prepare(*scene, *device_);
  if (!step) return step.error();
  return time_steps(iterations, *step);
}

// Measures each part by running the frame with and without it. Every round ticks the whole frame,
// then one frame per part left out, then, with GPU timers, one with queries. With two cameras, one
// group of draws and timers, 10 rounds make 10 × 4 + 10 ticks, plus one to warm up: 51 in all,
// each moving the running scene on by 1/60 s.
Result<std::vector<render::BreakdownRow>> EngineHost::frame_breakdown(int frames) {
  engine::Scene* scene = director_.scene();
  if (!scene) return Error{"engine: benchmarks need the running scene"};
  if (!platform_.now_ms) return Error{"engine: benchmarks need the platform's clock"};
  const int n = std::max(frames, 1);

  // The variants of a frame: whole (switches off), then each pass left out.
  struct Variant {
    std::string name;
    render::PassSwitches switches;
    std::vector<double> finished_ms;
  };
  // The first variant is the whole frame, with no name and no switches set; the others are
  // compared with it, and the rows for them start at index 1.
  std::vector<Variant> variants(1);
  std::vector<std::pair<int, std::string>> cameras;
  collect_camera_names(scene->root(), cameras);
  // The place in this sorted list is what skip_camera and the timer queries use to name a camera,
  // so the order must stay that of the render pipeline, or costs would be put down to the wrong
  // camera.
  std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    Variant v{"camera pass: " + cameras[i].second, {}, {}};
    v.switches.skip_camera = static_cast<int>(i);
    variants.push_back(std::move(v));
  }
  for (const MeasuredDraws& draws : application_.measured_draws) {
    // The hook may be empty, or find no such effect in this scene; either way the group gets no
    // variant and no row.
    const render::Effect* effect = draws.effect ? draws.effect(*scene) : nullptr;
    if (!effect) continue;
    Variant v{draws.name, {}, {}};
    v.switches.skip_items_of = effect;
    variants.push_back(std::move(v));
  }

  // Where the context has GPU timer queries, one more frame with a query around each camera's
  // pass. Draws are not timed one by one: a query per draw serialises the GPU, and on a binning
  // rasteriser (llvmpipe) a draw's query spans the rasterising of everything binned before it,
  // so their sum means nothing; the pass-off rows measure the draws.
  struct Timed {
    std::string name;
    std::vector<double> ms;
  };
  std::vector<Timed> timed_passes;
  // Without timers timed_passes stays empty, which below skips both the extra frame and its rows.
  if (device_->gpu_timers())
    for (const auto& camera : cameras) timed_passes.push_back({"camera pass: " + camera.second, {}});

  render::FrameProfile profile(platform_.now_ms);
  std::array<std::vector<double>, render::kCpuParts> parts;
  std::vector<double> issued_ms;
  // Read-back of one pixel waits for all the frame's GL work, in a browser as natively.
  const auto finish = [this]() -> Status {
    if (auto pixel = device_->read_pixels({}, {0, 0, 1, 1}); !pixel) return pixel.error();
    return {};
  };
  // The active profile is a local of this function, so it has to be deactivated before any return.
  // That is why failures from here on break out of the loops with `status` set and do not return
  // on the spot.
  render::FrameProfile::activate(&profile);
  Status status;
  // A frame first, so that the first measured one does not pay for what a change of pass makes.
  director_.tick(1.0f / 60);
  status = finish();
  for (int f = 0; f < n && status; ++f) {
    // The variants take turns within a round instead of running in blocks, so entry f of each list
    // comes from the same round and a slow drift of the scene or machine touches them alike.
    for (Variant& v : variants) {
      profile.switches = v.switches;
      profile.begin_frame();
      const double t0 = platform_.now_ms();
      director_.tick(1.0f / 60);
      // Taken before the read-back, so t1 - t0 is the CPU's share alone. With t0 at 10, t1 at 13
      // and the read-back done at 18, the frame took 3 ms to issue and 8 ms to finish.
      const double t1 = platform_.now_ms();
      if (status = finish(); !status) break;
      v.finished_ms.push_back(platform_.now_ms() - t0);
      // The CPU rows describe the whole frame only; frames with a pass left out add nothing but
      // their finished time.
      if (&v != &variants.front()) continue;
      issued_ms.push_back(t1 - t0);
      for (std::size_t p = 0; p < render::kCpuParts; ++p)
        parts[p].push_back(profile.ms(static_cast<render::CpuPart>(p)));
    }
    // After a failure this leads back to the loop's condition, which then ends the measuring.
    if (!status || timed_passes.empty()) continue;
    profile.switches = {};
    profile.switches.time_cameras = true;
    profile.begin_frame();
    director_.tick(1.0f / 60);
    if (status = finish(); !status) break;
    std::vector<double> sums(timed_passes.size(), 0.0);
    bool whole = true;  // a frame with a disjoint counts not
    for (const render::GpuQuery& q : profile.gpu_queries) {
      // Taken for every query, even once one has come back empty, so that no result of a spoilt
      // frame is left uncollected.
      const std::optional<double> ms = device_->take_gpu_timer(q.query);
      whole = whole && ms.has_value();
      // Several queries of one camera add up to its pass; a query with an index outside the list
      // is left out.
      if (ms && q.camera >= 0 && static_cast<std::size_t>(q.camera) < sums.size()) sums[q.camera] += *ms;
    }
    if (whole)
      for (std::size_t t = 0; t < timed_passes.size(); ++t) timed_passes[t].ms.push_back(sums[t]);
  }
  // Done before the status is looked at, so success and failure both leave no pointer to the local
  // profile behind.
  render::FrameProfile::activate(nullptr);
  if (!status) return status.error();

  std::vector<render::BreakdownRow> rows;
  const std::string timed = "timed in the frame (CPU clock), median of " + std::to_string(n) + " frames";
  for (std::size_t p = 0; p < render::kCpuParts; ++p)
    rows.push_back({"CPU", render::cpu_part_name(static_cast<render::CpuPart>(p)), render::median(parts[p]), timed});
  rows.push_back({"CPU", "whole frame as issued", render::median(issued_ms), timed});
  rows.push_back({"frame", "whole frame, GPU finished", render::median(variants.front().finished_ms),
                  "frame time to a 1-pixel read-back, median of " + std::to_string(n) + " frames"});
  for (std::size_t i = 1; i < variants.size(); ++i)
    rows.push_back({"GPU, pass off", variants[i].name,
                    render::pass_off_cost(variants.front().finished_ms, variants[i].finished_ms),
                    "pass switched off: frame time difference to a 1-pixel read-back, median of " + std::to_string(n) +
                        " paired frames"});
  // Gives its own count of frames, since spoilt ones were left out and it may be smaller than n.
  for (const Timed& t : timed_passes)
    rows.push_back(
        {"GPU, timer", t.name, render::median(t.ms),
         "GPU timer query (EXT_disjoint_timer_query), median of " + std::to_string(t.ms.size()) + " frames"});
  return rows;
}

// Uses assets_ without a test: its callers have each made sure that the engine has started.
void EngineHost::report_notices() {
  for (const std::string& notice : assets_->take_notices()) engine::console_error(notice);
}

void EngineHost::clear_window() {
  // The window starts each frame opaque black; the scene's cameras then clear as they say.
  const auto [w, h] = device_->target_size({});
  // The empty handle stands for the window. It is bound over its full size first, so the clear
  // covers all of it, whatever target and area the previous frame left bound.
  device_->bind_target({}, {0, 0, w, h});
  device_->clear({render::kClearColorBit | render::kClearDepthBit | render::kClearStencilBit, {0, 0, 0, 1}},
                 {0, 0, w, h});
}

}  // namespace orvanta::boot
