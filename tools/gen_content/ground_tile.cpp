// The floor tile of the tile map, 32 × 32 RGB: trodden earth with a little grit, three small pebbles and
// three sparse, dull tufts of grass, drawn on a torus so that it repeats without a seam. The map lays it 900
// times in a 30 × 30 grid, so it keeps its contrast low and has no feature that would print a grid:
// the tufts and pebbles are small and irregularly placed, the mottling is soft.
//
// Everything is a function of the wrapped position (noise from noise.h with whole periods, tufts and
// pebbles found through offsets on the torus). Colour is averaged over 4 × 4 samples per pixel.
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/noise.h"

namespace orvanta::content {
namespace {

constexpr int kSize = 32;
constexpr int kSuper = 4;

// Offset from b to a on the torus of the tile, in pixels, each component in [-16, 16).
glm::dvec2 wrapped(glm::dvec2 a, glm::dvec2 b) {
  glm::dvec2 d = a - b;
  d.x -= kSize * std::floor(d.x / kSize + 0.5);
  d.y -= kSize * std::floor(d.y / kSize + 0.5);
  return d;
}

struct Blade {
  glm::dvec2 root{};
  glm::dvec2 tip{};
  double width;
  glm::dvec3 colour{};
};

struct Pebble {
  glm::dvec2 centre{};
  double radius;
  glm::dvec3 colour{};
};

struct Ground {
  std::vector<Blade> blades;
  std::vector<Pebble> pebbles;
};

Ground place() {
  Random random(0x6A0D71Eull);
  Ground g;
  const glm::dvec2 tufts[] = {{6.5, 9.0}, {21.0, 4.5}, {17.5, 24.0}};
  for (const glm::dvec2& root : tufts) {
    const int blades = 5 + static_cast<int>(random.next() % 3u);
    for (int i = 0; i < blades; ++i) {
      const double angle = random.uniform(0.0, kTwoPi);
      const SinCos sc = sincos(angle);
      const glm::dvec2 base = root + glm::dvec2{random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0)};
      const double len = random.uniform(2.5, 5.0);
      g.blades.push_back({base, base + glm::dvec2{sc.c, sc.s} * len, random.uniform(0.45, 0.7),
                          lerp(rgb8(86, 92, 48), rgb8(108, 112, 58), random.uniform())});
    }
  }
  const glm::dvec2 pebbles[] = {{27.0, 14.0}, {11.5, 20.0}, {3.0, 28.5}};
  for (const glm::dvec2& c : pebbles) {
    g.pebbles.push_back({c, random.uniform(0.9, 1.4), lerp(rgb8(100, 86, 68), rgb8(112, 98, 80), random.uniform())});
  }
  return g;
}

glm::dvec3 sample(const Ground& g, glm::dvec2 p) {
  const double u = p.x / kSize;
  const double v = p.y / kSize;
  // Earth: soft mottling between two browns, fine grit, a few darker damp patches.
  const double mottle = tile_fbm(u, v, 2, 3, 0.5, 301u);
  glm::dvec3 c = lerp(rgb8(92, 74, 54), rgb8(112, 90, 64), 0.5 + 0.5 * mottle);
  c = c * (1.0 + 0.08 * tile_fbm(u, v, 16, 2, 0.6, 302u));
  const CellSample grit = cell_noise(u * 16.0, v * 16.0, 16, 303u);
  if ((grit.id & 3u) == 0u)
    c = c * (1.0 + ((grit.id >> 2) & 1u ? 0.1 : -0.1) * (1.0 - glm::smoothstep(0.1, 0.25, grit.f1)));
  c = c * (1.0 - 0.08 * glm::smoothstep(0.2, 0.6, tile_fbm(u, v, 4, 2, 0.5, 304u)));

  for (const Pebble& pb : g.pebbles) {
    const double d = glm::length(wrapped(p, pb.centre)) - pb.radius;
    // A darker ring where the pebble sits in the earth, then the pebble.
    c = lerp(c, c * 0.85, clamp01(1.0 - d / 0.8) * 0.7);
    if (d < 0.0) c = lerp(pb.colour * 0.8, pb.colour * 1.05, clamp01(-d / pb.radius));
  }
  for (const Blade& b : g.blades) {
    const glm::dvec2 o = wrapped(p, b.root);
    const SegmentDistance s = segment_distance(o, {0.0, 0.0}, b.tip - b.root);
    const double w = b.width * (1.0 - 0.7 * s.t);
    if (s.distance < w) c = b.colour * (0.85 + 0.25 * s.t);
  }
  return c;
}

}  // namespace

Image draw_ground_tile() {
  const Ground g = place();
  Image image(kSize, kSize, 3);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      glm::dvec3 sum{};
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) sum = sum + sample(g, {x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper});
      }
      image.set_rgb(x, y, sum * (1.0 / (kSuper * kSuper)));
    }
  }
  return image;
}

}  // namespace orvanta::content
