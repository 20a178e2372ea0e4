// NativeEngine: the engine booted natively and headless, the way the page boots it, for the frame
// renderer, the tests and the benchmarks. It supplies the native platform's side — an EGL
// context, a W × H render texture standing in for the window, the StbTextRasterizer, a steady
// clock, standard error as the console — and reads a built front end from disk, handing every
// file to the engine host (engine/boot/engine_host.h), which owns the engine and walks the
// shared start-up.
//
//   open(web_mobile, W, H, application)
//                            reads <web_mobile>/src/settings.json and boots the host, reads
//                            src/effect.bin, then loads the bundles "internal" and "main" from
//                            <web_mobile>/assets/<name>/: config.json, index.js (its class list),
//                            the pack, and the native files (PNG through stb_image, TTF
//                            registered with the rasteriser under the file's base name, as the
//                            page names the FontFace; system fonts come from its defaults; an
//                            image or font that cannot be read is reported to the loader, which
//                            does without it as the page's does); last, the host's scene renderer
//   load_launch_scene()      reads the launch scene from the loaded bundles (no side effects)
//   run(scene) / frame(dt)   hands the scene to the director / runs one frame through it
//   read_window()            the window's pixels, top row first
//
// What it does not do: the splash screen (a still frame of the scene is the point here), pointer
// input, resizing after open(), know any application (the caller passes it). One instance per
// process (one EGL context); single-threaded. Failures are error values with the loader's and
// the renderer's texts; its console (what the bundles do without) is standard error.
#pragma once

#include <memory>
#include <string>

#include "common/result.h"
#include "engine/boot/application.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/native/image_io.h"

namespace orvanta::render {
class Device;
}
namespace orvanta::boot {
class EngineHost;
}

namespace orvanta::platform {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

class NativeEngine {
 public:
  static Result<std::unique_ptr<NativeEngine>> open(const std::string& web_mobile_dir, int width, int height,
                                                    boot::Application application);
  ~NativeEngine();
  NativeEngine(const NativeEngine&) = delete;
  NativeEngine& operator=(const NativeEngine&) = delete;

  // The scene that settings.json launches, read afresh from the loaded bundles.
  Result<std::unique_ptr<engine::Scene>> load_launch_scene() const;
  // Ends the running scene (if any) and starts `scene`.
  void run(std::unique_ptr<engine::Scene> scene);
  // One director frame; its status is the scene renderer's for that frame.
  Status frame(float dt = kFrameSeconds);

  Result<Image> read_window();

  // Waits until the GPU has drawn everything asked of it (benchmarks).
  void finish_gpu();

  engine::Director& director();
  engine::Scene* scene() const;
  // The GL device everything is drawn with (benchmarks that drive a render participant directly).
  render::Device& device();
  boot::EngineHost& host();

 private:
  NativeEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::platform
