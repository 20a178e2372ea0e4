// Fuzz target: the shadow builder (assets/Orvanta/shadow_geometry.h) on degenerate scenes,
// checked against a brute-force ray test of visibility.
//
// The input drives a generator of scenes made to be awkward: collinear outlines, repeated
// points, zero-area outlines, boxes touching or overlapping, vertices far beyond the radius,
// outlines the builder must ignore, and a light on a vertex, on an edge, a hair to either side of
// an edge or inside an obstacle. Every coordinate is a float on the grid of 2⁻²⁰ within ±2⁴⁰, so
// the oracle decides "does the segment from the light to this point cross that edge" exactly, in
// 128-bit integers.
//
// Properties, at sample points that lie well away (δ) from every obstacle edge, every ray from
// the light through an outline point or a crossing of two edges, the disc's rim and every edge of
// the mesh: a point is covered by exactly one triangle when the light sees it and by none when
// it does not (and never twice). Besides: three vertices per triangle, every triangle
// counter-clockwise, every vertex finite and in the disc, and the same mesh from a reused and a
// fresh builder. A finding prints the scene as an `orvanta-probe shadow-mesh` request.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/Orvanta/shadow_geometry.h"
#include "fuzz/fuzz_support.h"

using orvanta::lighting::ShadowMesh;
using orvanta::lighting::ShadowMeshBuilder;

namespace {

using i128 = __int128;
constexpr double kGrid = 1048576.0;  // 2^20
constexpr double kMaxCoordinate = 1099511627776.0;  // 2^40

// The input, read a little at a time; zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  unsigned pick(unsigned n) { return u8() % n; }
  double signed_unit() { return (static_cast<double>(u8()) - 127.5) / 127.5; }  // in (−1, 1)

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

// A float on the grid: x rounded to float, then (when below 16, where floats are finer than the
// grid) to the grid. Clamped to ±2^40.
float on_grid(double x) {
  if (!std::isfinite(x)) return static_cast<float>(x);
  x = std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, x));
  float f = static_cast<float>(x);
  if (std::fabs(f) < 16) f = static_cast<float>(std::nearbyint(static_cast<double>(f) * kGrid) / kGrid);
  return f;
}

struct Fixed {
  std::int64_t x, y;
};
Fixed fixed(glm::vec2 p) {
  return {static_cast<std::int64_t>(static_cast<double>(p.x) * kGrid), static_cast<std::int64_t>(static_cast<double>(p.y) * kGrid)};
}
// The sign of cross(b − a, c − a), exactly.
int orient(Fixed a, Fixed b, Fixed c) {
  const i128 v = static_cast<i128>(b.x - a.x) * (c.y - a.y) - static_cast<i128>(b.y - a.y) * (c.x - a.x);
  return (v > 0) - (v < 0);
}

struct Scene {
  glm::vec2 light{0, 0};
  float radius = 1;
  std::vector<std::vector<glm::vec2>> outlines;
  std::string modes;  // what the generator made, for the report
};

std::string describe(const Scene& s) {
  char buf[64];
  auto num = [&](float v) {
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return std::string(buf);
  };
  std::string out = "scene: " + s.modes + "\nrequest: {\"light\": [" + num(s.light.x) + ", " + num(s.light.y) +
                    "], \"radius\": " + num(s.radius) + ", \"obstacles\": [";
  for (std::size_t i = 0; i < s.outlines.size(); ++i) {
    out += i ? ", [" : "[";
    for (std::size_t k = 0; k < s.outlines[i].size(); ++k)
      out += (k ? ", [" : "[") + num(s.outlines[i][k].x) + ", " + num(s.outlines[i][k].y) + "]";
    out += "]";
  }
  return out + "]}";
}

bool usable(const std::vector<glm::vec2>& outline) {
  if (outline.size() < 3) return false;
  for (glm::vec2 v : outline)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  return true;
}

