// The demo scene natively, headless: reading the launch scene from bundles already loaded, and
// one frame of the first area (layout, the scene renderer, the GPU finishing the frame) at the
// design size. The front end must be built (make build); the engine is opened once per process.
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "tools/frame/native_engine.h"

namespace {

orvanta::frame::NativeEngine* engine() {
  static std::unique_ptr<orvanta::frame::NativeEngine> e = [] {
    auto opened = orvanta::frame::NativeEngine::open(ORVANTA_WEB_MOBILE, 1200, 900);
    if (!opened) {
      std::fprintf(stderr, "scene_bench: %s\n", opened.error().c_str());
      return std::unique_ptr<orvanta::frame::NativeEngine>();
    }
    return std::move(*opened);
  }();
  return e.get();
}

void BM_SceneLoad(benchmark::State& state) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  for (auto _ : state) {
    auto scene = e->load_launch_scene();
    if (!scene) return state.SkipWithError(scene.error().c_str());
    benchmark::DoNotOptimize(scene->get());
    state.PauseTiming();
    scene->reset();  // destruction is not part of loading
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMicrosecond);

void BM_FirstAreaFrame(benchmark::State& state) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  auto scene = e->load_launch_scene();
  if (!scene) return state.SkipWithError(scene.error().c_str());
  e->run(std::move(*scene));
  auto centre = e->area_centre(0);
  if (!centre) return state.SkipWithError(centre.error().c_str());
  if (auto s = e->move_game_camera(*centre); !s) return state.SkipWithError(s.error().c_str());
  // The first frame starts the components and rasterises the labels; the steady frame follows.
  if (auto s = e->frame(); !s) return state.SkipWithError(s.error().c_str());
  e->finish_gpu();
  for (auto _ : state) {
    if (auto s = e->frame(); !s) return state.SkipWithError(s.error().c_str());
    e->finish_gpu();
  }
  e->director().end_scene();
}
BENCHMARK(BM_FirstAreaFrame)->Unit(benchmark::kMillisecond);

}  // namespace
