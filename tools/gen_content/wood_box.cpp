// The wooden crate seen from the front, 256 × 256 RGB, the look of one obstacle. Four frame boards
// (top and bottom across the full width, the sides between them) hold four horizontal planks; a
// diagonal brace runs from the lower left to the upper right over the planks and under the frame.
// Nails hold the ends of the frame boards, of the planks and of the brace.
//
// Each board has its own tint and grain: growth rings as noise-warped stripes along the board, fine
// fibres, and now and then a knot that the rings bend round. An obstacle is drawn unlit, so the light
// is baked in: the drawing builds a height field (frame proud of the brace, brace proud of the planks,
// bevelled board edges, gaps between planks, domed nail heads), shades it by a light from the upper
// left and darkens what the raised boards shadow.
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/noise.h"

namespace orvanta::content {
namespace {

constexpr int kSize = 256;
constexpr double kFrame = 34.0;  // frame board width
constexpr double kGap = 2.2;     // gap between planks

struct Knot {
  double along;
  double across;
  double radius;
};

struct Board {
  glm::dvec2 origin{};  // a corner of the board
  glm::dvec2 axis{};    // unit vector along the board
  double length;
  double width;
  double level;  // height of the board's face
  glm::dvec3 tint{};
  std::uint32_t seed;
  std::vector<Knot> knots;
};

struct BoardHit {
  double along;
  double across;
  double edge;  // distance to the nearest edge of the board, pixels
};

bool hit_board(const Board& b, glm::dvec2 p, BoardHit& hit) {
  const glm::dvec2 d = p - b.origin;
  const double along = glm::dot(d, b.axis);
  const double across = glm::dot(d, perp(b.axis));
  if (along < 0.0 || along > b.length || across < 0.0 || across > b.width) return false;
  hit = {along, across, std::min(std::min(along, b.length - along), std::min(across, b.width - across))};
  return true;
}

Board make_board(Random& random, glm::dvec2 origin, glm::dvec2 axis, double length, double width, double level,
                 double shade) {
  Board b;
  b.origin = origin;
  b.axis = axis;
  b.length = length;
  b.width = width;
  b.level = level;
  const double warmth = random.uniform(-0.04, 0.04);
  const double s = shade * random.uniform(0.92, 1.06);
  b.tint = glm::dvec3{(0.74 + warmth) * s, 0.54 * s, (0.31 - warmth) * s};
  b.seed = static_cast<std::uint32_t>(random.next());
  const int knots = static_cast<int>(random.next() % 3u);  // none, one or two
  for (int k = 0; k < knots; ++k) {
    b.knots.push_back(
        {random.uniform(0.15, 0.85) * length, random.uniform(0.3, 0.7) * width, random.uniform(2.5, 4.8)});
  }
  return b;
}

struct Crate {
  std::vector<Board> frame;  // drawn over everything
  Board brace;
  std::vector<Board> planks;  // drawn under the brace
  std::vector<glm::dvec2> nails;
};

Crate build_crate() {
  Random random(0xC0A7E5ull);
  Crate c;
  const glm::dvec2 right{1, 0};
  const glm::dvec2 down{0, 1};
  // perp(right) points down (+y), so a board along +x extends downwards from its origin.
  c.frame.push_back(make_board(random, {0, 0}, right, kSize, kFrame, 8.0, 0.92));
  c.frame.push_back(make_board(random, {0, kSize - kFrame}, right, kSize, kFrame, 8.0, 0.92));
  // perp(down) points left (−x): a board along +y extends to the left of its origin.
  c.frame.push_back(make_board(random, {kFrame, kFrame}, down, kSize - 2 * kFrame, kFrame, 7.0, 0.88));
  c.frame.push_back(make_board(random, {kSize, kFrame}, down, kSize - 2 * kFrame, kFrame, 7.0, 0.88));

  const double inner = kSize - 2 * kFrame;
  const double plank = (inner - 3 * kGap) / 4.0;
  for (int i = 0; i < 4; ++i) {
    const double y = kFrame + i * (plank + kGap);
    c.planks.push_back(make_board(random, {kFrame - 2, y}, right, inner + 4, plank, 0.0, 1.0));
  }

  // The brace: 30 px wide, centred on the inner diagonal from lower left to upper right.
  const glm::dvec2 from{kFrame, kSize - kFrame};
  const glm::dvec2 to{kSize - kFrame, kFrame};
  const glm::dvec2 axis = normalize_or_zero(to - from);
  constexpr double kBrace = 30.0;
  const glm::dvec2 origin = from - perp(axis) * (kBrace * 0.5) - axis * 30.0;
  c.brace = make_board(random, origin, axis, glm::length(to - from) + 60.0, kBrace, 4.0, 0.95);

  // Nails: two at each end of the top and bottom boards, one at each plank end, two at each brace end.
  for (double y : {kFrame * 0.5, kSize - kFrame * 0.5}) {
    for (double x : {kFrame * 0.5, kSize - kFrame * 0.5}) {
      c.nails.push_back({x - 6.0, y});
      c.nails.push_back({x + 6.0, y});
    }
  }
  for (int i = 0; i < 4; ++i) {
    const double y = kFrame + i * (plank + kGap) + plank * 0.5;
    c.nails.push_back({kFrame * 0.5, y});
    c.nails.push_back({kSize - kFrame * 0.5, y});
  }
  for (double t : {22.0, glm::length(to - from) - 22.0}) {
    const glm::dvec2 p = from + axis * t;
    c.nails.push_back(p + perp(axis) * 7.0);
    c.nails.push_back(p - perp(axis) * 7.0);
  }
  return c;
}

// Wood colour of a board at a point of it.
glm::dvec3 wood(const Board& b, const BoardHit& h) {
  // Rings: stripes across the board's width, pulled about by noise along its length, bent round knots.
  double ring = h.across + 7.0 * periodic_noise(h.along / 110.0, h.across / 40.0, 4096, b.seed) +
                1.2 * periodic_noise(h.along / 30.0, h.across / 9.0, 4096, b.seed + 1u);
  double knot_dark = 0.0;
  for (const Knot& k : b.knots) {
    const double da = (h.along - k.along) / 2.2;  // knots are longer along the grain
    const double dc = h.across - k.across;
    const double d2 = da * da + dc * dc;
    ring += (dc >= 0.0 ? 1.0 : -1.0) * 9.0 * k.radius * k.radius / (d2 + k.radius * k.radius);
    knot_dark = std::max(knot_dark, 1.0 - glm::smoothstep(k.radius * 0.6, k.radius * 1.1, std::sqrt(d2)));
  }
  const double spacing = 5.5 + 1.5 * periodic_noise(h.along / 50.0, 0.5, 4096, b.seed + 2u);
  const double phase = ring / spacing - std::floor(ring / spacing);
  // Late wood: a narrow dark band at the end of each ring, sharp on one side.
  const double late = glm::smoothstep(0.6, 0.9, phase) * (1.0 - glm::smoothstep(0.9, 1.0, phase));
  const double fibre = periodic_noise(h.along / 24.0, h.across / 1.1, 4096, b.seed + 3u);
  glm::dvec3 c = b.tint * (1.0 - 0.22 * late + 0.05 * fibre);
  c = c * (1.0 + 0.06 * periodic_noise(h.along / 40.0, h.across / 12.0, 4096, b.seed + 4u));
  c = lerp(c, b.tint * 0.45, knot_dark * 0.85);
  return c;
}

struct Surface {
  glm::dvec3 albedo{};
  double height = 0.0;
  double metal = 0.0;  // nail heads shine a little
};

Surface sample_crate(const Crate& c, glm::dvec2 p) {
  Surface s;
  BoardHit h{};
  const Board* board = nullptr;
  for (const Board& b : c.frame) {
    if (hit_board(b, p, h)) {
      board = &b;
      break;
    }
  }
  if (board == nullptr && hit_board(c.brace, p, h)) board = &c.brace;
  if (board == nullptr) {
    for (const Board& b : c.planks) {
      if (hit_board(b, p, h)) {
        board = &b;
        break;
      }
    }
  }
  if (board == nullptr) {
    // The gaps between planks: the dark inside of the crate.
    s.albedo = rgb8(38, 26, 16);
    s.height = -6.0;
    return s;
  }
  s.albedo = wood(*board, h);
  // Bevelled edges, a little worn.
  const double bevel = glm::smoothstep(0.0, 3.0, h.edge);
  s.height = board->level - 2.0 + 2.0 * bevel;
  s.albedo = s.albedo * mix(0.8, 1.0, bevel);
  for (const glm::dvec2& n : c.nails) {
    const double d = glm::length(p - n);
    if (d > 7.0) continue;
    // A rust stain round the nail, then the domed iron head.
    s.albedo = s.albedo * mix(0.78, 1.0, glm::smoothstep(3.0, 7.0, d));
    if (d < 3.6) {
      const double dome = std::sqrt(3.6 * 3.6 - d * d);
      s.albedo = lerp(rgb8(70, 66, 62), rgb8(40, 36, 34), d / 3.6);
      s.height += 1.2 * dome;
      s.metal = 1.0;
    }
  }
  return s;
}

}  // namespace

Image draw_wood_box() {
  const Crate crate = build_crate();
  constexpr int kSuper = 3;
  Image albedo(kSize, kSize, 3);
  HeightField heights(kSize, kSize);
  std::vector<double> metal(static_cast<std::size_t>(kSize) * kSize, 0.0);
  for_each_row(kSize, [&](int y) {
    for (int x = 0; x < kSize; ++x) {
      glm::dvec3 sum{};
      double h = 0.0;
      double m = 0.0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const Surface s = sample_crate(crate, {x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper});
          sum = sum + s.albedo;
          h += s.height;
          m += s.metal;
        }
      }
      constexpr double kInv = 1.0 / (kSuper * kSuper);
      albedo.set_rgb(x, y, sum * kInv);
      heights.at(x, y) = h * kInv;
      metal[static_cast<std::size_t>(y) * kSize + x] = m * kInv;
    }
  });

  // Bake the light: a lamp at the upper left, raised at 45°.
  const Image normals = normal_map(heights, 1.0, Edges::clamp);
  const double lx = -0.5;
  const double ly = 0.5;  // towards the top of the image (normals have +y up)
  const double lz = 0.7071;
  Image out(kSize, kSize, 3);
  for_each_row(kSize, [&](int y) {
    for (int x = 0; x < kSize; ++x) {
      const double nx = normals.at(x, y, 0) * 2.0 - 1.0;
      const double ny = normals.at(x, y, 1) * 2.0 - 1.0;
      const double nz = normals.at(x, y, 2) * 2.0 - 1.0;
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz) / 0.7071;
      // Shadow: does a raised surface between here and the lamp rise above the light's path?
      double occlusion = 0.0;
      const double here = heights.at(x, y);
      for (int t = 1; t <= 14; ++t) {
        const int sx = std::max(0, x - t);
        const int sy = std::max(0, y - t);
        const double rise = heights.at(sx, sy) - here - t * 1.4142 * 0.7071;
        occlusion = std::max(occlusion, rise);
      }
      const double lit = 1.0 - 0.55 * glm::smoothstep(0.0, 2.5, occlusion);
      const double shade = (0.42 + 0.58 * diffuse) * lit;
      const glm::dvec3 a{albedo.at(x, y, 0), albedo.at(x, y, 1), albedo.at(x, y, 2)};
      glm::dvec3 c = a * shade;
      const double m = metal[static_cast<std::size_t>(y) * kSize + x];
      const double specular = m * dpow(std::max(0.0, diffuse - 0.6) / 0.8, 3.0);
      c = c + glm::dvec3{specular, specular, specular} * 0.8;
      out.set_rgb(x, y, c);
    }
  });
  return out;
}

}  // namespace orvanta::content
