// Shadow-mesh cost per light and frame: one warmed-up ShadowMeshBuilder rebuilding the mesh of a
// light whose position moves a little every frame, as a light carried by a moving node does.
//   Demo:       the demo's case, a 300 px light among seven boxes.
//   Field:      200 obstacles (boxes, turned bars, concave stars) scattered over 2400 × 2400 px,
//               most of them crossing or touching others, with a 600 px light in the middle
//               (range: the number of obstacles).
//   Inside:     the field's obstacles packed into the light's disc, every edge in reach.
//   Boxes:      N segments, all in reach: N/4 axis-aligned boxes that never overlap or touch,
//               scattered over a 600 px light's disc (range: N, fitted to N log N).
//   BruteForce: the classic O(N²) visibility fan over the same 1,000 segments, a yardstick for
//               the builder; it reports how many times faster the builder does the same job.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "assets/Orvanta/shadow_geometry.h"

namespace {

using orvanta::lighting::ShadowMesh;
using orvanta::lighting::ShadowMeshBuilder;
using orvanta::lighting::ShadowMeshSummary;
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

// A fixed xorshift sequence: every run scatters the same obstacles.
struct Xorshift {
  std::uint32_t state = 12345;
  std::uint32_t next() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return state;
  }
  float unit() { return static_cast<float>(next() & 0xffffff) / static_cast<float>(0x1000000); }  // [0, 1)
  std::size_t below(std::size_t n) { return next() % n; }
};

std::vector<Outline> demo_obstacles() {
  return {box(60, -20, 100, 20),   box(-140, 40, -90, 90), box(-30, -160, 30, -120), box(150, 150, 210, 200),
          box(-250, -40, -200, 10), box(20, 100, 60, 260),  turned_box({-120, -120}, 30, 12, 0.6f)};
}

