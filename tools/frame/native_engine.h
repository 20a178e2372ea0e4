// NativeEngine: the engine booted natively, headless, the way the page boots it — settings, the
// GL device, bundles "internal" and "main", the scene renderer, the director — for the frame
// renderer, its tests and the benchmarks.
//
//   open(web_mobile, W, H)   reads <web_mobile>/src/settings.json, creates the EGL context and the
//                            device, makes a W × H render texture stand in for the window (screen
//                            fit for that size), reads src/effect.bin, then loads the bundles
//                            from <web_mobile>/assets/<name>/: config.json, index.js (its class
//                            list), the pack, and the native files (PNG through stb_image, TTF
//                            registered with the StbTextRasterizer under the file's base name,
//                            as the page names the FontFace; system fonts come from its
//                            defaults); last, the scene renderer with the built-in sprite material
//   load_launch_scene()      reads the launch scene from the loaded bundles (no side effects)
//   run(scene) / frame(dt)   hands the scene to the director / runs one frame through it
//   read_window()            the window's pixels, top row first
//
// What it does not do: the splash screen (a still frame of the scene is the point here), pointer
// input, resizing after open(). One instance per process (one EGL context); single-threaded.
// Failures are error values with the loader's and the renderer's texts.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "common/result.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/native/image_io.h"

namespace orvanta::render {
class Device;
}

namespace orvanta::frame {

// The world point a window camera looks at when it looks at the design's origin: the centre of
// the 1200 × 900 design.
inline constexpr glm::vec2 kCameraHome{600, 450};
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

class NativeEngine {
 public:
  static Result<std::unique_ptr<NativeEngine>> open(const std::string& web_mobile_dir, int width, int height);
  ~NativeEngine();
  NativeEngine(const NativeEngine&) = delete;
  NativeEngine& operator=(const NativeEngine&) = delete;

  // The scene that settings.json launches, read afresh from the loaded bundles.
  Result<std::unique_ptr<engine::Scene>> load_launch_scene() const;
  // Ends the running scene (if any) and starts `scene`.
  void run(std::unique_ptr<engine::Scene> scene);
  // One director frame; its status is the scene renderer's for that frame.
  Status frame(float dt = kFrameSeconds);

  // Moves the node CameraGame of the running scene to world (600 + offset.x, 450 + offset.y),
  // keeping its depth.
  Status move_game_camera(glm::vec2 offset);
  // The centre of area `index`: the position of the index-th child of Canvas/GameObjects.
  Result<glm::vec2> area_centre(int index) const;
  // How many areas Canvas/GameObjects holds.
  int area_count() const;

  Result<platform::Image> read_window();

  // Waits until the GPU has drawn everything asked of it (benchmarks).
  void finish_gpu();

  engine::Director& director();
  engine::Scene* scene() const;
  // The GL device everything is drawn with (benchmarks that drive a render participant directly).
  render::Device& device();

 private:
  NativeEngine();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvanta::frame