Scene generate(Bytes& in) {
  Scene s;
  static constexpr double kRadii[] = {1, 10, 100, 1000, 20000, 1e6};
  // The reads come in one order with every compiler, so that an input makes the same scene in the
  // libFuzzer build (clang) and in the sanitizer build's seed run (g++): two in one expression
  // only inside braces, which sequence them (a call's arguments and an operator's operands are
  // in no set order).
  const double size = kRadii[in.pick(6)];
  s.radius = on_grid(size * (0.5 + in.u8() / 255.0));
  const double r = s.radius;
  const glm::vec2 centre{on_grid(in.signed_unit() * 4 * r), on_grid(in.signed_unit() * 4 * r)};
  s.light = centre;
  // Outline points sit on a coarse lattice around the light (spacing r/8 or r/64), so that
  // collinear points, shared points and touching edges come often.
  const double step = r / (in.pick(2) ? 8.0 : 64.0);
  auto lattice = [&](glm::vec2 around) {
    return glm::vec2{on_grid(around.x + std::round(in.signed_unit() * 16) * step),
                     on_grid(around.y + std::round(in.signed_unit() * 16) * step)};
  };
  const unsigned count = 1 + in.pick(6);
  for (unsigned i = 0; i < count; ++i) {
    std::vector<glm::vec2> o;
    const glm::vec2 a = lattice(centre);
    switch (in.pick(8)) {
      case 0: {  // any polygon, convex or not, self-crossing or not
        s.modes += "polygon ";
        const unsigned n = 3 + in.pick(6);
        for (unsigned k = 0; k < n; ++k) o.push_back(lattice(a));
        break;
      }
      case 1: {  // a box, or a slanted one
        s.modes += "box ";
        const glm::vec2 u{on_grid(std::round(in.signed_unit() * 8) * step), on_grid(std::round(in.signed_unit() * 8) * step)};
        const glm::vec2 v(-u.y * (in.pick(2) ? 1.f : 0.5f), u.x);
        o = {a, {on_grid(a.x + u.x), on_grid(a.y + u.y)}, {on_grid(a.x + u.x + v.x), on_grid(a.y + u.y + v.y)},
             {on_grid(a.x + v.x), on_grid(a.y + v.y)}};
        break;
      }
      case 2: {  // every point on one line
        s.modes += "collinear ";
        const glm::vec2 d = lattice({0, 0});
        const unsigned n = 3 + in.pick(4);
        for (unsigned k = 0; k < n; ++k) {
          const double t = static_cast<double>(in.pick(9)) - 4;
          o.push_back({on_grid(a.x + t * d.x), on_grid(a.y + t * d.y)});
        }
        break;
      }
      case 3: {  // a polygon with repeated points
        s.modes += "repeated ";
        const unsigned n = 3 + in.pick(4);
        for (unsigned k = 0; k < n; ++k) {
          o.push_back(lattice(a));
          for (unsigned rep = in.pick(3); rep > 0; --rep) o.push_back(o.back());
        }
        if (in.pick(2)) o.push_back(o.front());
        break;
      }
      case 4: {  // zero area: there and back
        s.modes += "zero-area ";
        const glm::vec2 b = lattice(a);
        o = {a, b, a, b};
        if (in.pick(2)) o = {a, b, lattice(a), b};
        break;
      }
      case 5: {  // touching or overlapping the previous outline along one of its edges
        s.modes += "touching ";
        if (s.outlines.empty() || s.outlines.back().size() < 2) {
          o = {a, lattice(a), lattice(a)};
          break;
        }
        const auto& prev = s.outlines.back();
        const std::size_t k = in.pick(static_cast<unsigned>(prev.size()));
        const glm::vec2 p = prev[k], q = prev[(k + 1) % prev.size()];
        const double out = (in.pick(3) - 1.0) * 0.5;  // −0.5 overlaps, 0 touches along the edge's line
        const glm::vec2 n(-(q.y - p.y), q.x - p.x);
        const glm::vec2 shift(on_grid(out * n.x), on_grid(out * n.y));
        o = {q, p, {on_grid(p.x - n.x + shift.x), on_grid(p.y - n.y + shift.y)},
             {on_grid(q.x - n.x + shift.x), on_grid(q.y - n.y + shift.y)}};
        break;
      }
      case 6: {  // a vertex far beyond the radius
        s.modes += "far ";
        const double far = r * std::pow(10.0, 2 + in.pick(9));  // up to 10^10 radii
        const double angle = in.u8() * (6.283185307179586 / 256);
        o = {a, lattice(a), {on_grid(centre.x + far * std::cos(angle)), on_grid(centre.y + far * std::sin(angle))}};
        break;
      }
      default: {  // outlines the builder ignores
        s.modes += "ignored ";
        o = {a, lattice(a)};
        if (in.pick(2)) o.push_back({std::nanf(""), a.y});
        break;
      }
    }
    s.outlines.push_back(std::move(o));
  }

  // Where the light stands, given the obstacles (free when the outline picked is one the
  // builder ignores).
  const auto& o = s.outlines[in.pick(static_cast<unsigned>(s.outlines.size()))];
  const glm::vec2 p = o[in.pick(static_cast<unsigned>(o.size()))];
  const glm::vec2 q = o[in.pick(static_cast<unsigned>(o.size()))];
  switch (usable(o) ? in.pick(5) : 0) {
    case 0:
      s.modes += "| light free";
      break;
    case 1:
      s.modes += "| light on a vertex";
      s.light = p;
      break;
    case 2: {
      s.modes += "| light on an edge";
      const double t = in.pick(17) / 16.0;
      s.light = {on_grid(p.x + t * (q.x - p.x)), on_grid(p.y + t * (q.y - p.y))};
      break;
    }
    case 3: {  // a few grid steps (2^-20 each) or float steps to one side of an edge
      s.modes += "| light beside an edge";
      const double t = in.pick(17) / 16.0;
      const double side = static_cast<double>(in.pick(9)) - 4;
      const double scale = in.pick(2) ? 1 / kGrid : std::fmax(std::fabs(p.x), std::fabs(p.y)) * 1.2e-7;
      s.light = {on_grid(p.x + t * (q.x - p.x) - side * scale), on_grid(p.y + t * (q.y - p.y) + side * scale)};
      break;
    }
    default: {
      s.modes += "| light inside an outline";
      double x = 0, y = 0;
      for (glm::vec2 v : o) x += v.x, y += v.y;
      s.light = {on_grid(x / o.size()), on_grid(y / o.size())};
      break;
    }
  }
  return s;
}

