#include "tools/frame/native_engine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/class_registry.h"
#include "engine/core/layers.h"
#include "engine/core/node.h"
#include "engine/loader/asset_library.h"
#include "engine/loader/assets.h"
#include "assets/Orvanta-samples/app_classes.h"
#include "engine/loader/builtin_check.h"
#include "engine/loader/bundle_classes.h"
#include "engine/loader/effect_settings.h"
#include "engine/loader/settings.h"
#include "engine/platform/native/egl_context.h"
#include "engine/render/device.h"
#include "engine/renderers/renderer_classes.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/text_rasterizer_stb.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/view.h"

namespace orvanta::frame {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, with no line-ending translation. An empty file
// gives an empty string, not an error.
Result<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Result<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The class list of a bundle's script: the packer writes exactly one
//   cc._registerBundleClasses("<bundle>", [<JSON string array>]);
// and there is no script engine natively, so the call is read as text.
Result<std::vector<std::string>> bundle_class_ids(std::string_view bundle, const std::string& script) {
  const std::string where = "bundle " + std::string(bundle) + ": index.js: ";
  // The search text leaves out the object before the dot, so the match does not depend on what the
  // function is called on. The first match counts.
  const std::string call = "_registerBundleClasses(";
  const std::size_t at = script.find(call);
  if (at == std::string::npos) return Error{where + "registers no classes"};
  const std::size_t open = script.find('[', at);
  // A missing '[' is carried into close, so the one test below covers both brackets. For
  // _registerBundleClasses("main", ["A", "B"]); the span from '[' to the first ']' is ["A", "B"],
  // which also means that no class id may contain a ']'.
  const std::size_t close = open == std::string::npos ? open : script.find(']', open);
  if (close == std::string::npos) return Error{where + "the class list is not an array"};
  // The end iterator lies one past the ']', hence close + 1. The last argument turns exceptions
  // off: bad JSON gives a discarded value, which the next line turns into an error.
  auto list = nlohmann::json::parse(script.begin() + static_cast<std::ptrdiff_t>(open),
                                    script.begin() + static_cast<std::ptrdiff_t>(close + 1), nullptr, false);
  if (list.is_discarded() || !list.is_array()) return Error{where + "the class list is not an array"};
  std::vector<std::string> ids;
  // The ids keep the script's order, and an empty array gives an empty list without an error.
  for (const auto& id : list) {
    if (!id.is_string()) return Error{where + "the class list holds a non-string"};
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

}  // namespace

// Members refer to each other by address: the library is given the device, the renderer is given
// the device, the rasteriser and a material, and the clearing step captures the Impl itself. It
// therefore has to stay at one address, which holding it through a unique_ptr ensures.
struct NativeEngine::Impl {
  // Members in creation order; destroyed in reverse, the director (and with it the scene's
  // labels and textures) first, the GL context last.
  std::unique_ptr<platform::EglContext> context;
  std::unique_ptr<render::Device> device;
  // Tests false until open() has created the texture; the destructor relies on that.
  render::RenderTargetHandle window;
  loader::ProjectSettings settings;
  loader::EffectSettings effects;
  engine::ClassRegistry classes;
  engine::LayerTable layers;
  loader::BundleClassCatalogue bundle_classes;
  std::unique_ptr<engine::StbTextRasterizer> text;
  std::unique_ptr<loader::AssetLibrary> assets;
  std::unique_ptr<engine::View> view;
  std::unique_ptr<engine::SceneRenderer> scene_renderer;
  engine::Director director;
  // Window size in pixels, set once by open() and used for each clear and for the read-back.
  int width = 0, height = 0;

  // This body runs before any member is destroyed, and it resets the device itself, so the scene,
  // renderer and library that use the device must be let go first. It also runs after a failed
  // open(), when some pointers are still null: resetting those does nothing, and the window is
  // touched only if both it and the device exist.
  ~Impl() {
    director.end_scene();
    scene_renderer.reset();
    assets.reset();
    if (device && window) {
      // Detached first, so that the device is not left with a destroyed texture as its window.
      device->set_window_render_texture({});
      device->destroy(window);
    }
    // The context is still alive here, because it is released only with the members after this
    // body.
    device.reset();
  }

  Status load_bundle(const fs::path& web_mobile, const std::string& name);
};

// Needs assets, text and the class tables to be set up already. The configuration comes first
// because it names the pack and the native files. A failure returns at once and leaves what was
// already added in the library, so the engine is not to be used afterwards; open() discards it.
Status NativeEngine::Impl::load_bundle(const fs::path& web_mobile, const std::string& name) {
  const fs::path base = web_mobile / "assets" / name;
  auto config_text = read_text(base / "config.json");
  if (!config_text) return Error{"bundle " + name + ": " + config_text.message()};
  auto config = assets->add_bundle(name, *config_text);
  if (!config) return Error{config.error()};
  // Copied: the library keeps the configuration, but the pointer is only ours until the next call.
  const loader::BundleConfig plan = **config;

  auto script = read_text(base / "index.js");
  if (!script) return Error{"bundle " + name + ": " + script.message()};
  auto class_ids = bundle_class_ids(name, *script);
  if (!class_ids) return Error{class_ids.error()};
  // load_scene() is later given this same registry, so the bundle's classes have to be in it
  // before a scene is built.
  if (Status s = bundle_classes.make_known(name, *class_ids, classes); !s) return s;

  auto pack = read_text(base / plan.pack);
  if (!pack) return Error{"bundle " + name + ": " + pack.message()};
  if (Status s = assets->add_pack(name, *pack); !s) return s;

  for (const loader::NativeFile& native : plan.natives) {
    const fs::path file = base / native.file;
    const std::string what = "bundle " + name + ": " + native.file;
    switch (native.kind) {
      case loader::NativeKind::Image: {
        // GL counts texture rows from the bottom while image files start at the top, so the rows
        // are turned over on loading.
        auto image = platform::load_image(file.string(), /*flip_for_gl=*/true);
        if (!image) return Error{what + ": " + image.message()};
        if (Status s = assets->add_image(name, native.uuid, image->width, image->height, std::move(image->rgba)); !s)
          return s;
        break;
      }
      case loader::NativeKind::Font: {
        auto bytes = read_bytes(file);
        if (!bytes) return Error{what + ": " + bytes.message()};
        // The page names the FontFace after the file; the rasteriser must know it by that name.
        const std::string family = fs::path(native.file).stem().string();
        // The font data goes to the rasteriser and only the family name goes to the library, so
        // both calls must use the same string. A file "native/ab.ttf" gives the family "ab".
        if (Status s = text->add_font(family, std::move(*bytes)); !s)
          return Error{what + ": the font cannot be loaded: " + s.message()};
        if (Status s = assets->add_font(name, native.uuid, family); !s) return s;
        break;
      }
      case loader::NativeKind::Text: {
        auto body = read_text(file);
        if (!body) return Error{what + ": " + body.message()};
        if (Status s = assets->add_text(name, native.uuid, std::move(*body)); !s) return s;
        break;
      }
    }
  }
  return assets->finish_bundle(name);
}

NativeEngine::NativeEngine() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the header, because deleting the Impl needs its complete type.
NativeEngine::~NativeEngine() = default;

Result<std::unique_ptr<NativeEngine>> NativeEngine::open(const std::string& web_mobile_dir, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"window: the size must be positive"};
  const fs::path root(web_mobile_dir);
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<NativeEngine> engine(new NativeEngine());
  // Returning the engine moves only the owning pointer, so this reference stays valid for the
  // render step that captures it below.
  Impl& e = *engine->impl_;
  e.width = width;
  e.height = height;

  // Settings first, as the page does: they decide everything after.
  auto settings_text = read_text(root / "src" / "settings.json");
  if (!settings_text) return Error{"settings: " + settings_text.message()};
  auto settings = loader::parse_settings(*settings_text);
  if (!settings) return Error{settings.error()};
  e.settings = std::move(*settings);
  // Refused before a context or device exists, so nothing has to be undone.
  if (e.settings.webgl_antialias)
    return Error{"settings: engine.macros.ENABLE_WEBGL_ANTIALIAS true is not supported: the lighting reads exact "
                 "texels, so the drawing surface is single-sampled"};

  auto context = platform::EglContext::create();
  if (!context) return Error{"engine: " + context.message()};
  e.context = std::move(*context);
  // The WebGL 2 form, the one the page takes whenever the browser offers it.
  auto device = render::Device::create(e.context->capabilities(render::ShaderForm::Glsl300));
  if (!device) return Error{"engine: " + device.message()};
  e.device = std::move(*device);
  auto window = e.device->create_render_texture(
      {width, height, render::TextureFormat::RGBA8, render::Filter::Nearest, true});
  if (!window) return Error{"window: " + window.message()};
  e.window = *window;
  // From here on, the empty handle bound by the render step means this texture; read_window()
  // reads it through its own handle.
  e.device->set_window_render_texture(e.window);
  e.device->set_window_size(width, height);

  e.assets = std::make_unique<loader::AssetLibrary>(e.device.get());
  e.text = std::make_unique<engine::StbTextRasterizer>();
  for (const loader::CustomLayer& layer : e.settings.custom_layers)
    if (Status s = e.layers.add_custom(layer.name, layer.bit); !s)
      return Error{"settings: engine.customLayers: " + s.message()};
  // The registry and the catalogue must be filled before the bundle loop, since load_bundle()
  // passes both on when it makes a bundle's classes known.
  engine::register_ui_classes(e.classes);
  engine::register_renderer_classes(e.classes);
  app::register_engine_classes(e.classes);
  app::add_compiled_bundle_classes(e.bundle_classes);
  e.view = std::make_unique<engine::View>(e.settings.design, glm::vec2(width, height));
  engine::install_ui_layout(e.director, *e.view);

  auto effect_bytes = read_bytes(root / e.settings.effect_settings_path);
  if (!effect_bytes) return Error{"effect settings: " + effect_bytes.message()};
  auto effects = loader::parse_effect_settings(*effect_bytes);
  if (!effects) return Error{effects.error()};
  e.effects = std::move(*effects);

  // "internal" goes first: it is checked against the settings and effect settings before "main" is
  // read, so a mismatch in the built-ins is reported first.
  for (const std::string name : {"internal", "main"}) {
    if (Status s = e.load_bundle(root, name); !s) return Error{s.error()};
    if (name == "internal")
      if (Status s = loader::check_builtin_bundle(*e.assets, e.settings, e.effects); !s) return Error{s.error()};
  }

  // Role to uuid to asset: an absent entry and a uuid without a matching material both end as null
  // and share one error.
  const auto* material_entry = e.effects.find(loader::effect_roles::kSpriteMaterial);
  auto material = material_entry ? e.assets->find_as<loader::MaterialAsset>(material_entry->uuid) : nullptr;
  if (!material) return Error{"effect.bin: names no sprite material that bundle internal holds"};
  // The renderer receives the address of a material inside a library asset, which is why the
  // destructor resets it before the library.
  auto renderer = engine::SceneRenderer::create(*e.device, e.text.get(), &material->material());
  if (!renderer) return Error{"scene renderer: " + renderer.message()};
  e.scene_renderer = std::move(*renderer);
  // The window starts each frame opaque black; the scene's cameras then clear as they say.
  e.director.add_step(engine::FrameStage::Render, [&e](engine::Director&, float) {
    e.device->bind_target({}, {0, 0, e.width, e.height});
    e.device->clear({render::kClearColorBit | render::kClearDepthBit | render::kClearStencilBit, {0, 0, 0, 1}},
                    {0, 0, e.width, e.height});
  });
  // The clear above has to run before the scene is drawn, or it would wipe the picture.
  e.scene_renderer->install(e.director, e.view.get());
  return engine;
}

Result<std::unique_ptr<engine::Scene>> NativeEngine::load_launch_scene() const {
  const std::string& url = impl_->settings.launch_scene;
  if (url.empty()) return Error{"settings: launch.launchScene is empty: there is no scene to run"};
  if (!impl_->assets->has_scene(url)) return Error{"scene \"" + url + "\": no loaded bundle registers it"};
  auto scene = impl_->assets->load_scene(url, impl_->classes);
  // Runs only on a scene that loaded; a load error passes through unchanged.
  if (scene) app::prepare_scene(**scene, impl_->device->caps());
  return scene;
}

void NativeEngine::run(std::unique_ptr<engine::Scene> scene) { impl_->director.run_scene(std::move(scene)); }

Status NativeEngine::frame(float dt) {
  impl_->director.tick(dt);
  // tick() hands back no status here, so the renderer's is read straight after it, before another
  // frame can replace it.
  const Status& s = impl_->scene_renderer->last_status();
  if (!s) return Error{s.message()};
  return {};
}

void NativeEngine::finish_gpu() { impl_->device->finish(); }

engine::Director& NativeEngine::director() { return impl_->director; }
engine::Scene* NativeEngine::scene() const { return impl_->director.scene(); }
// The dereference holds because open() is the only way to get an engine and returns it only once
// the device exists.
render::Device& NativeEngine::device() { return *impl_->device; }

namespace {
// Null stands both for no running scene and for a scene without that node.
engine::Node* game_objects(const engine::Scene* scene) { return scene ? scene->find("Canvas/GameObjects") : nullptr; }

// The areas are the leading children of GameObjects named "area_..."; the content that stands
// free of them follows.
std::vector<const engine::Node*> areas_of(const engine::Scene* scene) {
  std::vector<const engine::Node*> areas;
  if (const engine::Node* objects = game_objects(scene))
    for (const engine::Node* child : objects->children()) {
      // Stops at the first other name instead of skipping it: children area_a, area_b, rock,
      // area_c give two areas.
      if (!child->name().starts_with("area_")) break;
      areas.push_back(child);
    }
  return areas;
}
}  // namespace

int NativeEngine::area_count() const { return static_cast<int>(areas_of(scene()).size()); }

Result<glm::vec2> NativeEngine::area_centre(int index) const {
  // Checked separately because areas_of() returns an empty list in this case too, which would read
  // as a bad index.
  if (!game_objects(scene())) return Error{"scene: no node Canvas/GameObjects"};
  const std::vector<const engine::Node*> areas = areas_of(scene());
  const int count = static_cast<int>(areas.size());
  // With three areas, index 3 is refused and the message gives the range 0 to 2.
  if (index < 0 || index >= count)
    return Error{"area " + std::to_string(index) + ": the scene has " + std::to_string(count) + " areas (0 to " +
                 std::to_string(count - 1) + ")"};
  const glm::vec3 p = areas[static_cast<std::size_t>(index)]->position();
  return glm::vec2(p.x, p.y);
}

Status NativeEngine::move_game_camera(glm::vec2 offset) {
  engine::Node* camera = scene() ? scene()->find("CameraGame") : nullptr;
  if (!camera) return Error{"scene: no node CameraGame"};
  const glm::vec3 world = camera->world_position();
  // The offset counts from the home point, not from where the camera stands, so repeated calls do
  // not add up: (10, -20) gives (610, 430) each time.
  camera->set_world_position({kCameraHome.x + offset.x, kCameraHome.y + offset.y, world.z});
  return {};
}

Result<platform::Image> NativeEngine::read_window() {
  Impl& e = *impl_;
  auto pixels = e.device->read_pixels(e.window, {0, 0, e.width, e.height});
  if (!pixels) return Error{"window: " + pixels.message()};
  platform::Image image;
  image.width = e.width;
  image.height = e.height;
  image.rgba.resize(pixels->data.size());
  // Four bytes per RGBA8 pixel, with rows packed without padding. For a 2 × 3 window a row is 8
  // bytes, and output row 0 is copied from byte 16, the last row read back.
  const std::size_t row = static_cast<std::size_t>(e.width) * 4;
  for (int y = 0; y < e.height; ++y)  // read-back is bottom row first
    std::copy_n(pixels->data.data() + static_cast<std::size_t>(e.height - 1 - y) * row, row,
                image.rgba.data() + static_cast<std::size_t>(y) * row);
  return image;
}

}  // namespace orvanta::frame
