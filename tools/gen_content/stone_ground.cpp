// The stone ground behind every area: irregular cobbles set in mortar, drawn on a torus so that the
// 512 × 512 tile repeats without a seam. Stones are the cells of a periodic Voronoi diagram (seeds
// relaxed a little towards their cells' centroids, positions warped by periodic noise so that the
// joints wander); every quantity below is a function of the wrapped tile position only, which is what
// makes colour and normals seamless.
//
// Relief: each cobble rises from its joint with an exponential shoulder to a domed top, carries a small
// tilt of its own, low bumps and fine grain; the mortar lies about a pixel below the stone edges and is
// sandy. The receiver shader lights a pixel by how far its normal leans towards the light in the plane
// of the ground, so every part of a stone is given some slope: a cobble shows a lit crescent on the
// side facing a light and falls dark on the far side.
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/noise.h"

namespace orvanta::content {
namespace {

constexpr int kSize = 512;
constexpr int kStoneCount = 46;
constexpr std::uint64_t kSeed = 0x0A5E5701E5ull;

struct Stone {
  glm::dvec2 centre{};  // tile units
  double weight;        // power-diagram weight, tile units squared: larger stones have more
  glm::dvec3 colour{};  // base colour
  double height;        // shoulder height in pixels
  double shoulder;      // shoulder width in pixels
  glm::dvec2 tilt{};    // slope of the top, height pixels per pixel
  double dome;          // curvature of the top: height lost per squared pixel from the centre
  double mottling;      // strength of the colour mottling
};

// Offset from b to a on the torus, each component in [-0.5, 0.5).
glm::dvec2 wrapped(glm::dvec2 a, glm::dvec2 b) {
  glm::dvec2 d = a - b;
  d.x -= std::floor(d.x + 0.5);
  d.y -= std::floor(d.y + 0.5);
  return d;
}

std::vector<Stone> place_stones() {
  Random random(kSeed);
  std::vector<glm::dvec2> seeds;
  // Jittered 7 × 7 grid less three cells: even cover without a visible lattice once relaxed and warped.
  for (int gy = 0; gy < 7; ++gy) {
    for (int gx = 0; gx < 7; ++gx) {
      const glm::dvec2 p{(gx + random.uniform(0.1, 0.9)) / 7.0, (gy + random.uniform(0.1, 0.9)) / 7.0};
      seeds.push_back(p);
    }
  }
  // Drop three seeds so that a few stones come out larger (flagstones among the cobbles).
  seeds.erase(seeds.begin() + 40);
  seeds.erase(seeds.begin() + 24);
  seeds.erase(seeds.begin() + 9);

  // Two Lloyd steps on a coarse raster of the torus.
  constexpr int kRaster = 128;
  for (int step = 0; step < 2; ++step) {
    std::vector<glm::dvec2> sum(seeds.size());
    std::vector<int> count(seeds.size(), 0);
    for (int y = 0; y < kRaster; ++y) {
      for (int x = 0; x < kRaster; ++x) {
        const glm::dvec2 p{(x + 0.5) / kRaster, (y + 0.5) / kRaster};
        std::size_t best = 0;
        double best_d = 1e9;
        for (std::size_t i = 0; i < seeds.size(); ++i) {
          const glm::dvec2 d = wrapped(p, seeds[i]);
          const double dd = glm::dot(d, d);
          if (dd < best_d) {
            best_d = dd;
            best = i;
          }
        }
        sum[best] = sum[best] + wrapped(p, seeds[best]);
        ++count[best];
      }
    }
    for (std::size_t i = 0; i < seeds.size(); ++i) {
      if (count[i] == 0) continue;
      glm::dvec2 c = seeds[i] + sum[i] * (1.0 / count[i]) * 0.8;
      c.x -= std::floor(c.x);
      c.y -= std::floor(c.y);
      seeds[i] = c;
    }
  }

  const glm::dvec3 palette[] = {
      rgb8(146, 139, 126),  // warm grey
      rgb8(132, 132, 130),  // neutral grey
      rgb8(150, 136, 116),  // ochre-grey
      rgb8(116, 114, 110),  // dark granite
      rgb8(160, 150, 132),  // sandstone
      rgb8(138, 124, 112),  // rust-grey
      rgb8(136, 134, 122),  // greenish grey
  };
  std::vector<Stone> stones;
  for (const glm::dvec2& c : seeds) {
    Stone s;
    s.centre = c;
    // Weights up to a fifth of a cell's squared radius keep every cell non-empty.
    s.weight = random.uniform(-1.0, 1.0) * (0.2 / (7.0 * 7.0 * 4.0));
    // Variation stays subtle: each stone's hue is pulled a third of the way to one common grey, so
    // that no single stone stands out enough to show where the tile repeats.
    const glm::dvec3 base = lerp(palette[random.next() % std::size(palette)], rgb8(140, 134, 124), 0.35);
    const double shade = random.uniform(0.89, 1.08);
    s.colour = {base.r * shade * random.uniform(0.97, 1.03), base.g * shade,
                base.b * shade * random.uniform(0.97, 1.03)};
    s.height = random.uniform(7.0, 11.0);
    s.shoulder = random.uniform(9.0, 15.0);
    const double angle = random.uniform(0.0, kTwoPi);
    const double slope = random.uniform(0.02, 0.09);
    const SinCos sc = sincos(angle);
    s.tilt = {sc.c * slope, sc.s * slope};
    s.mottling = random.uniform(0.09, 0.2);
    s.dome = random.uniform(0.006, 0.009);
    stones.push_back(s);
  }
  return stones;
}

struct GroundSample {
  glm::dvec3 colour{};
  double height = 0.0;
};

GroundSample sample_ground(const std::vector<Stone>& stones, double px, double py) {
  const double u = px / kSize;
  const double v = py / kSize;

  // Wandering joints: warp the position before looking up the cell.
  constexpr double kWarp = 7.0 / kSize;
  constexpr double kRoughness = 1.6 / kSize;
  const glm::dvec2 p{u + kWarp * tile_fbm(u, v, 4, 3, 0.5, 11u) + kRoughness * tile_fbm(u, v, 32, 2, 0.5, 13u),
                     v + kWarp * tile_fbm(u, v, 4, 3, 0.5, 12u) + kRoughness * tile_fbm(u, v, 32, 2, 0.5, 14u)};

  std::size_t nearest = 0;
  double nearest_d2 = 1e9;
  for (std::size_t i = 0; i < stones.size(); ++i) {
    const glm::dvec2 d = wrapped(p, stones[i].centre);
    const double d2 = glm::dot(d, d) - stones[i].weight;
    if (d2 < nearest_d2) {
      nearest_d2 = d2;
      nearest = i;
    }
  }
  const Stone& stone = stones[nearest];
  const glm::dvec2 to_nearest = wrapped(p, stone.centre);

  // Distance to the cell's edge (the nearest bisector), in pixels, with the corners rounded by a
  // log-sum-exp smooth minimum over the bisectors.
  constexpr double kRound = 3.0;
  double edges[kStoneCount];
  int edge_count = 0;
  double edge_min = 1e9;
  for (std::size_t j = 0; j < stones.size(); ++j) {
    if (j == nearest) continue;
    const glm::dvec2 to_other = wrapped(p, stones[j].centre);
    const glm::dvec2 between = to_nearest - to_other;
    const double gap = glm::length(between);
    if (gap <= 0.0) continue;
    const double e = (glm::dot(to_other, to_other) - stones[j].weight - nearest_d2) / (2.0 * gap) * kSize;
    if (e < 6.0 * kRound + 40.0) edges[edge_count++] = e;
    edge_min = std::min(edge_min, e);
  }
  double sum = 0.0;
  for (int k = 0; k < edge_count; ++k) {
    if (edges[k] - edge_min < 6.0 * kRound) sum += dexp(-(edges[k] - edge_min) / kRound);
  }
  const double edge = edge_min - kRound * dlog(sum);

  // Joint half-width varies along the joints.
  const double joint = 2.4 + 1.3 * tile_fbm(u, v, 8, 2, 0.5, 21u);
  const double inside = edge - joint;  // pixels from the stone's rim, negative in the mortar
  const double on_stone = glm::smoothstep(-0.7, 0.7, inside);

  // Shared fine grain (sand in the mortar, crystals in the stone).
  const double grain = tile_fbm(u, v, 128, 2, 0.6, 31u);
  const double speck = tile_fbm(u, v, 256, 1, 0.5, 32u);
  // Mineral flecks: small dark and light spots, 96 cells across the tile.
  const CellSample fleck = cell_noise(u * 96.0, v * 96.0, 96, 33u);
  // A third of the cells hold a fleck, of varied size.
  const double fleck_size = ((fleck.id >> 16) % 3u == 0u) ? 0.1 + 0.22 * ((fleck.id >> 8) & 0xFF) / 255.0 : 0.0;
  const double fleck_mask = 1.0 - glm::smoothstep(fleck_size - 0.09, fleck_size, fleck.f1);
  const double fleck_tone = (fleck.id & 1u) ? 1.0 : -1.0;

  // Stone relief.
  const double rise = 1.0 - dexp(-std::max(inside, 0.0) / stone.shoulder);
  const glm::dvec2 local = to_nearest * static_cast<double>(kSize);
  const double bumps = tile_fbm(u, v, 16, 3, 0.5, 41u);
  const double stone_height = stone.height * rise +
                              rise * (glm::dot(stone.tilt, local) - stone.dome * glm::dot(local, local) + 1.6 * bumps) +
                              0.35 * grain + 0.15 * speck;
  // Mortar: a pixel below the rims, rough.
  const double mortar_height = -1.0 + 0.45 * grain + 0.25 * speck;

  GroundSample out;
  out.height = mix(mortar_height, stone_height, on_stone);

  // Stone colour: the stone's base, mottled, grainy, darker towards its worn rim.
  const double mottle = tile_fbm(u, v, 8, 4, 0.55, 51u + static_cast<std::uint32_t>(nearest));
  const double veins = tile_fbm(u + 0.31, v, 12, 3, 0.6, 61u);
  glm::dvec3 stone_colour = stone.colour * (1.0 + stone.mottling * mottle);
  stone_colour = stone_colour * (1.0 + 0.07 * grain + 0.05 * speck);
  stone_colour = stone_colour * (1.0 - 0.12 * glm::smoothstep(0.55, 0.75, veins));  // darker mineral bands
  stone_colour = stone_colour * (1.0 + 0.09 * fleck_tone * fleck_mask);
  stone_colour = stone_colour * mix(0.7, 1.0, glm::smoothstep(0.0, 9.0, inside));
  // Mortar colour: dusty dark sand, darkest down in the joint.
  const double depth = clamp01(-inside / (joint + 1.0));
  glm::dvec3 mortar_colour =
      rgb8(74, 68, 60) * (1.0 + 0.28 * grain + 0.12 * speck + 0.35 * fleck_mask * (fleck_tone + 0.5));
  mortar_colour = mortar_colour * mix(1.0, 0.72, depth);
  // Dirt and wear over the whole ground, across stones and joints alike.
  const double dirt = tile_fbm(u, v, 3, 3, 0.5, 71u);
  out.colour = lerp(mortar_colour, stone_colour, on_stone) * (0.96 + 0.09 * dirt);
  return out;
}

}  // namespace

ColourAndNormals draw_stone_ground() {
  const std::vector<Stone> stones = place_stones();
  Image colour(kSize, kSize, 3);
  HeightField heights(kSize, kSize);
  for_each_row(kSize, [&](int y) {
    for (int x = 0; x < kSize; ++x) {
      const GroundSample s = sample_ground(stones, x + 0.5, y + 0.5);
      colour.set_rgb(x, y, s.colour);
      heights.at(x, y) = s.height;
    }
  });
  return {std::move(colour), normal_map(heights, 2.5, Edges::wrap)};
}

}  // namespace orvanta::content