struct Segment {
  glm::dvec2 a, b;
  Fixed fa, fb;
  bool through_light = false;  // the light is on it, by the builder's rule
};

// The point of the segment a–b nearest to p: how far it is, and its place s ∈ [0, 1] from a.
struct Nearest {
  double distance, s;
};

// Worked out from the end nearer to p, across the edge's line by the cross product: from an end
// 10¹² away, the products of that cross product are some 10²³ and round by 2²⁶, more than the
// 10⁸ it comes to for a point 10⁻⁴ off the line; from the near end they stay exact to 10⁻¹⁶ of
// themselves, and a far end costs nothing but the rounding of the edge's direction.
Nearest nearest_on_segment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
  const auto length2 = [](glm::dvec2 v) { return v.x * v.x + v.y * v.y; };
  const bool from_b = length2(p - b) < length2(p - a);
  const glm::dvec2 near = from_b ? b : a, far = from_b ? a : b;
  const glm::dvec2 e = far - near, w = p - near;
  const double len2 = length2(e);
  const double t = len2 > 0 ? (w.x * e.x + w.y * e.y) / len2 : 0;
  Nearest nearest;
  if (t <= 0) {
    nearest = {std::sqrt(length2(w)), 0};
  } else if (t >= 1) {
    nearest = {std::sqrt(length2(p - far)), 1};
  } else {
    nearest = {std::fabs(e.x * w.y - e.y * w.x) / std::sqrt(len2), t};
  }
  if (from_b) nearest.s = 1 - nearest.s;
  return nearest;
}

double distance_to_segment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) { return nearest_on_segment(p, a, b).distance; }

