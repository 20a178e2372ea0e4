// The barrier tile set, 192 × 192: 36 tiles of 32 × 32 (tile_set.h says which is which) — dressed stone
// blocks for the outer wall, brick walls with their ends, boulders and rubble — and its normal map.
//
// Every tile is drawn on its own, from its own seed, in tile pixels: a tile's colour, coverage and
// height depend on nothing outside it, and its normal map is made from its own height field with the
// edges clamped, so no slope reaches across a tile border. Walls end at the border in half a mortar
// joint (the mortar lies low), which is what lets any two wall tiles stand side by side.
//
// Relief, in pixels: mortar lies near 0, stone blocks and bricks rise with a bevel of a few pixels to
// a rough face, cracks cut into them; boulders are domes with crevices, up to 9 px high. Rocks cast a
// soft contact shadow (black at partial alpha) on the floor beneath; the normal map is exactly flat
// (128, 128, 255) wherever the colour map is fully transparent. Coverage and colour are averaged over
// 4 × 4 samples per pixel.
#include <array>
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/noise.h"
#include "tools/gen_content/tile_set.h"

namespace orvanta::content {
namespace {

constexpr int kSuper = 4;
constexpr double kMortar = 1.2;  // half a joint between blocks; the joint at a tile border is split alike

struct TileSample {
  glm::dvec3 colour{};
  double alpha = 1.0;
  double height = 0.0;
};

double noise(glm::dvec2 p, double scale, std::uint32_t seed) {
  return periodic_noise(p.x / scale, p.y / scale, 4096, seed);
}
double fbm(glm::dvec2 p, double scale, std::uint32_t seed) {
  return (noise(p, scale, seed) + 0.5 * noise(p, scale * 0.5, seed + 1u) + 0.25 * noise(p, scale * 0.25, seed + 2u)) /
         1.75;
}

// Signed distance to a box with rounded corners (centre, half extents, corner radius).
double rounded_box(glm::dvec2 p, glm::dvec2 centre, glm::dvec2 half, double radius) {
  const glm::dvec2 d = p - centre;
  const double qx = std::abs(d.x) - (half.x - radius);
  const double qy = std::abs(d.y) - (half.y - radius);
  const glm::dvec2 outside{std::max(qx, 0.0), std::max(qy, 0.0)};
  return glm::length(outside) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Wear common to stone and brick: a crack across the tile, moss, weathering.
struct Wear {
  TileWear kind = TileWear::plain;
  glm::dvec2 crack_a{};
  glm::dvec2 crack_b{};
  std::uint32_t seed = 0;
};

Wear make_wear(TileWear kind, std::uint32_t seed) {
  Random random(seed);
  Wear w;
  w.kind = kind;
  w.seed = seed;
  // A crack from the upper part of one side to the lower part of the other.
  w.crack_a = {random.uniform(3.0, 12.0), random.uniform(2.0, 12.0)};
  w.crack_b = {random.uniform(20.0, 29.0), random.uniform(20.0, 30.0)};
  return w;
}

// Distance to the crack, pixels (large when the tile has none).
double crack_distance(const Wear& w, glm::dvec2 p) {
  if (w.kind != TileWear::cracked) return 1e9;
  const glm::dvec2 warp{1.6 * noise(p, 4.0, w.seed + 11u), 1.6 * noise(p, 4.0, w.seed + 12u)};
  return segment_distance(p + warp, w.crack_a, w.crack_b).distance;
}

// Moss cover in [0, 1]; `low` is how far down in a joint or crevice the point lies (0 on a face).
double moss(const Wear& w, glm::dvec2 p, double low) {
  if (w.kind != TileWear::mossy) return 0.0;
  const double patch = fbm(p, 9.0, w.seed + 21u) + 0.45 * low;
  return glm::smoothstep(0.3, 0.55, patch);
}

glm::dvec3 apply_moss(glm::dvec3 c, double cover, glm::dvec2 p, std::uint32_t seed) {
  const glm::dvec3 moss_colour = lerp(rgb8(64, 92, 40), rgb8(98, 120, 52), 0.5 + 0.5 * noise(p, 1.6, seed + 31u));
  return lerp(c, moss_colour, cover * 0.9);
}

// ---------------------------------------------------------------------------------------------
// Stone blocks

struct Rect {
  double x0, y0, x1, y1;
};

const std::vector<Rect>& block_layout(int layout) {
  static const std::array<std::vector<Rect>, 12> layouts = {{
      {{0, 0, 32, 16}, {0, 16, 16, 32}, {16, 16, 32, 32}},
      {{0, 0, 32, 32}},
      {{0, 0, 20, 14}, {20, 0, 32, 14}, {0, 14, 12, 32}, {12, 14, 32, 32}},
      {{0, 0, 16, 16}, {16, 0, 32, 16}, {0, 16, 32, 32}},
      {{0, 0, 32, 10}, {0, 10, 32, 21}, {0, 21, 32, 32}},
      {{0, 0, 14, 32}, {14, 0, 32, 18}, {14, 18, 32, 32}},
      {{0, 0, 18, 18}, {18, 0, 32, 11}, {18, 11, 32, 32}, {0, 18, 18, 32}},
      {{0, 0, 32, 20}, {0, 20, 20, 32}, {20, 20, 32, 32}},
      {{0, 0, 11, 16}, {11, 0, 32, 16}, {0, 16, 21, 32}, {21, 16, 32, 32}},
      {{0, 0, 32, 32}},
      {{0, 0, 16, 32}, {16, 0, 32, 32}},
      {{0, 0, 24, 12}, {24, 0, 32, 12}, {0, 12, 8, 32}, {8, 12, 32, 22}, {8, 22, 32, 32}},
  }};
  return layouts[static_cast<std::size_t>(layout)];
}

TileSample sample_block(const TileInfo& info, const Wear& wear, glm::dvec2 p) {
  const std::vector<Rect>& rects = block_layout(info.layout);
  std::size_t index = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1) index = i;
  }
  const Rect& r = rects[index];
  const glm::dvec2 centre{(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5};
  const glm::dvec2 half{(r.x1 - r.x0) * 0.5 - kMortar, (r.y1 - r.y0) * 0.5 - kMortar};
  const bool weathered = wear.kind == TileWear::weathered;
  // Chipped, uneven arrises: more so on weathered stone.
  const double chip = (weathered ? 1.1 : 0.55) * noise(p, 2.6, wear.seed + 41u) +
                      (weathered ? 0.6 : 0.25) * noise(p, 1.2, wear.seed + 42u);
  const double inside = -(rounded_box(p, centre, half, 2.2) + std::max(chip, -0.3));
  const double on_stone = glm::smoothstep(-0.5, 0.5, inside);
  const std::uint32_t block_seed = hash32(wear.seed + 97u * static_cast<std::uint32_t>(index));

  // Heights: a bevel of 3 px up to a rough, slightly tilted face.
  Random random(block_seed);
  const glm::dvec2 tilt{random.uniform(-0.05, 0.05), random.uniform(-0.05, 0.05)};
  const double face =
      3.6 + glm::dot(p - centre, tilt) + 0.55 * fbm(p, 7.0, block_seed) + 0.22 * noise(p, 1.3, block_seed + 1u);
  const double bevel = glm::smoothstep(0.0, 3.2, inside);
  double stone_height = mix(0.9, face, bevel);
  const double mortar_height = 0.35 + 0.3 * noise(p, 1.5, wear.seed + 43u);

  // Colours: each block its own sandstone grey, mottled, darker at its arris.
  const glm::dvec3 palette[] = {rgb8(150, 143, 128), rgb8(138, 134, 126), rgb8(156, 146, 124), rgb8(130, 126, 119),
                                rgb8(146, 136, 120)};
  glm::dvec3 stone = palette[block_seed % std::size(palette)] * random.uniform(0.9, 1.06);
  if (weathered) stone = stone * 0.8;
  stone = stone * (1.0 + 0.1 * fbm(p, 6.0, block_seed + 2u) + 0.06 * noise(p, 0.9, block_seed + 3u));
  stone = stone * mix(0.72, 1.0, glm::smoothstep(0.0, 3.5, inside));
  if (weathered) stone = stone * (1.0 - 0.18 * glm::smoothstep(0.1, 0.5, fbm(p, 8.0, wear.seed + 44u)));
  glm::dvec3 mortar = rgb8(80, 74, 66) * (1.0 + 0.2 * noise(p, 1.1, wear.seed + 45u));

  const double crack = crack_distance(wear, p);
  const double in_crack = 1.0 - glm::smoothstep(0.3, 1.1, crack);
  stone_height -= 2.2 * in_crack * bevel;
  stone = lerp(stone, rgb8(52, 48, 44), in_crack * 0.85);

  TileSample s;
  s.height = mix(mortar_height, stone_height, on_stone);
  s.colour = lerp(mortar, stone, on_stone);
  const double low = 1.0 - glm::smoothstep(0.0, 4.0, inside);
  const double cover = moss(wear, p, low);
  s.colour = apply_moss(s.colour, cover, p, wear.seed);
  s.height += 0.5 * cover;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Brickwork

constexpr double kCourse = 8.0;      // course height
constexpr double kBrick = 16.0;      // brick length
constexpr double kBrickJoint = 1.0;  // half a joint

// How far from the tile's west side (in the wall's own frame, u along the wall) the broken end of the
// brickwork lies, per course, with a ragged edge.
double broken_end(int course, double v, std::uint32_t seed) {
  static constexpr double kStagger[4] = {3.0, 10.0, 5.0, 12.0};
  return kStagger[course] + 1.4 * periodic_noise(v / 2.2, course * 3.1, 4096, seed);
}

TileSample sample_brick(const TileInfo& info, const Wear& wear, glm::dvec2 p) {
  const bool down = info.kind == TileKind::brick_down || info.kind == TileKind::brick_down_north ||
                    info.kind == TileKind::brick_down_south;
  // (u, v): along and across the wall.
  const double u = down ? p.y : p.x;
  const double v = down ? p.x : p.y;
  const int course = std::clamp(static_cast<int>(std::floor(v / kCourse)), 0, 3);
  const double offset = (course % 2 == 1) ? kBrick * 0.5 : 0.0;
  const double k = std::floor((u + offset) / kBrick);
  const double u0 = std::max(0.0, k * kBrick - offset);
  const double u1 = std::min(static_cast<double>(kTileSize), (k + 1.0) * kBrick - offset);
  const double v0 = course * kCourse;
  const glm::dvec2 q{u, v};
  const double brick_sd = rounded_box(q, {(u0 + u1) * 0.5, v0 + kCourse * 0.5},
                                      {(u1 - u0) * 0.5 - kBrickJoint, kCourse * 0.5 - kBrickJoint}, 1.3) +
                          0.35 * noise(p, 1.7, wear.seed + 51u);

  // Where the brickwork exists at all (signed, negative inside).
  double material = -1e9;
  const double tile = kTileSize;
  switch (info.kind) {
    case TileKind::brick_across_west:
    case TileKind::brick_down_north: material = broken_end(course, v, wear.seed) - u; break;
    case TileKind::brick_across_east:
    case TileKind::brick_down_south: material = broken_end(course, v, wear.seed + 1u) - (tile - u); break;
    case TileKind::brick_pillar: {
      const double west = broken_end(course, v, wear.seed) - u;
      const double east = broken_end(3 - course, v, wear.seed + 1u) - (tile - u);
      const double north = 2.5 + 1.2 * noise(p, 2.0, wear.seed + 2u) - v;
      const double south = v - (tile - 2.5 - 1.2 * noise(p, 2.0, wear.seed + 3u));
      material = std::max(std::max(west, east), std::max(north, south));
      break;
    }
    default: break;
  }

  const std::uint32_t brick_seed = hash32(static_cast<std::int32_t>(k) + 7, course, wear.seed);
  Random random(brick_seed);
  const glm::dvec3 palette[] = {rgb8(152, 72, 50), rgb8(138, 62, 44), rgb8(166, 88, 60),
                                rgb8(118, 54, 40), rgb8(148, 82, 62), rgb8(158, 96, 70)};
  glm::dvec3 brick = palette[brick_seed % std::size(palette)] * random.uniform(0.9, 1.07);
  brick = brick * (1.0 + 0.09 * fbm(p, 4.0, brick_seed) + 0.07 * noise(p, 0.8, brick_seed + 1u));
  const double inside = -brick_sd;
  brick = brick * mix(0.78, 1.0, glm::smoothstep(0.0, 2.0, inside));
  const double on_brick = glm::smoothstep(-0.4, 0.4, inside);
  const double face = 3.0 + 0.3 * fbm(p, 3.0, brick_seed + 2u) + random.uniform(-0.3, 0.3);
  double brick_height = mix(0.9, face, glm::smoothstep(0.0, 2.0, inside));
  const glm::dvec3 mortar = rgb8(164, 156, 140) * (0.92 + 0.12 * noise(p, 1.0, wear.seed + 52u));
  const double mortar_height = 0.7 + 0.25 * noise(p, 1.4, wear.seed + 53u);

  const double crack = crack_distance(wear, p);
  const double in_crack = 1.0 - glm::smoothstep(0.3, 1.0, crack);
  brick_height -= 2.0 * in_crack * on_brick;
  brick = lerp(brick, rgb8(60, 34, 28), in_crack * 0.85);

  TileSample s;
  s.height = mix(mortar_height, brick_height, on_brick);
  s.colour = lerp(mortar, brick, on_brick);
  const double cover = moss(wear, p, 1.0 - on_brick);
  s.colour = apply_moss(s.colour, cover, p, wear.seed);
  s.height += 0.4 * cover;
  s.alpha = material <= 0.0 ? 1.0 : 0.0;
  if (material > 0.0) s.height = 0.0;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Boulders and rubble

struct Rock {
  glm::dvec2 centre{};
  glm::dvec2 radii{};
  double angle;     // radians
  double height;    // pixels at the crown
  double rough;     // outline irregularity, share of the radius
  double flat_top;  // 0 domed, towards 1 a flat crown
  glm::dvec3 colour{};
  std::uint32_t seed;
};

struct RockHit {
  double sd = 1e9;    // signed distance to the outline, pixels
  double height = 0;  // surface height, pixels
  double rel = 1;     // 0 at the crown, 1 at the outline
  const Rock* rock = nullptr;
};

RockHit hit_rock(const Rock& r, glm::dvec2 p) {
  const SinCos sc = sincos(-r.angle);
  const glm::dvec2 d = p - r.centre;
  const glm::dvec2 q{d.x * sc.c - d.y * sc.s, d.x * sc.s + d.y * sc.c};
  const glm::dvec2 n{q.x / r.radii.x, q.y / r.radii.y};
  const double rho = glm::length(n);
  const double theta = datan2(n.y, n.x);
  // The outline wobbles round the ellipse; noise over the angle, periodic round the circle.
  const double around = (theta + kPi) / kTwoPi;
  const double wobble = 1.0 + r.rough * (periodic_noise(around * 7.0, 0.5, 7, r.seed) +
                                         0.5 * periodic_noise(around * 14.0, 1.5, 14, r.seed + 1u));
  const double scale = std::min(r.radii.x, r.radii.y);
  RockHit h;
  h.rock = &r;
  h.sd = (rho - wobble) * scale;
  h.rel = clamp01(rho / wobble);
  const double dome = std::sqrt(std::max(0.0, 1.0 - dpow(h.rel, 2.0 + 4.0 * r.flat_top)));
  // Facets and crevices: cellular noise over the rock's surface.
  const CellSample cell = cell_noise(p.x / 5.0 + r.seed % 97u, p.y / 5.0, 4096, r.seed + 2u);
  const double crevice = 1.0 - glm::smoothstep(0.0, 0.18, cell.f2 - cell.f1);
  h.height = r.height * dome + 0.9 * fbm(p, 6.0, r.seed + 3u) * dome - 1.2 * crevice * dome;
  return h;
}

std::vector<Rock> boulders(int layout, std::uint32_t seed) {
  Random random(seed);
  auto rock = [&](glm::dvec2 c, glm::dvec2 radii, double angle_deg, double height, double rough, double flat) {
    const glm::dvec3 palette[] = {rgb8(128, 122, 114), rgb8(114, 110, 106), rgb8(138, 126, 110), rgb8(122, 116, 100)};
    // One draw per statement: the operands of an operator are evaluated in no fixed order.
    const glm::dvec3 base = palette[random.next() % std::size(palette)];
    const double shade = random.uniform(0.92, 1.06);
    return Rock{c,
                radii,
                angle_deg * (kPi / 180.0),
                height,
                rough,
                flat,
                base * shade,
                static_cast<std::uint32_t>(random.next())};
  };
  switch (layout) {
    case 0: return {rock({16, 16}, {12, 11}, 0, 9, 0.08, 0.1)};
    case 1: return {rock({16, 16}, {12.5, 9}, 24, 8, 0.07, 0.3)};
    case 2: return {rock({13, 18.5}, {9.5, 8.5}, -10, 8, 0.1, 0.1), rock({23, 10}, {6, 5}, 30, 5.5, 0.1, 0.2)};
    case 3: return {rock({16, 16}, {11.5, 11}, 10, 9, 0.16, 0.0)};
    case 4:
      return {rock({11, 11.5}, {7.5, 6.5}, 0, 6.5, 0.1, 0.1), rock({21.5, 15}, {7.5, 7}, 40, 7, 0.1, 0.2),
              rock({15, 23}, {6, 5}, -20, 5, 0.12, 0.1)};
    default: return {rock({16, 16}, {12.5, 11.5}, -15, 8, 0.07, 0.8)};
  }
}

std::vector<Rock> rubble(int layout, std::uint32_t seed) {
  Random random(seed);
  std::vector<Rock> stones;
  const int count = 7 + static_cast<int>(random.next() % 5u);
  // Bigger stones first and near the middle, smaller ones spilling round them.
  for (int i = 0; i < count; ++i) {
    const double spread = 4.0 + 1.6 * i;
    const double radius = std::max(2.6, 6.5 - 0.45 * i + random.uniform(-0.8, 0.8));
    glm::dvec2 c{16.0 + random.uniform(-spread, spread), 16.0 + random.uniform(-spread, spread)};
    c.x = std::clamp(c.x, radius + 3.5, kTileSize - radius - 3.5);
    c.y = std::clamp(c.y, radius + 3.5, kTileSize - radius - 3.5);
    const glm::dvec3 palette[] = {rgb8(132, 126, 116), rgb8(112, 108, 102), rgb8(146, 136, 118), rgb8(120, 112, 100)};
    glm::dvec3 colour = palette[random.next() % std::size(palette)];
    colour = colour * random.uniform(0.88, 1.08);
    // One heap holds broken brick among its stones.
    if (layout == 3 && i % 3 == 1) colour = rgb8(142, 70, 50) * random.uniform(0.9, 1.05);
    const double aspect = random.uniform(0.7, 1.0);
    stones.push_back({c,
                      {radius, radius * aspect},
                      random.uniform(0.0, kPi),
                      radius * random.uniform(0.6, 0.85),
                      layout == 3 ? 0.16 : 0.12,
                      random.uniform(0.0, 0.5),
                      colour,
                      static_cast<std::uint32_t>(random.next())});
  }
  return stones;
}

TileSample sample_rocks(const std::vector<Rock>& rocks, const Wear& wear, glm::dvec2 p) {
  RockHit top;
  double union_sd = 1e9;
  double shadow_sd = 1e9;
  const glm::dvec2 shadow_offset{1.3, 1.7};  // the shadow falls a little towards the lower right
  for (const Rock& r : rocks) {
    const RockHit h = hit_rock(r, p);
    union_sd = std::min(union_sd, h.sd);
    // Where rocks overlap the highest surface shows; outside all of them the nearest gives the colour.
    const bool better = top.rock == nullptr || (h.sd < 0.0 && (top.sd >= 0.0 || h.height > top.height)) ||
                        (h.sd >= 0.0 && top.sd >= 0.0 && h.sd < top.sd);
    if (better) top = h;
    shadow_sd = std::min(shadow_sd, hit_rock(r, p - shadow_offset).sd - 0.8);
  }
  TileSample s;
  const Rock& r = *top.rock;
  glm::dvec3 c = r.colour * (1.0 + 0.12 * fbm(p, 5.0, r.seed + 4u) + 0.07 * noise(p, 0.9, r.seed + 5u));
  // Darker towards the base and in the crevices, a paler crown.
  c = c * mix(1.06, 0.7, glm::smoothstep(0.55, 1.0, top.rel));
  const CellSample cell = cell_noise(p.x / 5.0 + r.seed % 97u, p.y / 5.0, 4096, r.seed + 2u);
  const double crevice = 1.0 - glm::smoothstep(0.0, 0.18, cell.f2 - cell.f1);
  c = c * (1.0 - 0.3 * crevice * (1.0 - top.rel));
  if (wear.kind == TileWear::weathered) c = c * (0.84 + 0.1 * noise(p, 3.0, wear.seed + 61u));
  // Lichen: small pale flecks.
  const CellSample lichen = cell_noise(p.x / 3.0, p.y / 3.0, 4096, r.seed + 6u);
  if ((lichen.id & 15u) == 0u) c = lerp(c, rgb8(168, 164, 118), 0.45 * (1.0 - glm::smoothstep(0.1, 0.3, lichen.f1)));
  const double cover = moss(wear, p, top.rel * 0.8);
  c = apply_moss(c, cover * glm::smoothstep(0.0, 1.5, -top.sd), p, wear.seed);

  const double rock_alpha = union_sd <= 0.0 ? 1.0 : 0.0;
  const double shadow = 0.5 * (1.0 - glm::smoothstep(-1.0, 2.6, shadow_sd));
  // Rocks stand clear of the tile's border, their shadows fade out before it: nothing is cut off
  // where the neighbour is empty floor.
  const double border = std::min(std::min(p.x, kTileSize - p.x), std::min(p.y, kTileSize - p.y));
  s.alpha = (rock_alpha + (1.0 - rock_alpha) * shadow) * glm::smoothstep(1.0, 2.6, border);
  s.colour = rock_alpha > 0.0 ? c : rgb8(10, 9, 8);
  s.height = union_sd <= 0.0 ? std::max(0.0, top.height) + 0.4 * cover : 0.0;
  return s;
}

// ---------------------------------------------------------------------------------------------

struct TileDrawing {
  TileInfo info;
  Wear wear;
  std::vector<Rock> rocks;
};

TileSample sample(const TileDrawing& t, glm::dvec2 p) {
  switch (t.info.kind) {
    case TileKind::block: return sample_block(t.info, t.wear, p);
    case TileKind::boulder:
    case TileKind::rubble: return sample_rocks(t.rocks, t.wear, p);
    default: return sample_brick(t.info, t.wear, p);
  }
}

}  // namespace

ColourAndNormals draw_barrier_tiles() {
  constexpr int kPage = kTileSize * kTileColumns;
  Image colour(kPage, kPage, 4);
  Image normals(kPage, kPage, 3);
  std::vector<TileDrawing> tiles;
  for (int id = 0; id < kTileCount; ++id) {
    const std::uint32_t seed = hash32(0xB4A1u + 7919u * static_cast<std::uint32_t>(id));
    TileDrawing t{kTiles[id], make_wear(kTiles[id].wear, seed), {}};
    if (t.info.kind == TileKind::boulder) t.rocks = boulders(t.info.layout, seed);
    if (t.info.kind == TileKind::rubble) t.rocks = rubble(t.info.layout, seed);
    tiles.push_back(std::move(t));
  }
  for_each_row(kTileCount, [&](int id) {
    const TileDrawing& t = tiles[static_cast<std::size_t>(id)];
    const int ox = (id % kTileColumns) * kTileSize;
    const int oy = (id / kTileColumns) * kTileSize;
    HeightField heights(kTileSize, kTileSize);
    std::vector<double> alpha(static_cast<std::size_t>(kTileSize) * kTileSize);
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        glm::dvec3 weighted{};
        glm::dvec3 plain{};
        double a = 0.0;
        double h = 0.0;
        for (int sy = 0; sy < kSuper; ++sy) {
          for (int sx = 0; sx < kSuper; ++sx) {
            const TileSample s = sample(t, {x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper});
            weighted = weighted + s.colour * s.alpha;
            plain = plain + s.colour;
            a += s.alpha;
            h += s.height;
          }
        }
        constexpr double kInv = 1.0 / (kSuper * kSuper);
        // Colour under partial coverage is the covered samples' colour (no dark fringe when filtered).
        const glm::dvec3 c = a > 0.0 ? weighted * (1.0 / a) : plain * kInv;
        colour.set_rgba(ox + x, oy + y, c, a * kInv);
        alpha[static_cast<std::size_t>(y) * kTileSize + x] = a * kInv;
        heights.at(x, y) = h * kInv;
      }
    }
    const Image n = normal_map(heights, 1.0, Edges::clamp);
    for (int y = 0; y < kTileSize; ++y) {
      for (int x = 0; x < kTileSize; ++x) {
        // Exactly flat wherever the stored alpha is 0.
        const bool clear = alpha[static_cast<std::size_t>(y) * kTileSize + x] < 0.5 / 255.0;
        normals.set_rgb(ox + x, oy + y,
                        clear ? glm::dvec3{0.5, 0.5, 1.0} : glm::dvec3{n.at(x, y, 0), n.at(x, y, 1), n.at(x, y, 2)});
      }
    }
  });
  return {std::move(colour), std::move(normals)};
}

}  // namespace orvanta::content
