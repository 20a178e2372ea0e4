#include "engine/platform/web/boot/web_engine.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "assets/Orvanta-samples/app_classes.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/loader/builtin_check.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/renderer_classes.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_layout.h"

namespace orvanta::boot {
namespace {

// Longest step the director is given: after the tab was hidden, the scene resumes instead of
// jumping ahead by the whole pause.
constexpr double kMaxFrameSeconds = 0.25;

}  // namespace

WebEngine::WebEngine() = default;

WebEngine::~WebEngine() {
  director_.end_scene();
  scene_renderer_.reset();
  splash_.reset();
  assets_.reset();
  pipeline_.reset();
}

namespace {

// The scene's enabled cameras as pointer input sees them, in drawing order (ascending priority).
void collect_input_cameras(const engine::Node& node, std::vector<std::pair<int, engine::OrthoCamera>>& out) {
  if (!node.active_in_hierarchy()) return;
  for (const auto* camera : node.get_components<engine::Camera>())
    if (camera->enabled_in_hierarchy()) out.emplace_back(camera->priority(), camera->input_camera());
  for (const engine::Node* child : node.children()) collect_input_cameras(*child, out);
}

}  // namespace

Status WebEngine::boot(std::string_view settings_json, int canvas_width, int canvas_height) {
  if (stage_ != Stage::Created) return Error{"engine: started twice"};
  auto settings = loader::parse_settings(settings_json);
  if (!settings) return Error{settings.error()};
  settings_ = std::move(*settings);
  if (settings_.webgl_antialias)
    return Error{"settings: engine.macros.ENABLE_WEBGL_ANTIALIAS true is not supported: the lighting reads exact "
                 "texels, so the drawing surface is single-sampled"};

  auto gl = platform::create_web_gl_context("#GameCanvas");
  if (!gl) return Error{"engine: " + gl.message()};
  gl_ = std::move(*gl);
  auto device = render::Device::create(gl_.caps);
  if (!device) return Error{"engine: " + device.message()};
  device_ = std::move(*device);
  pipeline_ = std::make_unique<render::RenderPipeline>(*device_);
  assets_ = std::make_unique<loader::AssetLibrary>(device_.get());
  splash_ = std::make_unique<SplashScreen>();
  text_ = std::make_unique<platform::WebTextRasterizer>();

  for (const loader::CustomLayer& layer : settings_.custom_layers)
    if (Status s = layers_.add_custom(layer.name, layer.bit); !s)
      return Error{"settings: engine.customLayers: " + s.message()};

  engine::register_ui_classes(classes_);
  engine::register_renderer_classes(classes_);
  app::register_engine_classes(classes_);
  app::add_compiled_bundle_classes(bundle_classes_);

  view_ = std::make_unique<engine::View>(settings_.design, glm::vec2(canvas_width, canvas_height));
  device_->set_window_size(canvas_width, canvas_height);
  engine::install_ui_layout(director_, *view_);
  stage_ = Stage::Booted;
  return {};
}

Status WebEngine::read_effect_settings(std::span<const std::uint8_t> bytes) {
  auto parsed = loader::parse_effect_settings(bytes);
  if (!parsed) return Error{parsed.error()};
  effect_settings_ = std::move(*parsed);
  effect_settings_read_ = true;
  return {};
}

Result<const loader::BundleConfig*> WebEngine::add_bundle(std::string_view name, std::string_view config_json) {
  if (stage_ != Stage::Booted) return Error{"bundle " + std::string(name) + ": loaded before the engine started"};
  return assets_->add_bundle(name, config_json);
}

Status WebEngine::add_pack(std::string_view bundle, std::string_view pack_json) {
  return assets_->add_pack(bundle, pack_json);
}

Status WebEngine::add_image(std::string_view bundle, std::string_view uuid, int width, int height,
                            std::span<const std::uint8_t> rgba) {
  return assets_->add_image(bundle, uuid, width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end()));
}

Status WebEngine::add_font(std::string_view bundle, std::string_view uuid, std::string family) {
  return assets_->add_font(bundle, uuid, std::move(family));
}

Status WebEngine::add_text(std::string_view bundle, std::string_view uuid, std::string text) {
  return assets_->add_text(bundle, uuid, std::move(text));
}

Status WebEngine::finish_bundle(std::string_view bundle) {
  if (Status s = assets_->finish_bundle(bundle); !s) return s;
  if (bundle != "internal") return {};

  if (!effect_settings_read_) return Error{"effect.bin: not read before bundle internal"};
  return loader::check_builtin_bundle(*assets_, settings_, effect_settings_);
}

