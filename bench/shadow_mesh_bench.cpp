// Shadow-mesh cost per light and frame: one warmed-up ShadowMeshBuilder rebuilding the mesh of a
// light whose position moves a little every frame, as a light carried by a moving node does.
//   Demo:   the demo's case, a 300 px light among seven boxes.
//   Field:  200 obstacles (boxes, turned bars, concave stars) scattered over 2400 × 2400 px,
//           most of them crossing or touching others, with a 600 px light in the middle
//           (range: the number of obstacles).
//   Inside: the field's obstacles packed into the light's disc, every edge in reach.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "assets/Orvanta/shadow_geometry.h"

namespace {

using orvanta::lighting::ShadowMesh;
using orvanta::lighting::ShadowMeshBuilder;
using Outline = std::vector<glm::vec2>;

Outline box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

Outline turned_box(glm::vec2 c, float hx, float hy, float radians) {
  const glm::vec2 u(std::cos(radians), std::sin(radians)), v(-std::sin(radians), std::cos(radians));
  return {c - hx * u - hy * v, c + hx * u - hy * v, c + hx * u + hy * v, c - hx * u + hy * v};
}

Outline star(glm::vec2 c, int tips, float inner, float outer) {
  Outline o;
  for (int i = 0; i < 2 * tips; ++i) {
    const float a = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(tips);
    o.push_back(c + (i % 2 == 0 ? outer : inner) * glm::vec2(std::cos(a), std::sin(a)));
  }
  return o;
}

std::vector<Outline> demo_obstacles() {
  return {box(60, -20, 100, 20),   box(-140, 40, -90, 90), box(-30, -160, 30, -120), box(150, 150, 210, 200),
          box(-250, -40, -200, 10), box(20, 100, 60, 260),  turned_box({-120, -120}, 30, 12, 0.6f)};
}

// `count` obstacles scattered over a square of side `extent` about the origin, keeping a small
// clearing for the light.
std::vector<Outline> field_obstacles(int count, float extent) {
  std::uint32_t state = 12345;
  auto next = [&]() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return static_cast<float>(state & 0xffffff) / static_cast<float>(0x1000000);
  };
  std::vector<Outline> out;
  while (static_cast<int>(out.size()) < count) {
    const glm::vec2 c((next() - 0.5f) * extent, (next() - 0.5f) * extent);
    if (std::hypot(c.x, c.y) < 40) continue;
    switch (out.size() % 3) {
      case 0: out.push_back(box(c.x, c.y, c.x + 10 + next() * 40, c.y + 10 + next() * 40)); break;
      case 1: out.push_back(turned_box(c, 10 + next() * 50, 3, next() * 3.2f)); break;
      default: out.push_back(star(c, 5, 6, 12 + next() * 14)); break;
    }
  }
  return out;
}

void run(benchmark::State& state, const std::vector<Outline>& obstacles, float radius) {
  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  builder.build({0, 0}, radius, obstacles, mesh);
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++ % 64) / 64.0f * 2 * std::numbers::pi_v<float>;
    builder.build({8 * std::cos(t), 8 * std::sin(t)}, radius, obstacles, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(mesh.triangle_count());
  state.SetItemsProcessed(state.iterations());
}

void BM_ShadowMeshDemo(benchmark::State& state) { run(state, demo_obstacles(), 300); }
BENCHMARK(BM_ShadowMeshDemo)->Unit(benchmark::kMicrosecond);

void BM_ShadowMeshField(benchmark::State& state) {
  run(state, field_obstacles(static_cast<int>(state.range(0)), 2400), 600);
}
BENCHMARK(BM_ShadowMeshField)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_ShadowMeshInside(benchmark::State& state) {
  run(state, field_obstacles(static_cast<int>(state.range(0)), 800), 600);
}
BENCHMARK(BM_ShadowMeshInside)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
