/*
 * Runs a built web project natively: it reads the files a page would fetch and feeds them to an
 * EngineHost that draws through a headless GL context. The static open call does the whole
 * start-up in a fixed order: settings, context, host, window texture, effect settings, bundles,
 * renderer. After that the engine mostly forwards to the host, and frames land in an offscreen
 * texture that read_window copies out. Everything lives in Impl, whose teardown order matters
 * because the host depends on both the context and the text rasteriser.
 */
#include "engine/platform/native/native_engine.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/boot/engine_host.h"
#include "engine/loader/assets.h"
#include "engine/platform/native/egl_context.h"
#include "engine/render/device.h"
#include "engine/renderers/text_rasterizer_stb.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored, with no newline translation. An empty file gives an empty
// string, not an error.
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
  const std::string call = "_registerBundleClasses(";
  // For _registerBundleClasses("main", ["A", "B"]) the slice from the first "[" to the next "]" is
  // ["A", "B"], which is valid JSON by itself. This relies on class ids that contain no "]".
  const std::size_t at = script.find(call);
  if (at == std::string::npos) return Error{where + "registers no classes"};
  const std::size_t open = script.find('[', at);
  // A missing "[" is carried over as npos, so the one test below covers both brackets.
  const std::size_t close = open == std::string::npos ? open : script.find(']', open);
  if (close == std::string::npos) return Error{where + "the class list is not an array"};
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which is
  // tested next.
  auto list = nlohmann::json::parse(script.begin() + static_cast<std::ptrdiff_t>(open),
                                    script.begin() + static_cast<std::ptrdiff_t>(close + 1), nullptr, false);
  if (list.is_discarded() || !list.is_array()) return Error{where + "the class list is not an array"};
  std::vector<std::string> ids;
  for (const auto& id : list) {
    if (!id.is_string()) return Error{where + "the class list holds a non-string"};
    ids.push_back(id.get<std::string>());
  }
  return ids;
}

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean something.
double steady_now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct NativeEngine::Impl {
  // Members in creation order; destroyed in reverse: the host (and with it the scene, the
  // renderers and the device) before the window's texture goes, the GL context last.
  std::unique_ptr<EglContext> context;
  // The host is given a raw pointer to this object, so it must stay declared before the host and
  // thereby outlive it.
  std::unique_ptr<engine::StbTextRasterizer> text;
  std::unique_ptr<boot::EngineHost> host;
  render::RenderTargetHandle window;
  int width = 0, height = 0;

  // Also runs when open gives up halfway, so the host or the window may not exist yet. The scene
  // ends first, then the device lets go of the window texture before it is destroyed, and the host
  // goes while the GL context is still alive to take its calls.
  ~Impl() {
    if (host && window) {
      host->director().end_scene();
      host->device().set_window_render_texture({});
      host->device().destroy(window);
    }
    host.reset();
  }

  Status load_bundle(const fs::path& web_mobile, const std::string& name);
};

// Feeds one bundle to the host: configuration, class names, pack, native files, then the finish.
// The configuration comes first because it names the pack and lists the native files. A
// configuration, script or pack that cannot be read stops the load, while an unreadable native
// file is reported to the host and the loop goes on; it stops only if the host refuses the call
// itself.
Status NativeEngine::Impl::load_bundle(const fs::path& web_mobile, const std::string& name) {
  const fs::path base = web_mobile / "assets" / name;
  auto config_text = read_text(base / "config.json");
  if (!config_text) return Error{"bundle " + name + ": " + config_text.message()};
  auto config = host->add_bundle(name, *config_text);
  if (!config) return config.error();
  // Copied: the library keeps the configuration, but the pointer is only ours until the next call.
  const loader::BundleConfig plan = **config;

  auto script = read_text(base / "index.js");
  if (!script) return Error{"bundle " + name + ": " + script.message()};
  auto class_ids = bundle_class_ids(name, *script);
  if (!class_ids) return class_ids.error();
  if (Status s = host->make_classes_known(name, *class_ids); !s) return s;

  auto pack = read_text(base / plan.pack);
  if (!pack) return Error{"bundle " + name + ": " + pack.message()};
  if (Status s = host->add_pack(name, *pack); !s) return s;

  for (const loader::NativeFile& native : plan.natives) {
    const fs::path file = base / native.file;
    // An image, a font or a tile map that cannot be read is the loader's to do without (it tells
    // stderr).
    switch (native.kind) {
      case loader::NativeKind::Image: {
        // Flipped so that the bottom row comes first, the order in which GL texture uploads count
        // rows.
        auto image = load_image(file.string(), /*flip_for_gl=*/true);
        Status s = image ? host->add_image(name, native.uuid, image->width, image->height, std::move(image->rgba))
                         : host->add_native_failure(name, native.uuid, image.message());
        if (!s) return s;
        break;
      }
      case loader::NativeKind::Font: {
        // The page names the FontFace after the file; the rasteriser must know it by that name.
        const std::string family = fs::path(native.file).stem().string();
        auto bytes = read_bytes(file);
        // A file that cannot be read and a font the rasteriser refuses end in the same status, so
        // one branch below reports both.
        Status loaded = bytes ? text->add_font(family, std::move(*bytes)) : Status(bytes.error());
        Status s = loaded ? host->add_font(name, native.uuid, family)
                          : host->add_native_failure(name, native.uuid, "the font cannot be loaded: " + loaded.message());
        if (!s) return s;
        break;
      }
      case loader::NativeKind::Text: {
        auto body = read_text(file);
        Status s = body ? host->add_text(name, native.uuid, std::move(*body))
                        : host->add_native_failure(name, native.uuid, body.message());
        if (!s) return s;
        break;
      }
    }
  }
  return host->finish_bundle(name);
}