Status WebEngine::make_classes_known(std::string_view bundle, const std::vector<std::string>& class_ids) {
  if (stage_ == Stage::Created) return Error{"bundle " + std::string(bundle) + ": classes before the engine started"};
  return bundle_classes_.make_known(bundle, class_ids, classes_);
}

Status WebEngine::prepare(int logo_width, int logo_height, std::span<const std::uint8_t> rgba) {
  if (!assets_ || !assets_->ready("internal")) return Error{"splash screen: bundle internal is not loaded"};
  const auto* splash_entry = effect_settings_.find(loader::effect_roles::kSplashEffect);
  const auto* material_entry = effect_settings_.find(loader::effect_roles::kSpriteMaterial);
  auto splash = splash_entry ? assets_->find_as<loader::EffectAsset>(splash_entry->uuid) : nullptr;
  auto material = material_entry ? assets_->find_as<loader::MaterialAsset>(material_entry->uuid) : nullptr;
  if (!splash || !material) return Error{"splash screen: effect.bin names no splash effect or sprite material"};
  // The default 2D material's programs, compiled now so that a broken built-in shader shows up
  // before the first frame rather than in it.
  {
    render::MaterialInstance instance(material->material());
    if (auto program = instance.prepare(*device_, 0); !program)
      return Error{"built-in material " + material->name() + ": " + program.message()};
  }
  if (logo_width < 0 || logo_height < 0 ||
      rgba.size() != static_cast<std::size_t>(logo_width) * static_cast<std::size_t>(logo_height) * 4)
    return Error{"splash screen: the logo's pixels do not match its size"};
  if (Status s = splash_->prepare(*device_, splash->effect(), settings_.splash, logo_width, logo_height, rgba); !s)
    return s;

  // The scene's frame: the window cleared, then the scene renderer draws the cameras.
  auto renderer = engine::SceneRenderer::create(*device_, text_.get(), &material->material());
  if (!renderer) return Error{"scene renderer: " + renderer.message()};
  scene_renderer_ = std::move(*renderer);
  director_.add_step(engine::FrameStage::Render, [this](engine::Director&, float) { clear_window(); });
  scene_renderer_->install(director_, view_.get());
  return {};
}

Status WebEngine::start(std::string_view launch_scene) {
  if (stage_ != Stage::Booted) return Error{"engine: run before start-up finished"};
  if (!splash_->prepared() || !scene_renderer_) return Error{"engine: run before the engine was prepared"};
  if (launch_scene.empty()) return Error{"settings: launch.launchScene is empty: there is no scene to run"};
  if (!assets_->has_scene(launch_scene))
    return Error{"scene \"" + std::string(launch_scene) + "\": no loaded bundle registers it"};
  launch_scene_ = std::string(launch_scene);
  stage_ = Stage::Started;
  return {};
}

FramePhase WebEngine::frame(double now_ms) {
  switch (stage_) {
    case Stage::Started:
      splash_start_ms_ = now_ms;
      stage_ = Stage::Splash;
      [[fallthrough]];
    case Stage::Splash: {
      if (now_ms - splash_start_ms_ < settings_.splash.total_time_ms) {
        const auto [w, h] = device_->target_size({});
        if (Status s = splash_->draw(*pipeline_, w, h); !s) {
          last_error_ = s.message();
          stage_ = Stage::Failed;
          return FramePhase::Failed;
        }
        return FramePhase::Splash;
      }
      splash_->release();
      auto scene = assets_->load_scene(launch_scene_, classes_);
      if (!scene) {
        last_error_ = scene.message();
        stage_ = Stage::Failed;
        // Nothing stays on screen: the empty, transparent canvas over the page.
        const auto [w, h] = device_->target_size({});
        device_->bind_target({}, {0, 0, w, h});
        device_->clear({render::kClearColorBit, {0, 0, 0, 0}}, {0, 0, w, h});
        return FramePhase::Failed;
      }
      app::prepare_scene(**scene, device_->caps());
      director_.run_scene(std::move(*scene));
      pointers_.release_all();
      last_frame_ms_ = now_ms;
      stage_ = Stage::Running;
      director_.tick(0);
      return FramePhase::SceneStarted;
    }
    case Stage::Running: {
      const double dt = std::clamp((now_ms - last_frame_ms_) / 1000.0, 0.0, kMaxFrameSeconds);
      last_frame_ms_ = now_ms;
      director_.tick(static_cast<float>(dt));
      return FramePhase::Running;
    }
    case Stage::Failed:
      return FramePhase::Failed;
    default:
      last_error_ = "engine: a frame before run";
      return FramePhase::Failed;
  }
}