// `count` obstacles scattered over a square of side `extent` about the origin, keeping a small
// clearing for the light.
std::vector<Outline> field_obstacles(int count, float extent) {
  Xorshift random;
  auto next = [&] { return random.unit(); };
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

// Where the light is at a given frame: circling 8 px about the origin, once every 64 frames.
glm::vec2 light_at(int frame) {
  const float t = static_cast<float>(frame % 64) / 64.0f * 2 * std::numbers::pi_v<float>;
  return {8 * std::cos(t), 8 * std::sin(t)};
}

void run(benchmark::State& state, const std::vector<Outline>& obstacles, float radius) {
  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  const ShadowMeshSummary summary = builder.build({0, 0}, radius, obstacles, mesh);
  int frame = 0;
  for (auto _ : state) {
    builder.build(light_at(frame++), radius, obstacles, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["edges"] = summary.edges_in_reach;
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

// The light of the N-segment cases, and how far its boxes keep from it and from its rim: more
// than the 8 px it moves by, so every segment stays in reach and none comes near the light.
constexpr float kBoxesRadius = 600;
constexpr float kBoxesClearing = 24;

// `segments` / 4 axis-aligned boxes inside the disc of radius `radius` about the origin. Each box
// has a cell of its own in a grid sized to the count, takes 30 to 70 % of its side and keeps 5 %
// from its borders, so no two boxes overlap or touch; the cells are drawn at random from those
// that lie `clearing` inside the rim and `clearing` away from the origin, so the boxes spread over
// the whole disc.
std::vector<Outline> disc_boxes(int segments, float radius, float clearing) {
  const std::size_t count = static_cast<std::size_t>(segments / 4);
  // About a third more cells than boxes: room to scatter them.
  double side = std::sqrt(std::numbers::pi * radius * radius / (1.35 * static_cast<double>(count)));
  std::vector<glm::vec2> cells;  // lower-left corners
  for (;; side *= 0.95) {
    cells.clear();
    const int half = static_cast<int>(std::ceil(radius / side));
    for (int iy = -half; iy < half; ++iy)
      for (int ix = -half; ix < half; ++ix) {
        const glm::vec2 lo(static_cast<float>(ix * side), static_cast<float>(iy * side));
        const glm::vec2 hi = lo + static_cast<float>(side);
        const glm::vec2 farthest(std::max(-lo.x, hi.x), std::max(-lo.y, hi.y));
        const glm::vec2 nearest(std::clamp(0.0f, lo.x, hi.x), std::clamp(0.0f, lo.y, hi.y));
        if (std::hypot(farthest.x, farthest.y) <= radius - clearing && std::hypot(nearest.x, nearest.y) >= clearing)
          cells.push_back(lo);
      }
    if (cells.size() >= count) break;
  }
  Xorshift random;
  std::vector<Outline> out;
  const float cell = static_cast<float>(side), margin = 0.05f * cell;
  for (std::size_t i = 0; i < count; ++i) {
    std::swap(cells[i], cells[i + random.below(cells.size() - i)]);
    const float w = (0.3f + 0.4f * random.unit()) * cell, h = (0.3f + 0.4f * random.unit()) * cell;
    const float x0 = cells[i].x + margin + random.unit() * (cell - 2 * margin - w);
    const float y0 = cells[i].y + margin + random.unit() * (cell - 2 * margin - h);
    out.push_back(box(x0, y0, x0 + w, y0 + h));
  }
  return out;
}

// One light's mesh over N segments in reach; the fit over N shows the builder's N log N.
void BM_ShadowMeshBoxes(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  run(state, disc_boxes(segments, kBoxesRadius, kBoxesClearing), kBoxesRadius);
  if (state.counters["edges"] != segments) state.SkipWithError("not every segment is in the light's reach");
  state.SetComplexityN(segments);
}
BENCHMARK(BM_ShadowMeshBoxes)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

// The classic visibility fan, O(N²): a ray from the light through every distinct segment end and
// a hair to either side of it, and one per arc step of the disc so that open stretches follow the
// circle; every ray is tested against every segment for its nearest hit (the radius if none), and
// the hits, sorted by angle, are fanned about the light. It covers the same area as the builder's
// mesh (up to the hair-wide wedges it cuts across at each corner) but takes none of its care: no
// clipping to the disc, no merging of collinear pieces, slivers kept. A yardstick only.
class BruteForceFan {
 public:
  void build(glm::vec2 light, float radius, const std::vector<Outline>& outlines, ShadowMesh& mesh) {
    mesh.vertices.clear();
    segments_.clear();
    ends_.clear();
    for (const Outline& outline : outlines)
      for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        segments_.push_back({static_cast<double>(a.x) - light.x, static_cast<double>(a.y) - light.y,
                             static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y});
        ends_.push_back(a);
      }
    std::sort(ends_.begin(), ends_.end(), [](glm::vec2 p, glm::vec2 q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
    ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());

    angles_.clear();
    constexpr double kHair = 1e-5;  // radians
    for (const glm::vec2 p : ends_) {
      const double a = std::atan2(static_cast<double>(p.y) - light.y, static_cast<double>(p.x) - light.x);
      angles_.insert(angles_.end(), {a - kHair, a, a + kHair});
    }
    const int arc_steps = static_cast<int>(std::ceil(2 * std::numbers::pi / orvanta::lighting::arc_step_angle(radius)));
    for (int k = 0; k < arc_steps; ++k) angles_.push_back(-std::numbers::pi + 2 * std::numbers::pi * k / arc_steps);

    hits_.clear();
    for (const double a : angles_) {
      const double dx = std::cos(a), dy = std::sin(a);
      double nearest = radius;
      for (const Segment& s : segments_) {
        const double denominator = dx * s.ey - dy * s.ex;
        if (denominator == 0) continue;                                   // parallel to the ray
        const double along_ray = (s.px * s.ey - s.py * s.ex) / denominator;
        const double along_segment = (s.px * dy - s.py * dx) / denominator;  // 0 to 1 on the segment
        if (along_ray > 0 && along_ray < nearest && along_segment >= 0 && along_segment <= 1) nearest = along_ray;
      }
      hits_.push_back({a, nearest * dx, nearest * dy});
    }
    std::sort(hits_.begin(), hits_.end(), [](const Hit& p, const Hit& q) { return p.angle < q.angle; });

    for (std::size_t i = 0; i < hits_.size(); ++i) {
      const Hit& p = hits_[i];
      const Hit& q = hits_[(i + 1) % hits_.size()];
      mesh.vertices.insert(mesh.vertices.end(),
                           {light, light + glm::vec2(static_cast<float>(p.x), static_cast<float>(p.y)),
                            light + glm::vec2(static_cast<float>(q.x), static_cast<float>(q.y))});
    }
  }

 private:
  struct Segment {
    double px, py;  // its first end, relative to the light
    double ex, ey;  // to its second end
  };
  struct Hit {
    double angle;
    double x, y;  // relative to the light
  };
  std::vector<Segment> segments_;
  std::vector<glm::vec2> ends_;
  std::vector<double> angles_;
  std::vector<Hit> hits_;
};

double mesh_area(const ShadowMesh& mesh) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    const glm::vec2 a = mesh.vertices[i], b = mesh.vertices[i + 1], c = mesh.vertices[i + 2];
    area += 0.5 * (static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x));
  }
  return area;
}

// The brute-force fan over the Boxes case's segments, with the builder timed on the same light
// path right after it: builder_speedup is how many times faster the builder is, area_ratio the
// fan's area over the builder mesh's (near 1: both did the same job).
void BM_ShadowMeshBruteForce(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int segments = static_cast<int>(state.range(0));
  const std::vector<Outline> obstacles = disc_boxes(segments, kBoxesRadius, kBoxesClearing);
  BruteForceFan brute;
  ShadowMesh brute_mesh;
  brute.build(light_at(0), kBoxesRadius, obstacles, brute_mesh);
  int frame = 0;
  const Clock::time_point brute_start = Clock::now();
  for (auto _ : state) {
    brute.build(light_at(frame++), kBoxesRadius, obstacles, brute_mesh);
    benchmark::DoNotOptimize(brute_mesh.vertices.data());
  }
  const double brute_seconds =
      std::chrono::duration<double>(Clock::now() - brute_start).count() / static_cast<double>(state.iterations());

  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  builder.build(light_at(0), kBoxesRadius, obstacles, mesh);
  // Enough builds for a tenth of a second, in rounds so the clock is read rarely.
  int builds = 0;
  const Clock::time_point builder_start = Clock::now();
  double builder_elapsed = 0;
  while (builder_elapsed < 0.1) {
    for (int i = 0; i < 64; ++i, ++builds) {
      builder.build(light_at(builds), kBoxesRadius, obstacles, mesh);
      benchmark::DoNotOptimize(mesh.vertices.data());
    }
    builder_elapsed = std::chrono::duration<double>(Clock::now() - builder_start).count();
  }
  const double builder_seconds = builder_elapsed / builds;

  brute.build(light_at(0), kBoxesRadius, obstacles, brute_mesh);
  builder.build(light_at(0), kBoxesRadius, obstacles, mesh);
  state.counters["builder_us"] = builder_seconds * 1e6;
  state.counters["builder_speedup"] = brute_seconds / builder_seconds;
  state.counters["area_ratio"] = mesh_area(brute_mesh) / mesh_area(mesh);
  state.counters["triangles"] = static_cast<double>(brute_mesh.triangle_count());
}
BENCHMARK(BM_ShadowMeshBruteForce)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