NativeEngine::NativeEngine() : impl_(std::make_unique<Impl>()) {}
NativeEngine::~NativeEngine() = default;

// Builds a ready engine or returns the first error. Since the engine object owns Impl from the
// start, returning early destroys whatever was created so far, in the right order.
Result<std::unique_ptr<NativeEngine>> NativeEngine::open(const std::string& web_mobile_dir, int width, int height,
                                                         boot::Application application) {
  if (width <= 0 || height <= 0) return Error{"window: the size must be positive"};
  const fs::path root(web_mobile_dir);
  std::unique_ptr<NativeEngine> engine(new NativeEngine());
  Impl& e = *engine->impl_;
  e.width = width;
  e.height = height;

  // Settings first, as the page does: they decide everything after.
  auto settings_text = read_text(root / "src" / "settings.json");
  if (!settings_text) return Error{"settings: " + settings_text.message()};

  // The context must exist before the capabilities can be probed and before the host makes any GL
  // call.
  auto context = EglContext::create();
  if (!context) return Error{"engine: " + context.message()};
  e.context = std::move(*context);
  e.text = std::make_unique<engine::StbTextRasterizer>();
  boot::PlatformServices platform;
  // The WebGL 2 form, the one the page takes whenever the browser offers it.
  platform.caps = e.context->capabilities(render::ShaderForm::Glsl300);
  // Borrowed, not handed over: Impl keeps ownership, and load_bundle later adds fonts to this same
  // rasteriser.
  platform.text = e.text.get();
  platform.now_ms = steady_now_ms;
  e.host = std::make_unique<boot::EngineHost>(std::move(platform), std::move(application));
  boot::EngineHost& host = *e.host;
  if (Status s = host.boot(*settings_text, width, height); !s) return s.error();

  // There is no real window, so a texture of the requested size takes its place. This needs the
  // device, hence it follows boot.
  auto window = host.device().create_render_texture(
      {width, height, render::TextureFormat::RGBA8, render::Filter::Nearest, true});
  if (!window) return Error{"window: " + window.message()};
  e.window = *window;
  host.device().set_window_render_texture(e.window);
  host.device().set_window_size(width, height);

  // The path comes from the host's settings, so it can be looked up only after boot.
  auto effect_bytes = read_bytes(root / host.settings().effect_settings_path);
  if (!effect_bytes) return Error{"effect settings: " + effect_bytes.message()};
  if (Status s = host.read_effect_settings(*effect_bytes); !s) return s.error();

  // Loaded strictly in this order; if "internal" fails, "main" is not attempted.
  for (const std::string name : {"internal", "main"})
    if (Status s = e.load_bundle(root, name); !s) return s.error();

  // Comes after both bundles, so the renderer is prepared with their content already handed to the
  // host.
  if (Status s = host.prepare_renderer(); !s) return s.error();
  return engine;
}

// Like the other forwarding methods, this uses the host without a null test: open hands out an
// engine only after the host has been created.
Result<std::unique_ptr<engine::Scene>> NativeEngine::load_launch_scene() const {
  return impl_->host->load_launch_scene();
}

void NativeEngine::run(std::unique_ptr<engine::Scene> scene) { impl_->host->run(std::move(scene)); }

Status NativeEngine::frame(float dt) { return impl_->host->tick(dt); }

void NativeEngine::finish_gpu() { impl_->host->device().finish(); }

engine::Director& NativeEngine::director() { return impl_->host->director(); }
engine::Scene* NativeEngine::scene() const { return impl_->host->scene(); }
render::Device& NativeEngine::device() { return impl_->host->device(); }
boot::EngineHost& NativeEngine::host() { return *impl_->host; }

// Copies the window texture into an image with the top row first, so it can go straight to
// write_png.
Result<Image> NativeEngine::read_window() {
  Impl& e = *impl_;
  auto pixels = e.host->device().read_pixels(e.window, {0, 0, e.width, e.height});
  if (!pixels) return Error{"window: " + pixels.message()};
  Image image;
  image.width = e.width;
  image.height = e.height;
  image.rgba.resize(pixels->data.size());
  const std::size_t row = static_cast<std::size_t>(e.width) * 4;
  // Target row y comes from source row height - 1 - y: with height 3, row 0 is read from row 2 and
  // row 2 from row 0.
  for (int y = 0; y < e.height; ++y)  // read-back is bottom row first
    std::copy_n(pixels->data.data() + static_cast<std::size_t>(e.height - 1 - y) * row, row,
                image.rgba.data() + static_cast<std::size_t>(y) * row);
  return image;
}

}  // namespace orvanta::platform