Result<double> WebEngine::bench_scene_load(int iterations) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  double total = 0;
  for (int i = 0; i < iterations; ++i) {
    const double t0 = emscripten_get_now();
    auto scene = assets_->load_scene(launch_scene_, classes_);
    total += emscripten_get_now() - t0;
    if (!scene) return Error{scene.error()};
  }
  return total / std::max(iterations, 1);
}

Result<double> WebEngine::bench_frames(int frames) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  const double t0 = emscripten_get_now();
  for (int i = 0; i < frames; ++i) director_.tick(1.0f / 60);
  // A browser may defer GL work past finish(); reading a pixel back waits for all of it.
  if (auto pixel = device_->read_pixels({}, {0, 0, 1, 1}); !pixel) return Error{pixel.message()};
  return (emscripten_get_now() - t0) / std::max(frames, 1);
}

namespace {

lighting::LightingSystem* running_lighting_system(engine::Scene& scene) {
  engine::Node* node = scene.find("LightSystemKeep/Lighting2DSystem");
  return node ? node->get_component<lighting::LightingSystem>() : nullptr;
}

}  // namespace

Result<double> WebEngine::bench_lighting(int iterations) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  engine::Scene* scene = director_.scene();
  const auto* system = running_lighting_system(*scene);
  if (!system) return Error{"engine: the running scene has no LightingSystem on LightSystemKeep/Lighting2DSystem"};
  // The system's own settings; the selection limits follow the form the device runs, as
  // app::prepare_scene set them.
  lighting::LightingSettings settings;
  settings.lighting = system->lighting_on();
  settings.ambient = system->ambient_on();
  settings.normal_maps = system->normal_maps_on();
  settings.ambient_color = system->ambient_color();
  if (!device_->caps().webgl2) settings.limits.max_custom_polygons = lighting::kMaxCustomPolygonsGles2;
  const auto effect = system->receiver_effect();
  const double t0 = emscripten_get_now();
  for (int i = 0; i < iterations; ++i) {
    if (auto s = lighting::update_receivers(scene->root(), effect, settings); !s.ok()) return Error{s.message()};
  }
  return (emscripten_get_now() - t0) / std::max(iterations, 1);
}

Result<double> WebEngine::bench_lighting_frame(int iterations) {
  if (stage_ != Stage::Running) return Error{"engine: benchmarks need the running scene"};
  auto* system = running_lighting_system(*director_.scene());
  if (!system) return Error{"engine: the running scene has no LightingSystem on LightSystemKeep/Lighting2DSystem"};
  // The scene's frames so far have made the shadow map and the meshes' buffers: this is the
  // steady frame's work, as the director asks it before the cameras are collected.
  const double t0 = emscripten_get_now();
  for (int i = 0; i < iterations; ++i) {
    if (auto s = system->prepare_render(*device_); !s.ok()) return Error{s.message()};
  }
  return (emscripten_get_now() - t0) / std::max(iterations, 1);
}

void WebEngine::resize(int width, int height) {
  if (!device_ || width <= 0 || height <= 0) return;
  device_->set_window_size(width, height);
  view_->resize(glm::vec2(width, height));
}

bool WebEngine::pointer(int phase, int pointer_id, float x, float y) {
  engine::Scene* scene = director_.scene();
  if (stage_ != Stage::Running || !scene) return false;
  engine::PointerScene input;
  input.root = &scene->root();
  input.fit = view_->fit();
  std::vector<std::pair<int, engine::OrthoCamera>> cameras;
  collect_input_cameras(scene->root(), cameras);
  std::stable_sort(cameras.begin(), cameras.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& c : cameras) input.cameras.push_back(c.second);
  const auto p = phase == 0 ? engine::PointerPhase::Down : phase == 1 ? engine::PointerPhase::Move
                                                                       : engine::PointerPhase::Up;
  return pointers_.dispatch(input, p, pointer_id, {x, y});
}

void WebEngine::clear_window() {
  // The window starts each frame opaque black; the scene's cameras then clear as they say.
  const auto [w, h] = device_->target_size({});
  device_->bind_target({}, {0, 0, w, h});
  device_->clear({render::kClearColorBit | render::kClearDepthBit | render::kClearStencilBit, {0, 0, 0, 1}},
                 {0, 0, w, h});
}

}  // namespace orvanta::boot