// The builder's rule for a light on an outline (shadow_geometry.h): no farther from the edge a–b
// than FLT_EPSILON · (‖light‖ + (1 − s)·‖a‖ + s·‖b‖), ‖p‖ the larger magnitude of p's
// coordinates and s the place of the edge's point nearest to the light.
bool on_edge(glm::dvec2 light, glm::dvec2 a, glm::dvec2 b) {
  const Nearest nearest = nearest_on_segment(light, a, b);
  const auto mag = [](glm::dvec2 p) { return std::fmax(std::fabs(p.x), std::fabs(p.y)); };
  const double tolerance = FLT_EPSILON * (mag(light) + (1 - nearest.s) * mag(a) + nearest.s * mag(b));
  return nearest.distance <= tolerance;
}

// The oracle's view of the scene: the obstacle edges, and the points whose rays from the light
// bound shadows (outline points and crossings of two edges).
struct Oracle {
  glm::dvec2 light;
  Fixed light_fixed;
  std::vector<Segment> edges;
  std::vector<glm::dvec2> ray_points;

  explicit Oracle(const Scene& s) : light(s.light), light_fixed(fixed(s.light)) {
    for (const auto& o : s.outlines) {
      if (!usable(o)) continue;
      for (std::size_t k = 0; k < o.size(); ++k) {
        const glm::vec2 a = o[k], b = o[(k + 1) % o.size()];
        ray_points.push_back(a);
        if (a != b) edges.push_back({a, b, fixed(a), fixed(b), on_edge(s.light, a, b)});
      }
    }
    for (std::size_t i = 0; i < edges.size(); ++i)
      for (std::size_t j = i + 1; j < edges.size(); ++j) {
        const glm::dvec2 d1 = edges[i].b - edges[i].a, d2 = edges[j].b - edges[j].a;
        const double den = d1.x * d2.y - d1.y * d2.x;
        if (den == 0) continue;
        const glm::dvec2 w = edges[j].a - edges[i].a;
        const double t = (w.x * d2.y - w.y * d2.x) / den, u = (w.x * d1.y - w.y * d1.x) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) ray_points.push_back(edges[i].a + t * d1);
      }
  }

  // Whether the point lies within `margin` of an edge or of a ray from the light through a ray point.
  bool near_boundary(glm::dvec2 p, double margin) const {
    for (const Segment& e : edges)
      if (distance_to_segment(p, e.a, e.b) < margin) return true;
    for (glm::dvec2 v : ray_points) {
      const glm::dvec2 d = v - light, w = p - light;
      const double len = std::hypot(d.x, d.y);
      if (len == 0 || d.x * w.x + d.y * w.y <= 0) continue;
      if (std::fabs(d.x * w.y - d.y * w.x) / len < margin) return true;
    }
    return false;
  }

  // Whether the light sees `p` (on the grid): no edge crosses the segment between them, an edge
  // through the light or in line with it blocking nothing.
  bool sees(glm::vec2 p) const {
    const Fixed fp = fixed(p);
    for (const Segment& e : edges) {
      const int o1 = orient(e.fa, e.fb, light_fixed);
      if (o1 == 0 || e.through_light) continue;
      const int o2 = orient(e.fa, e.fb, fp);
      if (o2 == o1) continue;
      const int o3 = orient(light_fixed, fp, e.fa), o4 = orient(light_fixed, fp, e.fb);
      if (o3 != o4 || o3 == 0) return false;
    }
    return true;
  }
};

}  // namespace

