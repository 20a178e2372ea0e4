// Light packing cost per frame: 500 light snapshots, 100 receivers, each receiver choosing its
// lights (layer rule, strength ranking beyond capacity) and packing its three blocks.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "assets/Orvanta/light_packing.h"
#include "assets/Orvanta/light_selection.h"

namespace {

using namespace orvanta::lighting;

// Everything derives from the index, so a given count yields the same lights in every run; shape
// fields are filled whatever the kind_code.
std::vector<LightInput> make_lights(int count) {
  std::vector<LightInput> lights;
  for (int i = 0; i < count; ++i) {
    LightInput l;
    // Starting at 1 keeps keys distinct and nonzero.
    l.key = static_cast<std::uint64_t>(i + 1);
    l.kind_code = i % 6;
    l.position = {static_cast<float>((i * 37) % 4000), static_cast<float>((i * 91) % 3000)};
    l.rotation = static_cast<float>(i % 360);
    l.layers = i % 7 == 0 ? 3u : 1u;
    l.outer_radius = 300, l.inner_radius = 200, l.falloff = 2;
    l.rect_size = {150, 150};
    l.radius = 140, l.sides = 5, l.rect_width = 300, l.rect_height = 20;
    l.falloff_range = 40, l.falloff_exponent = 2;
    l.vertices = {glm::vec2{-50, -50}, {-50, 50}, {169.3f, 135}, {120.9f, -124.4f}};
    // Both must follow the vertices above: x averages (-50 - 50 + 169.3 + 120.9) / 4 = 47.55.
    l.vertex_count = 4, l.vertex_mean = {47.55f, 2.65f};
    lights.push_back(l);
  }
  return lights;
}

void BM_PackReceivers(benchmark::State& state) {
  const int light_count = static_cast<int>(state.range(0));
  const int receiver_count = static_cast<int>(state.range(1));
  const std::vector<LightInput> lights = make_lights(light_count);
  std::vector<ReceiverView> receivers;
  for (int r = 0; r < receiver_count; ++r) {
    const float x = static_cast<float>((r * 173) % 4000), y = static_cast<float>((r * 59) % 3000);
    // As bits, 2 overlaps only the lights' 3, not their 1: with 500 lights, 72 of them (every
    // seventh from 0).
    receivers.push_back({r % 5 == 0 ? 2u : 1u, {{x, y}, {x + 256, y + 256}}});
  }
  // One chooser per receiver, made outside the timed loop, so any state it keeps carries over
  // between iterations.
  std::vector<LightChooser> choosers(receivers.size());
  std::vector<std::uint32_t> chosen;
  LightUniformsBlock uniforms;
  LightParametricBlock parametric;
  ParamsBlock params;
  for (auto _ : state) {
    for (std::size_t r = 0; r < receivers.size(); ++r) {
      // Must precede pack_lights, which reads the indices left in chosen; the vector is shared by
      // all receivers.
      choosers[r].choose(lights, receivers[r], {}, chosen);
      pack_lights(lights, chosen, uniforms, parametric, params);
      benchmark::DoNotOptimize(uniforms);
      benchmark::DoNotOptimize(parametric);
    }
  }
  // An item is one receiver, so the rate reads as receivers per second.
  state.SetItemsProcessed(state.iterations() * receiver_count);
}
// Arguments are lights, then receivers.
BENCHMARK(BM_PackReceivers)->Args({500, 100})->Args({20, 23})->Unit(benchmark::kMicrosecond);

}  // namespace
