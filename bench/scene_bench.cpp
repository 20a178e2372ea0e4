// The demo scene natively, headless: reading the launch scene from bundles already loaded, one
// frame of the first area (layout, the scene renderer, the GPU finishing the frame) at the design
// size (also with its point lights' shadows softened), the lighting system's receiver update over the whole scene, and the lighting system's
// whole per-frame work with shadows on (shadow meshes built and uploaded, receivers filled), and the
// character's skeleton posed. The front end must be built (make build); the engine is opened once
// per process.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "assets/Orvanta-samples/bench_lights.h"
#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta/light_obstacle.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/shadow_map_renderer.h"
#include "engine/core/node.h"
#include "engine/render/material.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/platform/native/native_engine.h"

namespace {

using orvanta::platform::NativeEngine;

NativeEngine* engine() {
  static std::unique_ptr<NativeEngine> e = [] {
    auto opened = NativeEngine::open(ORVANTA_WEB_MOBILE, 1200, 900, orvanta::app::demo_application());
    if (!opened) {
      std::fprintf(stderr, "scene_bench: %s\n", opened.message().c_str());
      return std::unique_ptr<NativeEngine>();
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
    if (!scene) return state.SkipWithError(scene.message().c_str());
    benchmark::DoNotOptimize(scene->get());
    state.PauseTiming();
    scene->reset();  // destruction is not part of loading
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMicrosecond);

// The point lights of the first area ("area_开始"), in tree order.
void first_area_point_lights(orvanta::engine::Node& node, std::vector<orvanta::lighting::LightSource*>& out) {
  for (orvanta::engine::Node* child : node.children()) {
    auto* light = child->get_component<orvanta::lighting::LightSource>();
    if (light && light->kind() == orvanta::lighting::LightKind::Point && node.name() == "area_开始")
      out.push_back(light);
    first_area_point_lights(*child, out);
  }
}

// One frame of the first area; with `piece_size`, large receivers are drawn in pieces of that
// side (0: whole) instead of the lighting system's own; with `shadow_map_every_frame`, the shadow
// map is drawn in every frame, as it was before it was drawn on change only; the first
// `soft_lights` of the area's point lights get a source radius of 12 (soft shadow edges); with
// `bench_lights`, the area shows that many point lights, as the page's ?bench-lights does
// (bench_lights.h).
void first_area_frame(benchmark::State& state, std::optional<float> piece_size, bool shadow_map_every_frame,
                      int soft_lights = 0, int bench_lights = 0) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  auto scene = e->load_launch_scene();
  if (!scene) return state.SkipWithError(scene.message().c_str());
  if (bench_lights > 0)
    if (auto s = orvanta::app::add_bench_lights(**scene, bench_lights); !s)
      return state.SkipWithError(s.message().c_str());
  e->run(std::move(*scene));
  auto centre = orvanta::app::area_centre(e->scene(), 0);
  if (!centre) return state.SkipWithError(centre.message().c_str());
  if (auto s = orvanta::app::move_game_camera(e->scene(), *centre); !s) return state.SkipWithError(s.message().c_str());
  auto* system = orvanta::app::find_lighting_system(*e->scene());
  if (!system) return state.SkipWithError("the stored scene has no LightingSystem");
  system->set_shadow_map_every_frame(shadow_map_every_frame);
  if (piece_size) system->set_piece_size(*piece_size);
  if (soft_lights > 0) {
    std::vector<orvanta::lighting::LightSource*> lights;
    first_area_point_lights(e->scene()->root(), lights);
    if (static_cast<int>(lights.size()) < soft_lights) return state.SkipWithError("the first area has fewer point lights");
    for (int i = 0; i < soft_lights; ++i) lights[static_cast<std::size_t>(i)]->set_source_radius(12);
  }
  // The first frame starts the components and rasterises the labels; the steady frame follows.
  if (auto s = e->frame(); !s) return state.SkipWithError(s.message().c_str());
  e->finish_gpu();
  for (auto _ : state) {
    if (auto s = e->frame(); !s) return state.SkipWithError(s.message().c_str());
    e->finish_gpu();
  }
  e->director().end_scene();
}

// Argument 1: the shadow map drawn in every frame.
void BM_FirstAreaFrame(benchmark::State& state) { first_area_frame(state, std::nullopt, state.range(0) != 0); }
BENCHMARK(BM_FirstAreaFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FirstAreaFrame_PieceSize(benchmark::State& state) {
  first_area_frame(state, static_cast<float>(state.range(0)), false);
}
BENCHMARK(BM_FirstAreaFrame_PieceSize)->ArgName("side")->Arg(0)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// The same frame with none, one or all three of the area's point lights soft (source radius 12):
// what the soft-shadow code costs the receivers those lights reach.
void BM_FirstAreaFrame_SoftShadows(benchmark::State& state) {
  first_area_frame(state, std::nullopt, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FirstAreaFrame_SoftShadows)->ArgName("soft_lights")->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The per-light cost: area 0 with 10 and 20 point lights in all (its own three among them).
void BM_FirstAreaFrame_BenchLights(benchmark::State& state) {
  first_area_frame(state, std::nullopt, false, 0, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FirstAreaFrame_BenchLights)->ArgName("lights")->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// What the lighting update walks over, by its own rule: enabled components of active nodes, a
// receiver only with a 2D renderer on its node; and, for the shadows, the point lights, the
// obstacles and the (first) shadow-map renderer.
struct LightingCensus {
  int lights = 0;
  int point_lights = 0;
  int obstacles = 0;
  std::vector<const orvanta::lighting::LightReceiver*> receivers;
  const orvanta::lighting::ShadowMapRenderer* shadow_map = nullptr;
};

void count_lighting(const orvanta::engine::Node& node, LightingCensus& census) {
  if (!node.active_in_hierarchy()) return;
  for (const orvanta::engine::Component* c : node.components()) {
    if (!c->enabled_in_hierarchy()) continue;
    if (const auto* light = dynamic_cast<const orvanta::lighting::LightSource*>(c)) {
      ++census.lights;
      if (light->kind() == orvanta::lighting::LightKind::Point) ++census.point_lights;
    }
    if (dynamic_cast<const orvanta::lighting::LightObstacle*>(c)) ++census.obstacles;
    const auto* receiver = dynamic_cast<const orvanta::lighting::LightReceiver*>(c);
    if (receiver && node.get_component<orvanta::engine::Renderer2D>()) census.receivers.push_back(receiver);
    const auto* map = dynamic_cast<const orvanta::lighting::ShadowMapRenderer*>(c);
    if (map && !census.shadow_map) census.shadow_map = map;
  }
  for (const orvanta::engine::Node* child : node.children()) count_lighting(*child, census);
}

// Light slots the update filled over all receivers (lightCount of each receiver's instance).
int filled_slots(const LightingCensus& census) {
  int slots = 0;
  for (const auto* receiver : census.receivers) {
    if (!receiver->instance()) continue;
    if (auto count = receiver->instance()->get_floats("lightCount"); count && !count->empty())
      slots += static_cast<int>((*count)[0]);
  }
  return slots;
}

// Receivers whose last update turned shadows on (shadowOnOff 1 in their instance).
int shadowed_receivers(const LightingCensus& census) {
  int shadowed = 0;
  for (const auto* receiver : census.receivers) {
    if (!receiver->instance()) continue;
    if (auto on = receiver->instance()->get_floats("shadowOnOff"); on && !on->empty() && (*on)[0] == 1) ++shadowed;
  }
  return shadowed;
}

// The demonstration's own measurement `name` over the running scene: the very step that the page's
// engine times, so both builds measure the same work.
orvanta::Result<orvanta::boot::SceneBenchmark::Step> demo_step(NativeEngine& e, std::string_view name) {
  for (const orvanta::boot::SceneBenchmark& b : orvanta::app::demo_application().benchmarks)
    if (b.name == name) return b.prepare(*e.scene(), e.device());
  return orvanta::Error{"the demonstration has no benchmark " + std::string(name)};
}

// Runs the launch scene for one frame (components started, every receiver given its material
// instance, the shadow map made) and returns its lighting system; null, with the benchmark
// skipped and the scene ended, when the scene does not start or has none.
orvanta::lighting::LightingSystem* start_demo_scene(NativeEngine& e, benchmark::State& state) {
  auto scene = e.load_launch_scene();
  if (!scene) {
    state.SkipWithError(scene.message().c_str());
    return nullptr;
  }
  e.run(std::move(*scene));
  if (auto s = e.frame(); !s) {
    e.director().end_scene();
    state.SkipWithError(s.message().c_str());
    return nullptr;
  }
  e.finish_gpu();
  auto* system = orvanta::app::find_lighting_system(*e.scene());
  if (!system) {
    e.director().end_scene();
    state.SkipWithError("the stored scene has no LightingSystem yet");
  }
  return system;
}

// The demo scene's lighting update, whatever lights and receivers the stored scene holds: the
// scene runs one frame first, then each iteration is one update_receivers() over the scene root.
void BM_LightingUpdate_DemoScene(benchmark::State& state) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  orvanta::lighting::LightingSystem* system = start_demo_scene(*e, state);
  if (!system) return;
  auto step = demo_step(*e, "lighting-update");
  if (!step) {
    e->director().end_scene();
    return state.SkipWithError(step.message().c_str());
  }
  LightingCensus census;
  count_lighting(e->scene()->root(), census);

  for (auto _ : state) {
    const orvanta::Status s = (*step)();
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
  }
  state.counters["lights"] = census.lights;
  state.counters["receivers"] = static_cast<double>(census.receivers.size());
  state.counters["light_slots"] = filled_slots(census);
  e->director().end_scene();
}
BENCHMARK(BM_LightingUpdate_DemoScene)->Unit(benchmark::kMicrosecond);


// The lighting system's whole frame in the demo scene with the stored scene's shadows on: each
// iteration is one prepare_render() as the director runs it before the cameras are collected —
// the shadow camera following the game camera, the map sized, every shadow-casting point light's
// mesh built from the obstacle outlines and uploaded, every receiver chosen, packed and written.
// Nothing is drawn. The first frame has already made the map and the meshes' buffers, so this is
// the steady frame.
void BM_LightingFrame_DemoScene_Shadows(benchmark::State& state) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  orvanta::lighting::LightingSystem* system = start_demo_scene(*e, state);
  if (!system) return;
  if (!system->enable_shadow()) {
    e->director().end_scene();
    return state.SkipWithError("the stored scene's LightingSystem has shadows off");
  }
  LightingCensus census;
  count_lighting(e->scene()->root(), census);
  if (!census.shadow_map || !census.shadow_map->map_target() || !system->shadow_camera()) {
    e->director().end_scene();
    return state.SkipWithError("shadows are on, but the scene has no shadow map or no shadow camera to draw it");
  }

  auto step = demo_step(*e, "lighting-frame");
  if (!step) {
    e->director().end_scene();
    return state.SkipWithError(step.message().c_str());
  }
  for (auto _ : state) {
    const orvanta::Status s = (*step)();
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
  }
  // Point lights past the shadow map's 32 bits cast no shadow (and give no light).
  const int casters = std::min(census.point_lights, orvanta::lighting::kShadowLightIds);
  std::size_t triangles = 0;
  for (int id = 0; id < casters; ++id) triangles += census.shadow_map->mesh_of(id).triangle_count();
  state.counters["lights"] = census.lights;
  state.counters["receivers"] = static_cast<double>(census.receivers.size());
  state.counters["obstacles"] = census.obstacles;
  state.counters["shadow_lights"] = casters;
  state.counters["shadow_triangles"] = static_cast<double>(triangles);
  state.counters["light_slots"] = filled_slots(census);
  state.counters["shadowed_receivers"] = shadowed_receivers(census);
  e->director().end_scene();
}
BENCHMARK(BM_LightingFrame_DemoScene_Shadows)->Unit(benchmark::kMicrosecond);

// The character's pose update in the demo scene: each iteration advances its skeleton by 1/60 s
// and poses it (the page's engine times the same step as "skeleton-pose").
void BM_SkeletonPose_DemoScene(benchmark::State& state) {
  auto* e = engine();
  if (!e) return state.SkipWithError("the engine did not open");
  if (!start_demo_scene(*e, state)) return;
  auto step = demo_step(*e, "skeleton-pose");
  if (!step) {
    e->director().end_scene();
    return state.SkipWithError(step.message().c_str());
  }
  for (auto _ : state) {
    const orvanta::Status s = (*step)();
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
  }
  e->director().end_scene();
}
BENCHMARK(BM_SkeletonPose_DemoScene)->Unit(benchmark::kMicrosecond);

}  // namespace
