// orvanta-frame-breakdown: the running demonstration's per-frame cost, area by area, natively
// (EGL on Mesa, headless, 1280 × 720): the CPU parts of a frame, the whole frame, and on the GPU
// each camera's pass and the receivers' draws (EngineHost::frame_breakdown says how each figure
// is found), printed as one table of component × area in ms per frame.
// Usage: orvanta-frame-breakdown [frames per figure, 15]   (after make build; part of make bench)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "engine/boot/engine_host.h"
#include "engine/platform/native/native_engine.h"
#include "engine/render/device.h"

namespace {

constexpr int kAreas = 8;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSettleFrames = 10;  // after the camera moves: labels rasterised, meshes rebuilt

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  auto opened =
      orvanta::platform::NativeEngine::open(ORVANTA_WEB_MOBILE, kWidth, kHeight, orvanta::app::demo_application());
  if (!opened) {
    std::fprintf(stderr, "frame_breakdown: %s\n", opened.message().c_str());
    return 1;
  }
  auto& e = **opened;
  auto scene = e.load_launch_scene();
  if (!scene) {
    std::fprintf(stderr, "frame_breakdown: %s\n", scene.message().c_str());
    return 1;
  }
  e.run(std::move(*scene));

  // component → (method, ms per area); rows kept in first-seen order.
  std::vector<std::string> order;
  std::map<std::string, std::pair<std::string, std::vector<double>>> table;
  for (int area = 0; area < kAreas; ++area) {
    auto centre = orvanta::app::area_centre(e.scene(), area);
    if (!centre) {
      std::fprintf(stderr, "frame_breakdown: %s\n", centre.message().c_str());
      return 1;
    }
    if (auto s = orvanta::app::move_game_camera(e.scene(), *centre); !s) {
      std::fprintf(stderr, "frame_breakdown: %s\n", s.message().c_str());
      return 1;
    }
    for (int i = 0; i < kSettleFrames; ++i) (void)e.frame();
    e.finish_gpu();
    auto rows = e.host().frame_breakdown(frames);
    if (!rows) {
      std::fprintf(stderr, "frame_breakdown: %s\n", rows.message().c_str());
      return 1;
    }
    for (const auto& r : *rows) {
      const std::string key = r.side + "  " + r.component;
      auto [it, fresh] = table.try_emplace(key, r.method, std::vector<double>(kAreas, -1));
      if (fresh) order.push_back(key);
      it->second.second[area] = r.ms;
    }
  }

  std::printf("native frame breakdown (llvmpipe, %d x %d), ms per frame, median of %d frames per figure\n", kWidth,
              kHeight, frames);
  std::printf("%-58s", "component \\ area");
  for (int a = 0; a < kAreas; ++a) std::printf(" %7d", a);
  std::printf("\n");
  std::vector<std::string> methods;
  for (const std::string& key : order) {
    const auto& [method, ms] = table[key];
    std::printf("%-58s", key.c_str());
    for (double v : ms) v < 0 ? std::printf(" %7s", "n/a") : std::printf(" %7.3f", v);
    std::printf("\n");
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) methods.push_back(method);
  }
  for (const std::string& m : methods) std::printf("  method: %s\n", m.c_str());
  std::printf("  GPU timer queries: %s\n", e.device().gpu_timers() ? "offered by this context (the \"GPU, timer\" rows)"
                                                                   : "not offered by this context");
  return 0;
}
