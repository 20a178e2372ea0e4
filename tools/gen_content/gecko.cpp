// The gecko seen from above: 619 × 642, head up, four splayed legs with toe pads, a long tail that
// sweeps down and to the right. It is drawn as a signed distance field built from tapered capsules:
// the spine (snout to tail tip) is one chain of them, each leg is a chain (upper limb, lower limb,
// palm), each toe a thin capsule ending in an oval pad; the parts are joined with smooth minima so that
// legs grow out of the body with a fillet. The eyes are spheres bulging at the sides of the head.
//
// Colour: green above, turning yellow along the flanks, yellow spots down the back and tail, fine
// granular scales, a darker outline; amber eyes with slit pupils. Coverage is supersampled 4 × 4 where
// a pixel lies on the outline; outside the gecko the colour map is transparent and carries the outline
// colour, so filtering at the edge never bleeds black.
//
// Relief: every part has a rounded cross-section (a flattened circle of the part's radius), so the
// body is a low dome, legs and toes are rods, the eyes bulge; spots and scales stand slightly proud.
// The normal map (RGB, no alpha) is exactly flat, (128, 128, 255), wherever the gecko's coverage is zero.
#include <array>
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/noise.h"

namespace orvanta::content {
namespace {

constexpr int kWidth = 619;
constexpr int kHeight = 642;

// ---------------------------------------------------------------------------------------------
// Shape description

enum class Group { body, limb, toe, pad };

struct Capsule {
  glm::dvec2 a{};
  glm::dvec2 b{};
  double ra;
  double rb;
  Group group;
  int leg;            // which leg a limb, toe or pad belongs to; -1 for the body
  double spine_s;     // arclength of a along the spine (body only), in pixels
  double spine_len;   // length of this capsule's axis (body only)
  glm::dvec2 axis{};  // direction of the toe (pads only): the lamellae run across it
};

struct Spot {
  glm::dvec2 centre{};
  double radius;
};

struct Eye {
  glm::dvec2 centre{};
  double radius;
  glm::dvec2 forward{};  // towards the snout
};

// Capsules that can reach into each 16 × 16 pixel cell, in drawing order: a point only visits these.
constexpr int kCell = 16;
constexpr int kCellsX = (kWidth + kCell - 1) / kCell;
constexpr int kCellsY = (kHeight + kCell - 1) / kCell;

struct Gecko {
  std::vector<Capsule> capsules;
  std::vector<std::vector<std::size_t>> cells;  // kCellsX × kCellsY lists of capsule indices
  std::vector<Spot> spots;
  std::array<Eye, 2> eyes;
  std::array<glm::dvec2, 2> nostrils{};
  double spine_length = 0.0;
};

// Catmull–Rom point on the span p1–p2.
glm::dvec2 catmull_rom(glm::dvec2 p0, glm::dvec2 p1, glm::dvec2 p2, glm::dvec2 p3, double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  auto axis = [&](double a, double b, double c, double d) {
    return 0.5 *
           ((2.0 * b) + (-a + c) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t2 + (-a + 3.0 * b - 3.0 * c + d) * t3);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}
double catmull_rom(double p0, double p1, double p2, double p3, double t) {
  return catmull_rom({p0, 0}, {p1, 0}, {p2, 0}, {p3, 0}, t).x;
}

struct SpinePoint {
  glm::dvec2 p{};
  double r;
};

void add_spine(Gecko& g) {
  // Snout to tail tip; radius is the half-width of the body there.
  const SpinePoint keys[] = {
      {{300, 42}, 22},  {{301, 62}, 37},   {{303, 86}, 46},  {{305, 110}, 50}, {{307, 134}, 40},   {{310, 160}, 29},
      {{312, 190}, 33}, {{313, 222}, 41},  {{314, 258}, 48}, {{313, 300}, 52}, {{310, 345}, 50},   {{306, 390}, 41},
      {{303, 430}, 31}, {{303, 478}, 26},  {{313, 528}, 21}, {{344, 572}, 17}, {{398, 601}, 13.5}, {{458, 611}, 10},
      {{514, 599}, 7},  {{556, 575}, 4.6}, {{579, 552}, 3},
  };
  constexpr int n = static_cast<int>(std::size(keys));
  constexpr int kSteps = 16;
  std::vector<SpinePoint> dense;
  for (int i = 0; i + 1 < n; ++i) {
    const SpinePoint& k0 = keys[std::max(i - 1, 0)];
    const SpinePoint& k1 = keys[i];
    const SpinePoint& k2 = keys[i + 1];
    const SpinePoint& k3 = keys[std::min(i + 2, n - 1)];
    for (int s = 0; s < kSteps; ++s) {
      const double t = static_cast<double>(s) / kSteps;
      dense.push_back({catmull_rom(k0.p, k1.p, k2.p, k3.p, t), catmull_rom(k0.r, k1.r, k2.r, k3.r, t)});
    }
  }
  dense.push_back(keys[n - 1]);
  double s = 0.0;
  for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
    const double len = glm::length(dense[i + 1].p - dense[i].p);
    g.capsules.push_back({dense[i].p, dense[i + 1].p, dense[i].r, dense[i + 1].r, Group::body, -1, s, len});
    s += len;
  }
  g.spine_length = s;
}

struct LegPlan {
  glm::dvec2 shoulder{};
  glm::dvec2 elbow{};
  glm::dvec2 wrist{};
  double r_upper;
  double r_lower;
  double toe_spread;  // degrees between the outermost toes
  double toe_length;
  bool mirrored;  // right-hand leg: toe order runs the other way round
};

void add_leg(Gecko& g, const LegPlan& leg, int index) {
  g.capsules.push_back({leg.shoulder, leg.elbow, leg.r_upper, leg.r_upper * 0.82, Group::limb, index, 0, 0});
  g.capsules.push_back({leg.elbow, leg.wrist, leg.r_upper * 0.8, leg.r_lower, Group::limb, index, 0, 0});
  g.capsules.push_back({leg.wrist, leg.wrist, leg.r_lower * 1.25, leg.r_lower * 1.25, Group::limb, index, 0, 0});
  const glm::dvec2 along = normalize_or_zero(leg.wrist - leg.elbow);
  const double base = datan2(along.y, along.x);
  // Five toes fanned about the lower limb's direction: the inner toe is the shortest, the middle
  // ones the longest; each ends in a broad round pad.
  const double lengths[] = {0.62, 0.9, 1.0, 0.92, 0.74};
  for (int t = 0; t < 5; ++t) {
    const int k = leg.mirrored ? 4 - t : t;
    const double angle = base + (t - 2) * (leg.toe_spread / 4.0) * (kPi / 180.0);
    const SinCos sc = sincos(angle);
    const glm::dvec2 dir{sc.c, sc.s};
    const double len = leg.toe_length * lengths[k];
    const glm::dvec2 root = leg.wrist + dir * (leg.r_lower * 0.6);
    const glm::dvec2 tip = leg.wrist + dir * len;
    g.capsules.push_back({root, tip, 4.8, 3.6, Group::toe, index, 0, 0});
    // The pad is an oval along the toe, broader than the toe: the gecko's clinging disc.
    const double pad = 5.8 + 1.4 * lengths[k];
    g.capsules.push_back({tip - dir * 3.5, tip + dir * 1.5, pad, pad, Group::pad, index, 0, 0, dir});
  }
}

// How far from the middle of its axis a capsule (with the fillets it makes) can matter.
double capsule_limit(const Capsule& c) {
  const double reach = std::max(c.ra, c.rb) + 20.0;
  return glm::length(c.b - c.a) * 0.5 + reach;
}

Gecko build_gecko() {
  Gecko g;
  add_spine(g);
  // Front legs reach forwards, hind legs backwards; both sides a little different, as a live animal.
  add_leg(g, {{276, 252}, {200, 236}, {172, 184}, 18.0, 12.0, 150, 36, false}, 0);
  add_leg(g, {{350, 250}, {426, 230}, {456, 180}, 18.0, 12.0, 150, 36, true}, 1);
  add_leg(g, {{280, 384}, {200, 362}, {174, 440}, 20.0, 13.0, 160, 40, true}, 2);
  add_leg(g, {{334, 382}, {414, 356}, {444, 434}, 20.0, 13.0, 160, 40, false}, 3);

  // Eyes at the back corners of the head, bulging past its outline.
  const glm::dvec2 forward = normalize_or_zero(glm::dvec2{300, 42} - glm::dvec2{305, 108});
  const glm::dvec2 side = perp(forward);
  const glm::dvec2 eye_base = glm::dvec2{304, 97};
  g.eyes[0] = {eye_base + side * 38.0, 13.5, forward};
  g.eyes[1] = {eye_base - side * 38.0, 13.5, forward};
  g.nostrils[0] = glm::dvec2{300, 34} + side * 8.0;
  g.nostrils[1] = glm::dvec2{300, 34} - side * 8.0;

  // Spots: rows down the back and tail, jittered, sized by the local width.
  Random random(0x6EC0u);
  double s = 150.0;
  std::size_t segment = 0;
  while (s < g.spine_length - 30.0) {
    while (segment + 1 < g.capsules.size() && g.capsules[segment].group == Group::body &&
           g.capsules[segment].spine_s + g.capsules[segment].spine_len < s) {
      ++segment;
    }
    const Capsule& c = g.capsules[segment];
    const double t = (s - c.spine_s) / std::max(c.spine_len, 1e-9);
    const glm::dvec2 p = lerp(c.a, c.b, t);
    const double r = mix(c.ra, c.rb, t);
    const glm::dvec2 n = perp(normalize_or_zero(c.b - c.a));
    // Lateral rows where the body is wide enough, one central row along the thin tail.
    if (r > 22.0) {
      for (double lateral : {-0.5, 0.5}) {
        if (random.uniform() < 0.15) continue;
        const double jitter = random.uniform(-0.14, 0.14);
        g.spots.push_back(
            {p + n * (r * (lateral + jitter)) + glm::dvec2{0, random.uniform(-6, 6)}, r * random.uniform(0.1, 0.25)});
      }
      if (random.uniform() < 0.55) {
        g.spots.push_back(
            {p + n * (r * random.uniform(-0.15, 0.15)) + glm::dvec2{0, 12}, r * random.uniform(0.08, 0.16)});
      }
    } else {
      // Along the tail, blotches of uneven size, now and then a pair side by side.
      if (random.uniform() < 0.3) {
        for (double lateral : {-0.35, 0.35}) {
          g.spots.push_back({p + n * (r * lateral), std::max(1.8, r * random.uniform(0.2, 0.3))});
        }
      } else if (random.uniform() < 0.85) {
        g.spots.push_back({p + n * (r * random.uniform(-0.3, 0.3)), std::max(2.0, r * random.uniform(0.25, 0.5))});
      }
    }
    s += std::max(11.0, r * random.uniform(0.7, 1.1));
  }
  // A few small spots on the head, between and behind the eyes.
  g.spots.push_back({{294, 74}, 4.5});
  g.spots.push_back({{313, 72}, 4.0});
  g.spots.push_back({{304, 118}, 6.0});
  g.spots.push_back({{291, 140}, 4.0});
  g.spots.push_back({{321, 142}, 4.5});

  // Index the capsules by cell with the reach test of evaluate() widened by the cell's half-diagonal,
  // so that a point sees every capsule that the full list would let through.
  g.cells.resize(static_cast<std::size_t>(kCellsX) * kCellsY);
  const double half_diagonal = kCell * 0.7072;
  for (int cy = 0; cy < kCellsY; ++cy) {
    for (int cx = 0; cx < kCellsX; ++cx) {
      const glm::dvec2 centre{(cx + 0.5) * kCell, (cy + 0.5) * kCell};
      for (std::size_t i = 0; i < g.capsules.size(); ++i) {
        const Capsule& c = g.capsules[i];
        const double limit = capsule_limit(c) + half_diagonal;
        const glm::dvec2 d = centre - lerp(c.a, c.b, 0.5);
        if (glm::dot(d, d) <= limit * limit) g.cells[static_cast<std::size_t>(cy) * kCellsX + cx].push_back(i);
      }
    }
  }
  return g;
}

// ---------------------------------------------------------------------------------------------
// Field evaluation

struct Field {
  double sdf = 1e9;       // signed distance to the outline in pixels, negative inside
  double radius = 1.0;    // radius of the part that dominates here (for the cross-section)
  double body = 0.0;      // weight of the body among the parts here
  double pad = 0.0;       // weight of the toe pads
  double flatten = 0.6;   // cross-section squash of the dominant part
  glm::dvec2 pad_axis{};  // direction of the toe whose pad this is
};

// A tapered capsule's distance (approximate for unequal radii) and radius at the nearest axis point.
struct CapsuleHit {
  double sdf;
  double radius;
};
CapsuleHit capsule_sdf(const Capsule& c, glm::dvec2 p) {
  const SegmentDistance d = segment_distance(p, c.a, c.b);
  const double r = mix(c.ra, c.rb, d.t);
  return {d.distance - r, r};
}

// Smooth union of two fields; the blend width k controls the fillet.
Field blend(const Field& a, const Field& b, double k) {
  const double h = clamp01(0.5 + 0.5 * (b.sdf - a.sdf) / k);
  Field f;
  f.sdf = mix(b.sdf, a.sdf, h) - k * h * (1.0 - h);
  f.radius = mix(b.radius, a.radius, h);
  f.body = mix(b.body, a.body, h);
  f.pad = mix(b.pad, a.pad, h);
  f.flatten = mix(b.flatten, a.flatten, h);
  f.pad_axis = h > 0.5 ? a.pad_axis : b.pad_axis;
  return f;
}

Field evaluate(const Gecko& g, glm::dvec2 p) {
  Field body;
  body.body = 1.0;
  body.flatten = 0.55;
  std::array<Field, 4> limbs;
  std::array<Field, 4> toes;
  for (auto& f : limbs) f.flatten = 0.75;
  for (auto& f : toes) f.flatten = 0.8;
  const int cx = std::clamp(static_cast<int>(std::floor(p.x / kCell)), 0, kCellsX - 1);
  const int cy = std::clamp(static_cast<int>(std::floor(p.y / kCell)), 0, kCellsY - 1);
  for (std::size_t index : g.cells[static_cast<std::size_t>(cy) * kCellsX + cx]) {
    const Capsule& c = g.capsules[index];
    // Cheap reject: far enough that neither the part nor its fillet can reach p.
    const double limit = capsule_limit(c);
    const glm::dvec2 dm = p - lerp(c.a, c.b, 0.5);
    if (glm::dot(dm, dm) > limit * limit) continue;
    const CapsuleHit hit = capsule_sdf(c, p);
    switch (c.group) {
      case Group::body:
        if (hit.sdf < body.sdf) {
          body.sdf = hit.sdf;
          body.radius = hit.radius;
        }
        break;
      case Group::limb: {
        Field& f = limbs[static_cast<std::size_t>(c.leg)];
        if (hit.sdf < f.sdf) {
          f.sdf = hit.sdf;
          f.radius = hit.radius;
        }
        break;
      }
      case Group::toe:
      case Group::pad: {
        Field& f = toes[static_cast<std::size_t>(c.leg)];
        Field part;
        part.sdf = hit.sdf;
        part.radius = hit.radius;
        part.flatten = 0.8;
        part.pad = c.group == Group::pad ? 1.0 : 0.0;
        part.pad_axis = c.axis;
        f = f.sdf > 1e8 ? part : blend(part, f, 1.5);
        break;
      }
    }
  }
  Field all = body;
  for (std::size_t leg = 0; leg < 4; ++leg) {
    Field limb = limbs[leg];
    if (toes[leg].sdf < 1e8) limb = limb.sdf > 1e8 ? toes[leg] : blend(toes[leg], limb, 3.0);
    if (limb.sdf < 1e8) all = blend(limb, all, 9.0);
  }
  for (const Eye& e : g.eyes) {
    Field eye;
    eye.sdf = glm::length(p - e.centre) - e.radius;
    eye.radius = e.radius;
    eye.flatten = 0.6;
    eye.body = 1.0;
    all = blend(eye, all, 4.0);
  }
  return all;
}

struct Look {
  glm::dvec3 colour{};
  double coverage = 0.0;
};

const glm::dvec3 kBackGreen = rgb8(78, 166, 52);
const glm::dvec3 kDarkGreen = rgb8(40, 108, 38);
const glm::dvec3 kFlankYellow = rgb8(226, 214, 66);
const glm::dvec3 kSpotYellow = rgb8(248, 214, 44);
const glm::dvec3 kOutline = rgb8(22, 62, 24);
const glm::dvec3 kPadColour = rgb8(196, 206, 98);

// How much of p lies in a spot (0 to 1), with ragged edges.
double spot_mask(const Gecko& g, glm::dvec2 p) {
  double m = 0.0;
  const double ragged = 1.0 + 0.22 * periodic_noise(p.x / 9.0, p.y / 9.0, 4096, 91u);
  for (const Spot& s : g.spots) {
    const glm::dvec2 d = p - s.centre;
    const double reach = s.radius * 1.3 + 1.0;
    if (glm::dot(d, d) > reach * reach) continue;
    const double sd = glm::length(d) - s.radius * ragged;
    m = std::max(m, coverage(sd * 1.2));
  }
  return m;
}

// Scales: granular bumps about 5 px across; returns the bump (0 at the seams, 1 at a scale's crown).
double scale_bump(glm::dvec2 p) {
  const CellSample c = cell_noise(p.x / 4.6, p.y / 4.6, 1 << 20, 97u);
  return glm::smoothstep(0.0, 0.55, c.f2 - c.f1);
}

glm::dvec3 skin_colour(const Gecko& g, const Field& f, glm::dvec2 p) {
  const double depth = std::max(0.0, -f.sdf);
  const double rel = clamp01(depth / std::max(f.radius, 1.0));
  // Back green, a darker band along the middle of the back, yellow flanks on the body.
  glm::dvec3 c = lerp(kBackGreen, kDarkGreen, glm::smoothstep(0.55, 0.95, rel) * 0.35 * f.body);
  c = lerp(c, kFlankYellow, (1.0 - glm::smoothstep(0.12, 0.42, rel)) * 0.85 * f.body);
  // Limbs: green with a lighter underside showing at their rims.
  c = lerp(c, lerp(kBackGreen, kFlankYellow, 0.35), (1.0 - f.body) * (1.0 - glm::smoothstep(0.0, 0.5, rel)) * 0.6);
  // Spots on the body only.
  c = lerp(c, kSpotYellow, spot_mask(g, p) * f.body);
  // Toe pads: pale, crossed by the lamellae (thin dark lines across the toe).
  if (f.pad > 0.0) {
    const double along = glm::dot(p, f.pad_axis);
    const double lamella = 0.5 + 0.5 * dcos(along * (kTwoPi / 2.6));
    c = lerp(c, kPadColour * (0.86 + 0.14 * lamella), f.pad);
  }
  // Scales darken their seams a little; a fine mottling breaks up flat areas.
  const double bump = scale_bump(p);
  c = c * (0.86 + 0.14 * bump);
  c = c * (1.0 + 0.06 * periodic_noise(p.x / 14.0, p.y / 14.0, 4096, 93u));
  // Outline: darker in the outer 3 px.
  c = lerp(c, kOutline, 1.0 - glm::smoothstep(0.4, 3.2, depth));
  // Eyes: dark lid ring, amber iris, slit pupil along the head, one highlight.
  for (const Eye& e : g.eyes) {
    const glm::dvec2 d = p - e.centre;
    const double r = glm::length(d);
    if (r > e.radius + 2.0) continue;
    const double lid = coverage(r - (e.radius + 0.3));
    const double iris_r = e.radius - 2.4;
    glm::dvec3 iris = lerp(rgb8(236, 186, 52), rgb8(168, 102, 20), clamp01(r / iris_r));
    // Fine radial streaks in the iris.
    const double angle = datan2(d.y, d.x);
    iris = iris * (0.9 + 0.1 * dcos(angle * 18.0));
    const glm::dvec2 side = perp(e.forward);
    const double along = glm::dot(d, e.forward);
    const double across = glm::dot(d, side);
    const double slit = glm::length(glm::dvec2{across / 2.2, along / (iris_r * 0.95)}) - 1.0;
    iris = lerp(iris, rgb8(16, 14, 10), coverage(slit * 2.2));
    glm::dvec3 eye = lerp(rgb8(18, 40, 16), iris, coverage(r - iris_r));
    const double glint = coverage(glm::length(d - (e.forward * 4.0 - side * 4.0)) - 2.4);
    eye = lerp(eye, rgb8(250, 250, 240), glint * 0.9);
    c = lerp(c, eye, lid);
  }
  for (const glm::dvec2& n : g.nostrils) {
    c = lerp(c, kOutline, coverage(glm::length(p - n) - 2.2) * 0.9);
  }
  return c;
}

// Height of the surface at p, in pixels.
double skin_height(const Gecko& g, const Field& f, glm::dvec2 p) {
  if (f.sdf >= 0.0) return 0.0;
  const double depth = -f.sdf;
  const double r = std::max(f.radius, 1.0);
  const double d = std::min(depth, r);
  double h = f.flatten * std::sqrt(d * (2.0 * r - d));
  // Spots and scales stand slightly proud.
  const double inward = glm::smoothstep(0.0, 4.0, depth);
  h += inward * (0.9 * spot_mask(g, p) * f.body + 0.45 * scale_bump(p));
  // Eyes: a sphere cap above the head.
  for (const Eye& e : g.eyes) {
    const double q = glm::length(p - e.centre);
    if (q >= e.radius) continue;
    const double cap = std::sqrt(e.radius * e.radius - q * q);
    h = smax(h, 0.9 * cap + 6.0 * glm::smoothstep(e.radius, e.radius * 0.6, q), 3.0);
  }
  return h;
}

}  // namespace

ColourAndNormals draw_gecko() {
  const Gecko g = build_gecko();
  Image colour(kWidth, kHeight, 4);
  HeightField heights(kWidth, kHeight);
  constexpr int kSuper = 4;
  for_each_row(kHeight, [&](int y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::dvec2 centre{x + 0.5, y + 0.5};
      const Field f = evaluate(g, centre);
      heights.at(x, y) = skin_height(g, f, centre);
      if (f.sdf > 2.0) {
        colour.set_rgba(x, y, kOutline, 0.0);
        continue;
      }
      if (f.sdf < -2.0) {
        colour.set_rgba(x, y, skin_colour(g, f, centre), 1.0);
        continue;
      }
      // On the outline: average colour weighted by coverage over 4 × 4 samples.
      glm::dvec3 sum{};
      double covered = 0.0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const glm::dvec2 p{x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper};
          const Field fs = evaluate(g, p);
          if (fs.sdf > 0.0) continue;
          sum = sum + skin_colour(g, fs, p);
          covered += 1.0;
        }
      }
      const double alpha = covered / (kSuper * kSuper);
      colour.set_rgba(x, y, covered > 0.0 ? sum * (1.0 / covered) : kOutline, alpha);
    }
  });
  Image normals = normal_map(heights, 1.0, Edges::clamp);
  // Where the colour map is fully transparent the normal map is exactly flat.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (colour.at(x, y, 3) <= 0.0) normals.set_rgb(x, y, {0.5, 0.5, 1.0});
    }
  }
  return {std::move(colour), std::move(normals)};
}

}  // namespace orvanta::content
