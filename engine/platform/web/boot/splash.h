// The splash screen: what the page shows between start-up and the launch scene. Each frame it
// clears the window to the splash background and draws the logo centred, its height
// 0.185 × the window height × the display ratio, its width by the logo's own aspect. It draws
// with the built-in splash effect through the render pipeline, with an orthographic camera in
// window pixels. How long it shows is the engine's business (web_engine.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/result.h"
#include "engine/loader/settings.h"
#include "engine/render/batch2d.h"
#include "engine/render/device.h"
#include "engine/render/effect.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"

namespace orvanta::boot {

struct LogoRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window pixels, origin bottom-left
};

// Where the logo goes on a window of that size. Pure arithmetic.
LogoRect splash_logo_rect(float window_width, float window_height, int logo_width, int logo_height,
                          float display_ratio);

class SplashScreen {
 public:
  SplashScreen() = default;
  ~SplashScreen();
  SplashScreen(const SplashScreen&) = delete;
  SplashScreen& operator=(const SplashScreen&) = delete;

  // Makes the logo texture and the material, and compiles the effect's program now, so that a
  // shader that does not build is reported before the first frame. An empty logo (0 × 0) shows
  // the background alone. The Device must outlive the splash screen (or call release()).
  Status prepare(render::Device& device, std::shared_ptr<const render::Effect> effect,
                 const loader::SplashSettings& settings, int logo_width, int logo_height,
                 std::span<const std::uint8_t> rgba);
  // One frame into the window.
  Status draw(render::RenderPipeline& pipeline, int window_width, int window_height);
  // Gives the GPU objects back (after the splash has ended).
  void release();
  bool prepared() const { return device_ != nullptr; }

 private:
  render::Device* device_ = nullptr;
  std::unique_ptr<render::MaterialInstance> material_;
  render::TextureHandle logo_;
  int logo_width_ = 0, logo_height_ = 0;
  float display_ratio_ = 1;
  std::array<float, 4> background_{0, 0, 0, 1};
  render::DrawList2D items_;
};

}  // namespace orvanta::boot