ORVANTA_FUZZ_TARGET {
  Bytes in(data, size);
  const Scene scene = generate(in);
  // The scene is written out only for a finding: it is long.
  const auto require = [&](bool holds, const char* what) {
    if (!holds) orvanta::fuzz::fail(what, describe(scene));
  };
  static ShadowMeshBuilder reused;
  ShadowMesh mesh;
  reused.build(scene.light, scene.radius, scene.outlines, mesh);

  ShadowMeshBuilder fresh;
  ShadowMesh again;
  fresh.build(scene.light, scene.radius, scene.outlines, again);
  require(mesh.vertices == again.vertices, "a reused and a fresh builder make the same mesh");
  require(mesh.vertices.size() % 3 == 0, "three vertices per triangle");

  const glm::dvec2 light(scene.light);
  const double r = scene.radius;
  const double delta = 1e-4 * (std::fmax(std::fabs(light.x), std::fabs(light.y)) + r);
  for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
    const glm::dvec2 a(mesh.vertices[i]), b(mesh.vertices[i + 1]), c(mesh.vertices[i + 2]);
    for (glm::dvec2 v : {a, b, c}) {
      require(std::isfinite(v.x) && std::isfinite(v.y), "every vertex is finite");
      require(std::hypot(v.x - light.x, v.y - light.y) <= r + delta, "every vertex lies in the disc");
    }
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    require(area > 0, "every triangle is counter-clockwise");
  }

  const Oracle oracle(scene);
  const double rim = r * std::cos(orvanta::lighting::arc_step_angle(r) / 2);
  // Sample points: spread over the disc's square, and a margin's width either side of each
  // obstacle edge's middle and quarter points (where a leak into an obstacle shows first).
  std::vector<glm::vec2> samples;
  std::uint64_t state = 0x9E3779B97F4A7C15ull ^ size;
  for (std::size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 0x100000001B3ull;
  auto next_unit = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1;
  };
  for (int i = 0; i < 96; ++i) samples.push_back({on_grid(light.x + next_unit() * 1.1 * r), on_grid(light.y + next_unit() * 1.1 * r)});
  for (const Segment& e : oracle.edges) {
    const glm::dvec2 d = e.b - e.a;
    const double len = std::hypot(d.x, d.y);
    if (len == 0 || len > 4 * r) continue;
    const glm::dvec2 n(-d.y / len, d.x / len);
    for (double t : {0.25, 0.5, 0.75})
      for (double side : {-3.0, 3.0}) {
        const glm::dvec2 p = e.a + t * d + side * delta * n;
        samples.push_back({on_grid(p.x), on_grid(p.y)});
      }
  }

  for (glm::vec2 sample : samples) {
    const glm::dvec2 p(sample);
    const double distance = std::hypot(p.x - light.x, p.y - light.y);
    if (distance > rim - delta && distance < r + delta) continue;
    int covered = 0;
    bool near_mesh_edge = false;
    for (std::size_t i = 0; i < mesh.vertices.size() && !near_mesh_edge; i += 3) {
      const glm::dvec2 a(mesh.vertices[i]), b(mesh.vertices[i + 1]), c(mesh.vertices[i + 2]);
      if (p.x < std::fmin(a.x, std::fmin(b.x, c.x)) - delta || p.x > std::fmax(a.x, std::fmax(b.x, c.x)) + delta ||
          p.y < std::fmin(a.y, std::fmin(b.y, c.y)) - delta || p.y > std::fmax(a.y, std::fmax(b.y, c.y)) + delta)
        continue;  // far from this triangle: neither near its edges nor inside
      if (distance_to_segment(p, a, b) < delta || distance_to_segment(p, b, c) < delta ||
          distance_to_segment(p, c, a) < delta) {
        near_mesh_edge = true;
        break;
      }
      auto left = [&](glm::dvec2 u, glm::dvec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x) > 0; };
      covered += left(a, b) && left(b, c) && left(c, a);
    }
    if (near_mesh_edge || oracle.near_boundary(p, delta)) continue;
    const bool seen = distance < r && oracle.sees(sample);
    if (covered != (seen ? 1 : 0)) {
      // How near the light comes to an edge, and how far out the outlines reach: the two
      // measures that tell the kinds of finding apart.
      double nearest = INFINITY, farthest = 0;
      for (const Segment& e : oracle.edges) nearest = std::fmin(nearest, distance_to_segment(light, e.a, e.b));
      for (glm::dvec2 v : oracle.ray_points) farthest = std::fmax(farthest, std::hypot(v.x - light.x, v.y - light.y));
      char where[320];
      std::snprintf(where, sizeof where,
                    "\nat (%.9g, %.9g): the light %s it, %d triangles cover it\n"
                    "the light is %.3g from the nearest edge; the outlines reach %.3g radii out",
                    p.x, p.y, seen ? "sees" : "does not see", covered, nearest, farthest / r);
      orvanta::fuzz::fail(covered > 1 ? "no point is covered twice" : "the mesh covers what the light sees",
                          describe(scene) + where);
    }
  }
  return 0;
}
