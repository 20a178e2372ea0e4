#include "assets/Orvanta/shadow_geometry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

// Counts the program's heap allocations while a test asks, to show that a warmed-up builder
// allocates nothing. Replacing the global operator new is the one hook that sees every
// allocation, the vectors' included; it only counts, and forwards to malloc.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Kept out of line, so that every allocation and release goes through these two (and through
// a memory checker's own versions when one replaces them).
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orvanta::lighting {
namespace {

using Outline = std::vector<glm::vec2>;
constexpr double kPi = std::numbers::pi;

Outline box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A rectangle of half sizes (hx, hy) about c, turned by `degrees`.
Outline turned_box(glm::vec2 c, float hx, float hy, float degrees) {
  const float a = degrees * static_cast<float>(kPi) / 180.0f;
  const glm::vec2 u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
  return {c - hx * u - hy * v, c + hx * u - hy * v, c + hx * u + hy * v, c - hx * u + hy * v};
}

// A star of `points` tips between radii inner and outer about c: concave.
Outline star(glm::vec2 c, int points, float inner, float outer, float turn = 0) {
  Outline o;
  for (int i = 0; i < 2 * points; ++i) {
    const float a = turn + static_cast<float>(kPi) * i / points;
    const float r = i % 2 == 0 ? outer : inner;
    o.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  return o;
}

Outline reversed(Outline o) {
  std::reverse(o.begin(), o.end());
  return o;
}

struct Scene {
  std::string name;
  glm::vec2 light;
  float radius;
  std::vector<Outline> obstacles;
};

// ---- The reference: what the light sees, point by point ------------------------------------

double orient(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The sign of orient(a, b, c): in double where its error bound (Shewchuk's) allows, else in
// long double taken at whichever of the three points keeps the products smallest (with a point
// 10³⁰ away, orient at that point loses every digit).
int orientation(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
  const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x), det = left - right;
  if (std::abs(det) > 3.3306690738754716e-16 * (std::abs(left) + std::abs(right))) return det > 0 ? 1 : -1;
  using Real = long double;
  Real best = 0, best_size = std::numeric_limits<Real>::infinity();
  const glm::dvec2 turns[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
  for (const auto& t : turns) {
    const Real ux = Real(t[1].x) - t[0].x, uy = Real(t[1].y) - t[0].y;
    const Real vx = Real(t[2].x) - t[0].x, vy = Real(t[2].y) - t[0].y;
    const Real size = std::abs(ux * vy) + std::abs(uy * vx);
    if (size < best_size) best = ux * vy - uy * vx, best_size = size;
  }
  return best > 0 ? 1 : best < 0 ? -1 : 0;
}

// From the end nearer to p, so that a far end costs no precision.
double distance_to_segment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
  auto length2 = [](glm::dvec2 v) { return v.x * v.x + v.y * v.y; };
  if (length2(p - b) < length2(p - a)) std::swap(a, b);
  const glm::dvec2 ab = b - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
  const glm::dvec2 q = a + t * ab;
  return std::hypot(p.x - q.x, p.y - q.y);
}

bool finite_outline(const Outline& o) {
  return std::all_of(o.begin(), o.end(), [](glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

struct Segment {
  glm::dvec2 a, b;
};

// The header's rule, in long double: the light is on the edge a–b when it is no farther from it
// than FLT_EPSILON·(‖light‖∞ + (1 − s)·‖a‖∞ + s·‖b‖∞), s placing the edge's nearest point. The
// nearest point is found from the nearer end, so that a far end costs no precision.
bool light_on_edge(glm::vec2 light, glm::vec2 a, glm::vec2 b) {
  using Real = long double;
  const Real lx = light.x, ly = light.y;
  const Real ax = a.x - lx, ay = a.y - ly, bx = b.x - lx, by = b.y - ly;
  const Real ex = Real(b.x) - a.x, ey = Real(b.y) - a.y;
  const Real ee = ex * ex + ey * ey;
  Real s = 0, distance = std::hypot(ax, ay);
  if (ee > 0) {
    const Real from_a = -(ax * ex + ay * ey) / ee, from_b = (bx * ex + by * ey) / ee;  // s and 1 − s
    if (from_b <= 0) {
      s = 1, distance = std::hypot(bx, by);
    } else if (from_a > 0 && from_a <= from_b) {
      s = from_a, distance = std::hypot(ax + from_a * ex, ay + from_a * ey);
    } else if (from_a > 0) {
      s = 1 - from_b, distance = std::hypot(bx - from_b * ex, by - from_b * ey);
    }
  }
  auto norm = [](glm::vec2 p) { return Real(std::max(std::abs(p.x), std::abs(p.y))); };
  const Real tolerance = std::numeric_limits<float>::epsilon() * (norm(light) + (1 - s) * norm(a) + s * norm(b));
  return distance <= tolerance;
}

// The edges that block, by the rules of the header: those of outlines of 3 points or more, but
// for the edges the light is on.
std::vector<Segment> blocking_edges(const Scene& s) {
  std::vector<Segment> edges;
  for (const Outline& o : s.obstacles) {
    if (o.size() < 3 || !finite_outline(o)) continue;
    for (std::size_t i = 0; i < o.size(); ++i) {
      const glm::vec2 a = o[i], b = o[(i + 1) % o.size()];
      if (!light_on_edge(s.light, a, b)) edges.push_back({a, b});
    }
  }
  return edges;
}

// Seen: inside the disc, and the segment from the light crosses no edge (touching the light
// itself is no crossing).
bool seen(glm::dvec2 light, double radius, const std::vector<Segment>& edges, glm::dvec2 p) {
  if (std::hypot(p.x - light.x, p.y - light.y) >= radius) return false;
  for (const Segment& e : edges) {
    const int o1 = orientation(e.a, e.b, light), o2 = orientation(e.a, e.b, p);
    const int o3 = orientation(light, p, e.a), o4 = orientation(light, p, e.b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return false;
  }
  return true;
}

// ---- The reference: what the light sees, its area ------------------------------------------

// The area the light sees in the true circle of radius r, found interval by interval in long
// double: between consecutive critical directions (the edges' ends, their crossings, where they
// cross the circle) the nearest edge along the rays is one and the same, or there is none within
// the circle, so the interval adds a triangle or a sector. The mesh's polygon cuts chords off the
// circle instead: each run of open sectors, joined across the −x ray, is cut by the arc rule into
// ceil(w / arc_step_angle(r)) equal steps. The mesh may fold an interval narrower than float
// precision into the arcs on either side, so what the chords cut off is bracketed by the runs
// cut at every edge and the runs joined across intervals narrower than 10⁻⁵ rad (times
// 1 + |light| / r), and a run whose angle is a whole number of steps but for rounding by the
// two counts of steps.
struct VisibleArea {
  long double area = 0, chords_least = 0, chords_most = 0;
};

VisibleArea visible_area(const Scene& s) {
  using Real = long double;
  struct Edge {
    Real ax, ay, ex, ey;  // relative to the light
  };
  auto cross = [](Real ax, Real ay, Real bx, Real by) { return ax * by - ay * bx; };
  const Real lx = s.light.x, ly = s.light.y, r = s.radius;
  std::vector<Edge> edges;
  for (const Segment& e : blocking_edges(s)) {
    // From its end nearer to the light, so that a far end costs no precision near it.
    glm::dvec2 a = e.a, b = e.b;
    if (std::hypot(Real(b.x) - lx, Real(b.y) - ly) < std::hypot(Real(a.x) - lx, Real(a.y) - ly)) std::swap(a, b);
    const Edge edge{Real(a.x) - lx, Real(a.y) - ly, Real(b.x) - Real(a.x), Real(b.y) - Real(a.y)};
    if (edge.ex == 0 && edge.ey == 0) continue;
    edges.push_back(edge);
  }
  const Real pi = std::numbers::pi_v<long double>;
  std::vector<Real> angles{-pi, pi};
  auto add_angle = [&](Real x, Real y) {
    if (x != 0 || y != 0) angles.push_back(std::atan2(y, x));
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    add_angle(e.ax, e.ay);
    add_angle(e.ax + e.ex, e.ay + e.ey);
    // Where its line meets the circle, from the foot of the perpendicular (far ends lose nothing).
    const Real length = std::hypot(e.ex, e.ey), ux = e.ex / length, uy = e.ey / length;
    const Real along = e.ax * ux + e.ay * uy;  // the foot is at −along from a
    const Real h = cross(e.ax, e.ay, ux, uy);
    if (std::abs(h) < r) {
      const Real half = std::sqrt(r * r - h * h);
      for (const Real w : {-along - half, -along + half}) {
        if (w >= 0 && w <= length) add_angle(e.ax + w * ux, e.ay + w * uy);
      }
    }
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const Edge& f = edges[j];
      const Real denominator = cross(e.ex, e.ey, f.ex, f.ey);
      if (denominator == 0) continue;
      const Real t = cross(f.ax - e.ax, f.ay - e.ay, f.ex, f.ey) / denominator;
      const Real u = cross(f.ax - e.ax, f.ay - e.ay, e.ex, e.ey) / denominator;
      if (t >= 0 && t <= 1 && u >= 0 && u <= 1) add_angle(e.ax + t * e.ex, e.ay + t * e.ey);
    }
  }
  std::sort(angles.begin(), angles.end());

  // Along the ray at angle a: the distance to the edge's line, if the ray meets the edge ahead.
  auto distance_along = [&](const Edge& e, Real cos_a, Real sin_a, bool within) -> Real {
    const Real denominator = cross(cos_a, sin_a, e.ex, e.ey);
    if (denominator == 0) return -1;
    const Real t = cross(e.ax, e.ay, e.ex, e.ey) / denominator;
    const Real w = cross(e.ax, e.ay, cos_a, sin_a) / denominator;
    if (within && (w < 0 || w > 1)) return -1;
    return t;
  };
  VisibleArea visible;
  // The open runs' angles, cut at every edge and joined across narrow ones; a run open at −π is
  // joined to the one open at π.
  std::vector<Real> runs{0}, joined_runs{0};
  bool first_run_open = false;
  const Real narrow = 1e-5L * (1 + std::max(std::abs(lx), std::abs(ly)) / r);
  for (std::size_t k = 0; k + 1 < angles.size(); ++k) {
    const Real a0 = angles[k], a1 = angles[k + 1];
    if (!(a1 > a0)) continue;
    const Real mid = (a0 + a1) / 2;
    int nearest = -1;
    Real nearest_t = r;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const Real t = distance_along(edges[i], std::cos(mid), std::sin(mid), true);
      if (t > 0 && t < nearest_t) nearest_t = t, nearest = static_cast<int>(i);
    }
    if (nearest < 0) {
      visible.area += r * r * (a1 - a0) / 2;
      if (k == 0) first_run_open = true;
      runs.back() += a1 - a0;
      joined_runs.back() += a1 - a0;
    } else {
      if (runs.back() > 0) runs.push_back(0);
      if (joined_runs.back() > 0 && a1 - a0 >= narrow) joined_runs.push_back(0);
      const Edge& e = edges[static_cast<std::size_t>(nearest)];
      const Real t0 = distance_along(e, std::cos(a0), std::sin(a0), false);
      const Real t1 = distance_along(e, std::cos(a1), std::sin(a1), false);
      visible.area += t0 * t1 * std::sin(a1 - a0) / 2;
    }
  }
  // A run within rounding of a whole number of steps may be cut in either count.
  const Real step = arc_step_angle(s.radius);
  auto chords = [&](std::vector<Real>& cut, Real rounding) {
    if (first_run_open && cut.size() > 1 && cut.back() > 0) {
      cut.front() += cut.back();
      cut.pop_back();
    }
    Real area = 0;
    for (const Real w : cut) {
      const Real n = std::max(Real(1), std::ceil(w / step + rounding));
      if (w > 0) area += r * r * (w - n * std::sin(w / n)) / 2;
    }
    return area;
  };
  // Joined runs are cut in fewer steps, yet not always coarser ones: either may cut off more.
  std::vector<Real> runs_again = runs, joined_again = joined_runs;
  visible.chords_least = std::min(chords(runs, 1e-6L), chords(joined_runs, 1e-6L));
  visible.chords_most = std::max(chords(runs_again, -1e-6L), chords(joined_again, -1e-6L));
  return visible;
}

// The mesh's area against the reference's, less what the chords of the open arcs cut off the
// circle, up to float rounding of the vertices.
void expect_area_of_what_the_light_sees(const Scene& s, double mesh_area) {
  const VisibleArea visible = visible_area(s);
  const double r = s.radius;
  const double scale = std::max({1.0, std::abs(double(s.light.x)), std::abs(double(s.light.y)), r});
  const double rounding = 1e-5 * scale * r;
  EXPECT_LE(mesh_area, static_cast<double>(visible.area - visible.chords_least) + rounding)
      << s.name << ": lights more than the light sees";
  EXPECT_GE(mesh_area, static_cast<double>(visible.area - visible.chords_most) - rounding)
      << s.name << ": lights less than the light sees";
}

// Where the answer changes, so that a sample there can fall either way: near an edge, the
// light, the disc's rim (between the circle and its inscribed polygon), or a shadow ray from
// the light past an outline's vertex.
bool ambiguous(const Scene& s, const std::vector<Segment>& edges, glm::dvec2 p, double margin) {
  const glm::dvec2 light = s.light;
  const double d = std::hypot(p.x - light.x, p.y - light.y);
  const double sagitta = s.radius * (1 - std::cos(arc_step_angle(s.radius) / 2));
  if (d < margin || std::abs(d - s.radius) < margin + sagitta) return true;
  for (const Segment& e : edges) {
    if (distance_to_segment(p, e.a, e.b) < margin) return true;
    // Both ends: an end's other edge may be one the light is on, left out of `edges`.
    for (const glm::dvec2 vertex : {e.a, e.b}) {
      const glm::dvec2 to_vertex = vertex - light;
      const double len = std::hypot(to_vertex.x, to_vertex.y);
      if (len == 0) continue;
      const glm::dvec2 far = light + to_vertex * (4.0 * s.radius / len + 1.0);
      if (distance_to_segment(p, vertex, far) < margin) return true;
    }
  }
  return false;
}

// ---- Checks on a mesh -----------------------------------------------------------------------

struct Triangle {
  glm::dvec2 a, b, c;
  glm::dvec2 lo, hi;
};

std::vector<Triangle> triangles_of(const ShadowMesh& mesh) {
  std::vector<Triangle> out;
  for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    Triangle t{mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2], {}, {}};
    t.lo = glm::min(t.a, glm::min(t.b, t.c));
    t.hi = glm::max(t.a, glm::max(t.b, t.c));
    out.push_back(t);
  }
  return out;
}

bool inside(const Triangle& t, glm::dvec2 p) {
  if (p.x < t.lo.x || p.y < t.lo.y || p.x > t.hi.x || p.y > t.hi.y) return false;
  return orient(t.a, t.b, p) >= 0 && orient(t.b, t.c, p) >= 0 && orient(t.c, t.a, p) >= 0;
}

double near_edge(const Triangle& t, glm::dvec2 p) {
  return std::min({distance_to_segment(p, t.a, t.b), distance_to_segment(p, t.b, t.c), distance_to_segment(p, t.c, t.a)});
}

// Overlap deeper than `tolerance` along every axis of the two triangles' edges (separating axes).
bool interiors_overlap(const Triangle& s, const Triangle& t, double tolerance) {
  if (s.hi.x <= t.lo.x + tolerance || t.hi.x <= s.lo.x + tolerance) return false;
  if (s.hi.y <= t.lo.y + tolerance || t.hi.y <= s.lo.y + tolerance) return false;
  for (const Triangle* owner : {&s, &t}) {
    const glm::dvec2 corners[3] = {owner->a, owner->b, owner->c};
    for (int k = 0; k < 3; ++k) {
      const glm::dvec2 edge = corners[(k + 1) % 3] - corners[k];
      const double len = std::hypot(edge.x, edge.y);
      if (len == 0) continue;
      const glm::dvec2 axis(-edge.y / len, edge.x / len);
      auto project = [&](const Triangle& q, double& lo, double& hi) {
        lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (glm::dvec2 v : {q.a, q.b, q.c}) {
          const double x = v.x * axis.x + v.y * axis.y;
          lo = std::min(lo, x), hi = std::max(hi, x);
        }
      };
      double slo, shi, tlo, thi;
      project(s, slo, shi);
      project(t, tlo, thi);
      if (std::min(shi, thi) - std::max(slo, tlo) <= tolerance) return false;
    }
  }
  return true;
}

std::string describe(glm::dvec2 p) {
  std::ostringstream o;
  o.precision(9);
  o << "(" << p.x << ", " << p.y << ")";
  return o.str();
}

struct MeshCheck {
  int samples = 0;     // compared with the reference
  int mismatches = 0;
  std::string first_mismatches;
};

// Every property a shadow mesh must have, each reported on its own.
void expect_valid_mesh(const Scene& s, const ShadowMesh& mesh, int grid = 360) {
  const glm::dvec2 light = s.light;
  const double r = s.radius;
  const double scale = std::max({1.0, std::abs(light.x), std::abs(light.y), r});
  const double tolerance = 4e-7 * scale;  // float rounding of world coordinates
  ASSERT_EQ(mesh.vertices.size() % 3, 0u);
  const std::vector<Triangle> triangles = triangles_of(mesh);

  // Counter-clockwise, of non-zero area, every vertex in the disc's bounding square (and the disc).
  for (const Triangle& t : triangles) {
    EXPECT_GT(orient(t.a, t.b, t.c), 0) << "a triangle is turned over or flat at " << describe(t.a);
    for (glm::dvec2 v : {t.a, t.b, t.c}) {
      EXPECT_LE(std::abs(v.x - light.x), r + tolerance) << describe(v);
      EXPECT_LE(std::abs(v.y - light.y), r + tolerance) << describe(v);
      EXPECT_LE(std::hypot(v.x - light.x, v.y - light.y), r + tolerance) << describe(v);
    }
  }

  // No two triangles overlap.
  int overlaps = 0;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    for (std::size_t j = i + 1; j < triangles.size(); ++j) {
      if (interiors_overlap(triangles[i], triangles[j], 10 * tolerance) && overlaps++ < 3) {
        ADD_FAILURE() << "triangles " << i << " and " << j << " overlap: " << describe(triangles[i].a) << " "
                      << describe(triangles[i].b) << " " << describe(triangles[i].c) << " / "
                      << describe(triangles[j].a) << " " << describe(triangles[j].b) << " "
                      << describe(triangles[j].c);
      }
    }
  }
  EXPECT_EQ(overlaps, 0);

  // No T-junction: an edge p–q that no other triangle shares whole is not met, along it, by a
  // split one (another triangle's p–v or v–q with v on p–q between its ends, running along p–q:
  // the end it leaves off lies on its line too); such an edge leaves the pixels on it to the
  // rounding of two different lines. A vertex merely near p–q whose edge leaves it at an angle
  // splits nothing: it bounds a thin shadow, as past an edge seen nearly edge-on.
  {
    using Key = std::array<float, 4>;
    auto key = [](glm::vec2 p, glm::vec2 q) {
      if (q.x < p.x || (q.x == p.x && q.y < p.y)) std::swap(p, q);
      return Key{p.x, p.y, q.x, q.y};
    };
    std::vector<Key> mesh_edges;
    std::vector<glm::vec2> vertices(mesh.vertices.begin(), mesh.vertices.end());
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
      for (int k = 0; k < 3; ++k) mesh_edges.push_back(key(mesh.vertices[i + k], mesh.vertices[i + (k + 1) % 3]));
    }
    std::sort(mesh_edges.begin(), mesh_edges.end());
    auto vertex_less = [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(vertices.begin(), vertices.end(), vertex_less);
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    auto is_edge = [&](glm::vec2 p, glm::vec2 q) { return std::binary_search(mesh_edges.begin(), mesh_edges.end(), key(p, q)); };
    auto off_line = [](glm::dvec2 x, glm::dvec2 a, glm::dvec2 b) {
      return std::abs(orient(a, b, x)) / std::hypot(b.x - a.x, b.y - a.y);
    };
    int junctions = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
      for (int k = 0; k < 3; ++k) {
        const glm::vec2 p = mesh.vertices[i + k], q = mesh.vertices[i + (k + 1) % 3];
        const float lo = std::min(p.x, q.x), hi = std::max(p.x, q.x);
        auto it = std::lower_bound(vertices.begin(), vertices.end(), glm::vec2(lo, -INFINITY), vertex_less);
        for (; it != vertices.end() && it->x <= hi; ++it) {
          const glm::vec2 v = *it;
          if (v == p || v == q || v == mesh.vertices[i + (k + 2) % 3]) continue;
          if (distance_to_segment(v, p, q) > tolerance) continue;
          if (std::hypot(double(v.x) - p.x, double(v.y) - p.y) <= tolerance ||
              std::hypot(double(v.x) - q.x, double(v.y) - q.y) <= tolerance) {
            continue;  // at an end, not between them
          }
          const auto shared = std::equal_range(mesh_edges.begin(), mesh_edges.end(), key(p, q));
          if (shared.second - shared.first > 1) continue;
          const bool split = (is_edge(p, v) && off_line(q, p, v) <= tolerance) ||
                             (is_edge(v, q) && off_line(p, v, q) <= tolerance);
          if (split && junctions++ < 3) {
            ADD_FAILURE() << "the edge " << describe(p) << " " << describe(q) << " is split at " << describe(v);
          }
        }
      }
    }
    EXPECT_EQ(junctions, 0);
  }

  // The triangles cover what the light sees and nothing else, and no sample twice.
  const double margin = std::max(0.02, 2e-4 * r);
  // Only edges that come near the disc can block a point in it (the segment from the light
  // stays in the disc) or make one ambiguous.
  std::vector<Segment> edges = blocking_edges(s);
  std::erase_if(edges, [&](const Segment& e) { return distance_to_segment(light, e.a, e.b) > r + 2 * margin; });
  const double h = 2 * r / grid;
  MeshCheck check;
  int doubly_covered = 0;
  for (int iy = 0; iy < grid; ++iy) {
    for (int ix = 0; ix < grid; ++ix) {
      // Offsets unlike any simple fraction, so that samples fall on no axis or diagonal.
      const glm::dvec2 p(light.x - r + (ix + 0.1234567) * h, light.y - r + (iy + 0.3141592) * h);
      int covering = 0;
      const Triangle* first = nullptr;
      for (const Triangle& t : triangles) {
        if (inside(t, p)) {
          if (covering == 1 && near_edge(t, p) > margin && near_edge(*first, p) > margin && doubly_covered++ < 3) {
            ADD_FAILURE() << "sample " << describe(p) << " is covered twice";
          }
          first = &t;
          ++covering;
        }
      }
      if (ambiguous(s, edges, p, margin)) continue;
      ++check.samples;
      const bool expected = seen(light, r, edges, p);
      if (expected != (covering > 0)) {
        if (check.mismatches++ < 5) {
          check.first_mismatches += " " + describe(p) + (expected ? " seen but not covered;" : " covered but not seen;");
        }
      }
    }
  }
  EXPECT_EQ(doubly_covered, 0);
  EXPECT_GT(check.samples, grid * grid / 4) << "the reference compared too few samples to say anything";
  EXPECT_EQ(check.mismatches, 0) << "of " << check.samples << " samples:" << check.first_mismatches;

  double area = 0;
  for (const Triangle& t : triangles) area += 0.5 * orient(t.a, t.b, t.c);
  expect_area_of_what_the_light_sees(s, area);
}

ShadowMesh build(const Scene& s, ShadowMeshSummary* summary = nullptr) {
  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  const ShadowMeshSummary got = builder.build(s.light, s.radius, s.obstacles, mesh);
  if (summary) *summary = got;
  return mesh;
}

double area_of(const ShadowMesh& mesh) {
  double area = 0;
  for (const Triangle& t : triangles_of(mesh)) area += 0.5 * orient(t.a, t.b, t.c);
  return area;
}

// Deterministic scenes of many small outlines of every kind, crossing each other at random.
Scene random_scene(std::uint32_t seed, int count) {
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&]() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return (state & 0xffffff) / static_cast<float>(0x1000000);
  };
  Scene s{"random " + std::to_string(seed), {next() * 40 - 20, next() * 40 - 20}, 160, {}};
  for (int i = 0; i < count; ++i) {
    const glm::vec2 c(next() * 360 - 180, next() * 360 - 180);
    switch (i % 4) {
      case 0: s.obstacles.push_back(turned_box(c, 4 + next() * 30, 2 + next() * 8, next() * 360)); break;
      case 1: s.obstacles.push_back(star(c, 3 + i % 5, 3 + next() * 5, 10 + next() * 20, next() * 6)); break;
      case 2: s.obstacles.push_back({c, c + glm::vec2(next() * 60 - 30, next() * 60 - 30), c + glm::vec2(next() * 60 - 30, next() * 60 - 30)}); break;
      default: s.obstacles.push_back(reversed(turned_box(c, 1 + next() * 50, 1, next() * 180))); break;
    }
  }
  return s;
}

// The demo's kind of scene: a light among seven boxes.
Scene demo_scene() {
  return {"demo: seven boxes about the light",
          {0, 0},
          300,
          {box(60, -20, 100, 20), box(-140, 40, -90, 90), box(-30, -160, 30, -120), box(150, 150, 210, 200),
           box(-250, -40, -200, 10), box(20, 100, 60, 260), turned_box({-120, -120}, 30, 12, 35)}};
}

std::vector<Scene> scene_table() {
  std::vector<Scene> t;
  t.push_back({"no obstacles", {0, 0}, 100, {}});
  t.push_back({"one box", {0, 0}, 100, {box(20, -10, 40, 10)}});
  t.push_back({"one box, clockwise", {0, 0}, 100, {reversed(box(20, -10, 40, 10))}});
  t.push_back(demo_scene());
  t.push_back({"light on an edge", {0, 0}, 100, {box(0, -10, 20, 10), box(-50, 30, -30, 60)}});
  t.push_back({"light on a vertex", {0, 0}, 100, {box(0, 0, 20, 20), box(-40, -40, -20, -10)}});
  t.push_back({"light on a reflex vertex", {0, 0}, 100, {{{0, 0}, {30, -30}, {30, 30}, {-30, 30}, {-30, -30}}}});
  t.push_back({"light on a star's tip", {30, 0}, 100, {star({0, 0}, 5, 12, 30)}});
  t.push_back({"collinear points on every side", {0, 0}, 100,
               {{{20, -10}, {25, -10}, {30, -10}, {40, -10}, {40, -3}, {40, 0}, {40, 10}, {30, 10}, {20, 10}, {20, 0}}}});
  t.push_back({"edge seen edge-on", {0, 0}, 100, {box(10, 0, 30, 20), box(-40, -5, -20, 0)}});
  t.push_back({"boxes touching at a corner on one ray", {0, 0}, 100, {box(10, 10, 20, 20), box(20, 20, 30, 30)}});
  t.push_back({"boxes sharing an edge", {0, 0}, 100, {box(10, -5, 20, 5), box(20, -5, 30, 5), box(-30, -20, -10, 0), box(-30, 0, -10, 20)}});
  t.push_back({"far edges in line from the light", {0, 0}, 100, {box(10, -30, 20, -10), box(10, 10, 20, 30), box(15, -5, 20, 5)}});
  t.push_back({"crossing bars", {0, 0}, 100, {turned_box({40, 0}, 30, 3, 45), turned_box({40, 0}, 30, 3, -45)}});
  t.push_back({"overlapping boxes", {0, 0}, 100, {box(20, -20, 50, 10), box(35, -5, 60, 30), box(-60, -10, -20, 10), box(-50, -30, -30, 30)}});
  t.push_back({"concave: a cup facing the light", {0, 0}, 100,
               {{{30, -30}, {60, -30}, {60, 30}, {30, 30}, {30, 20}, {50, 20}, {50, -20}, {30, -20}}}});
  t.push_back({"concave: stars", {5, -3}, 100, {star({40, 10}, 5, 8, 25), star({-30, -40}, 7, 5, 20, 0.3f)}});
  t.push_back({"light inside a box", {0, 0}, 100, {box(-10, -10, 10, 10), box(30, 30, 50, 50)}});
  t.push_back({"light inside a box larger than the disc", {0, 0}, 60, {box(-80, -70, 90, 75)}});
  t.push_back({"light inside a room with a door", {0, 0}, 100,
               {{{-40, -40}, {40, -40}, {40, -5}, {45, -5}, {45, -45}, {-45, -45}, {-45, 45}, {45, 45}, {45, 5}, {40, 5}, {40, 40}, {-40, 40}}}});
  t.push_back({"light inside two overlapping boxes", {0, 0}, 100, {box(-20, -20, 15, 20), box(-10, -30, 30, 10)}});
  t.push_back({"outlines crossing the rim", {0, 0}, 100, {box(80, -10, 130, 10), {{-150, 60}, {150, 70}, {150, 75}, {-150, 65}}}});
  t.push_back({"outlines wholly outside", {0, 0}, 100, {box(120, -10, 140, 10), box(-300, -300, -200, -200)}});
  t.push_back({"degenerate outlines", {0, 0}, 100,
               {{{30, 0}, {40, 0}},                       // 2 points: ignored
                {{30, 10}, {30, 10}, {40, 20}, {40, 20}, {35, 30}},  // repeated points
                {{-20, -20}, {-40, -40}, {-30, -30}},     // all collinear, along a ray: no area
                {{-20, 20}, {-40, 20}, {-30, 20}},        // all collinear, across: blocks as a segment
                {{0, -50}, {10, -50}, {NAN, -60}}}});     // a non-finite point: ignored
  t.push_back({"across the -x ray", {0, 0}, 100, {box(-40, -10, -20, 10), box(-70, 0, -60, 20), {{-50, -30}, {-80, 0}, {-50, 5}}}});
  t.push_back({"hugging the light", {0, 0}, 100, {box(0.01f, -5, 3, 5), box(-2, 0.001f, 2, 0.5f)}});
  t.push_back({"far from the origin", {5000, 3000}, 400,
               {box(5100, 2950, 5150, 3050), turned_box({4800, 3200}, 60, 20, 30), star({5000, 2700}, 6, 20, 50)}});
  t.push_back({"very far from the origin", {1e5f, -2e5f}, 500,
               {box(1.0005e5f, -2.0003e5f, 1.0012e5f, -1.9998e5f), turned_box({0.9980e5f, -2e5f}, 50, 10, 70)}});
  t.push_back({"tiny radius", {1, 1}, 0.75f, {box(1.2f, 0.5f, 1.4f, 1.5f)}});
  t.push_back({"light on a corner two boxes share", {0, 0}, 100, {box(0, 0, 20, 20), box(-30, -20, 0, 0), box(40, -20, 60, 0)}});
  t.push_back({"light on an edge two boxes share", {0, 5}, 100, {box(0, 0, 20, 20), box(-30, -10, 0, 10)}});
  {
    Scene spokes{"bars crossing at one point", {0, 0}, 100, {}};
    for (int k = 0; k < 4; ++k) spokes.obstacles.push_back(turned_box({50, 0}, 25, 2, 45.0f * k));
    t.push_back(spokes);
  }
  t.push_back({"concave: a comb with its teeth toward the light", {0, 0}, 100,
               {{{60, -40}, {70, -40}, {70, 40}, {60, 40}, {60, 30}, {40, 30}, {40, 20}, {60, 20}, {60, 10}, {40, 10},
                 {40, 0}, {60, 0}, {60, -10}, {40, -10}, {40, -20}, {60, -20}, {60, -30}, {40, -30}, {40, -40}}}});
  for (std::uint32_t seed = 1; seed <= 4; ++seed) t.push_back(random_scene(seed, 40));
  // Scenes of enough edges for the builder to leave out, before the merge, those it finds hidden
  // behind nearer ones: an edge nearer than the others in part must stay.
  {
    // A wall across the light, its middle nearer than a ring of edges about the light and its
    // ends beyond it.
    Scene s{"wall across the light within a ring", {0, 0}, 100, {box(20, -90, 23, 90)}};
    Outline outer, inner;
    for (int k = 0; k < 24; ++k) {
      const float a = static_cast<float>(kPi) * k / 12, b = a + static_cast<float>(kPi) / 24;
      outer.push_back(53.0f * glm::vec2(std::cos(a), std::sin(a)));
      inner.push_back(50.0f * glm::vec2(std::cos(b), std::sin(b)));
    }
    s.obstacles.push_back(outer);
    s.obstacles.push_back(reversed(inner));
    t.push_back(s);
  }
  {
    // A wall leading away from the light, its near end nearer than posts in front of its far part.
    Scene s{"posts before a wall leading away", {0, 0}, 100, {{{10, -3}, {-13, 74}, {-15, 73}, {8, -4}}}};
    for (int k = 0; k < 14; ++k) {
      const float a = static_cast<float>(kPi) / 180 * (k < 10 ? 80.0f + 2.0f * k : 200.0f + 15.0f * k);
      const glm::vec2 c = 15.0f * glm::vec2(std::cos(a), std::sin(a));
      s.obstacles.push_back(box(c.x - 0.2f, c.y - 0.2f, c.x + 0.2f, c.y + 0.2f));
    }
    t.push_back(s);
  }
  return t;
}

// ---- Lights on, near and inside outlines ---------------------------------------------------

// The turned square these cases share: 100 × 100 about the origin, turned 10°, counter-clockwise.
Outline turned_square() { return turned_box({0, 0}, 50, 50, 10); }

// A point of the exact line through the ends of the square's edge k, at t along it (0 at its
// first end) and `out` outwards from it, rounded to float as a light's position is.
glm::vec2 by_edge(const Outline& o, int k, double t, double out) {
  const glm::dvec2 a = o[static_cast<std::size_t>(k)], b = o[static_cast<std::size_t>((k + 1) % o.size())];
  const glm::dvec2 e = b - a;
  const glm::dvec2 outward = glm::dvec2(e.y, -e.x) / std::hypot(e.x, e.y);
  const glm::dvec2 p = a + t * e + out * outward;
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// A point `away` from the square's vertex k along the diagonal from its centre (outwards when
// positive), rounded to float.
glm::vec2 by_vertex(const Outline& o, int k, double away) {
  const glm::dvec2 v = o[static_cast<std::size_t>(k)];
  const glm::dvec2 p = v + away * v / std::hypot(v.x, v.y);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// A deterministic scene of a few outlines (turned boxes, stars, walls of no area, triangles on
// another outline's point), its light on, a hair from or well off a point of one of them: its
// end, along its edge or past it, 10⁻⁷ to 10⁻² away in some direction.
Scene random_light_position_scene(std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 7;
  auto next = [&]() {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return (state & 0xffffff) / static_cast<float>(0x1000000);
  };
  Scene s{"random light position " + std::to_string(seed), {0, 0}, 50 + next() * 250, {}};
  const glm::vec2 origin((next() - 0.5f) * 2000, (next() - 0.5f) * 2000);
  const int count = 2 + static_cast<int>(next() * 4);
  for (int i = 0; i < count; ++i) {
    const glm::vec2 c = origin + glm::vec2((next() - 0.5f) * 120, (next() - 0.5f) * 120);
    switch (i % 4) {
      case 0: s.obstacles.push_back(turned_box(c, 5 + next() * 50, 5 + next() * 50, next() * 360)); break;
      case 1: s.obstacles.push_back(star(c, 3 + i % 4, 5 + next() * 10, 20 + next() * 20, next() * 6)); break;
      case 2: {
        const glm::vec2 b = c + glm::vec2((next() - 0.5f) * 100, (next() - 0.5f) * 100);
        s.obstacles.push_back({c, b, c});
        break;
      }
      default: {
        const glm::vec2 v = s.obstacles.back()[0];
        s.obstacles.push_back({v, v + glm::vec2(next() * 40, next() * 10 - 30), v + glm::vec2(next() * 10, next() * 40)});
      }
    }
  }
  const Outline& o = s.obstacles[static_cast<std::size_t>(next() * static_cast<float>(s.obstacles.size()))];
  const std::size_t k = static_cast<std::size_t>(next() * static_cast<float>(o.size()));
  const glm::dvec2 a = o[k], b = o[(k + 1) % o.size()];
  const double where = next();
  const double t = where < 0.3 ? 0.0 : where < 0.45 ? 1.0 + next() : next();
  const double offsets[] = {0, 1e-7, 1e-6, 5e-6, 3e-5, 1e-4, 1e-3, 1e-2};
  const double off = offsets[static_cast<int>(next() * 8)] * (next() < 0.5f ? -1 : 1);
  const double angle = next() * 2 * kPi;
  const glm::dvec2 p = a + t * (b - a) + off * glm::dvec2(std::cos(angle), std::sin(angle));
  s.light = {static_cast<float>(p.x), static_cast<float>(p.y)};
  return s;
}

// The cases of where a light can be about an outline, each checked point by point and by area
// against the reference. The square's tolerance for "on" is about 1.3·10⁻⁵ (its coordinates are
// under 58): 4·10⁻⁶ is within rounding of an edge, 10⁻⁴ is well off it.
std::vector<Scene> light_position_table() {
  const Outline sq = turned_square();
  const float r = 200;
  std::vector<Scene> t;
  auto add = [&](const std::string& name, glm::vec2 light, std::vector<Outline> obstacles) {
    t.push_back({name, light, r, std::move(obstacles)});
  };
  // On and about an edge: on it, within rounding of it on either side, off it on either side.
  add("on the middle of a slanted edge", by_edge(sq, 0, 0.5, 0), {sq});
  add("within rounding outside a slanted edge", by_edge(sq, 0, 0.5, 4e-6), {sq});
  add("within rounding inside a slanted edge", by_edge(sq, 0, 0.5, -4e-6), {sq});
  add("1e-6 outside a slanted edge", by_edge(sq, 1, 0.5, 1e-6), {sq});
  add("1e-4 outside a slanted edge", by_edge(sq, 0, 0.5, 1e-4), {sq});
  add("1e-4 outside a slanted edge near its end", by_edge(sq, 2, 0.999, 1e-4), {sq});
  add("1e-3 outside a slanted edge", by_edge(sq, 3, 0.3, 1e-3), {sq});
  add("1e-4 inside a slanted edge", by_edge(sq, 0, 0.5, -1e-4), {sq});
  add("1e-3 inside a slanted edge near its end", by_edge(sq, 1, 0.01, -1e-3), {sq});
  // On and about a vertex.
  add("on a vertex", sq[1], {sq});
  add("within rounding outside a vertex", by_vertex(sq, 2, 4e-6), {sq});
  add("1e-4 outside a vertex", by_vertex(sq, 2, 1e-4), {sq});
  add("1e-4 inside a vertex", by_vertex(sq, 3, -1e-4), {sq});
  // On the extension of an edge, past its end: the edge is seen edge-on, or nearly.
  add("on the extension of an edge, 1e-4 past its end", by_edge(sq, 0, 1 + 1e-4 / 100, 0), {sq});
  add("on the extension of an edge, 30 past its end", by_edge(sq, 0, 1.3, 0), {sq});
  add("1e-4 off the extension of an edge, 1e-3 past its end", by_edge(sq, 0, 1 + 1e-5, 1e-4), {sq});
  {
    // A second square turned 25° that shares the first one's vertex 2 (the same floats).
    Outline other = turned_box({0, 0}, 40, 40, 25);
    const glm::vec2 shift = sq[2] - other[0];
    for (glm::vec2& p : other) p += shift;
    other[0] = sq[2];
    add("on a vertex two obstacles share", sq[2], {sq, other});
    add("within rounding of a vertex two obstacles share", by_vertex(sq, 2, 4e-6), {sq, other});
    add("1e-4 off a vertex two obstacles share, between them", by_vertex(sq, 2, 1e-4), {sq, other});
  }
  {
    // A box sharing the square's edge 1 (the same two floats), outside it.
    const glm::vec2 a = sq[1], b = sq[2];
    const glm::vec2 outward = glm::vec2(b.y - a.y, a.x - b.x) / 100.0f;
    const Outline neighbour{b, a, a + 60.0f * outward, b + 60.0f * outward};
    add("on an edge two obstacles share", by_edge(sq, 1, 0.5, 0), {sq, neighbour});
    add("within rounding of an edge two obstacles share", by_edge(sq, 1, 0.4, 4e-6), {sq, neighbour});
    add("1e-4 into one of two obstacles sharing an edge", by_edge(sq, 1, 0.6, 1e-4), {sq, neighbour});
  }
  {
    // A bar across the square's edge 0: both outlines overlap over the edge's middle.
    const Outline bar = turned_box(by_edge(sq, 0, 0.5, 0), 10, 30, 10);
    add("inside where two obstacles overlap", by_edge(sq, 0, 0.5, -5), {sq, bar});
    add("on an edge inside another obstacle", by_edge(sq, 0, 0.45, 0), {sq, bar});
    add("on an edge of one obstacle inside another", by_edge(bar, 1, 0.5, 0), {sq, bar});
    add("1e-4 outside both overlapping obstacles", by_edge(sq, 0, 0.75, 1e-4), {sq, bar});
  }
  {
    // The square with a point rounded onto the middle of every edge and every corner repeated.
    Outline dotted;
    for (int k = 0; k < 4; ++k) {
      dotted.push_back(sq[static_cast<std::size_t>(k)]);
      dotted.push_back(sq[static_cast<std::size_t>(k)]);
      dotted.push_back(by_edge(sq, k, 0.5, 0));
    }
    add("on a point of an edge's collinear points", dotted[2], {dotted});
    add("on a repeated point", dotted[3], {dotted});
    add("1e-4 outside an edge of collinear and repeated points", by_edge(sq, 2, 0.5, 1e-4), {dotted});
  }
  {
    // A slanted wall as an outline of no area, there and back.
    const glm::vec2 a(-60, -20), b(70, 45);
    const Outline wall{a, b, a};
    const glm::dvec2 e = glm::dvec2(b) - glm::dvec2(a);
    const glm::dvec2 n = glm::dvec2(-e.y, e.x) / std::hypot(e.x, e.y);
    auto on_wall = [&](double t, double off) {
      const glm::dvec2 p = glm::dvec2(a) + t * e + off * n;
      return glm::vec2(static_cast<float>(p.x), static_cast<float>(p.y));
    };
    add("on a wall of no area", on_wall(0.37, 0), {wall});
    add("1e-4 off a wall of no area", on_wall(0.37, 1e-4), {wall});
    add("on the end of a wall of no area", b, {wall});
    add("on the extension of a wall of no area", on_wall(1.2, 0), {wall});
    add("beside a wall of no area and a square", on_wall(0.8, -3), {wall, sq});
  }
  // Walls of no area seen from a hair off their extension, found by random search: one whose
  // wedge, 10⁻⁷ rad, is folded into the arcs about it; one whose shadow, 5·10⁻⁴ wide at the rim,
  // stays, its far end two float steps from the ray past its near end.
  t.push_back({"28 past the end of a wall of no area, a hair off its line", {-200.477524f, -610.148071f}, 90.1700897f,
               {{{-261.716278f, -655.469543f}, {-222.802643f, -626.67041f}, {-261.716278f, -655.469543f}}}});
  t.push_back({"20 past the end of a wall of no area, a hair off its line", {605.566711f, 124.889832f}, 299.689423f,
               {{{594.389893f, 140.970459f}, {566.152649f, 181.596527f}, {594.389893f, 140.970459f}}}});
  // ... and one straight below the light, ending 1.5 times the tolerance for "on" short of it.
  t.push_back({"1e-4 past the end of a wall of no area, on its line", {303.74939f, 138.148376f}, 245.339813f,
               {{{303.74939f, 138.14827f}, {315.46759f, 103.274094f}, {303.74939f, 138.14827f}}}});
  for (std::uint32_t seed = 1; seed <= 12; ++seed) t.push_back(random_light_position_scene(seed));
  // Walls in the light that start at a point far beyond the disc: 10⁸ radii away, or 10²⁸.
  t.push_back({"a wall from a point 1e10 away", {0, 0}, 100, {{{20, 1e10f}, {20, -50}, {60, -50}}}});
  t.push_back({"a slanted wall from a point 1e12 away", {3.3f, -1.7f}, 100, {{{7.3e12f, -2.9e12f}, {-30, 40}, {-40, 60}}}});
  t.push_back({"a slanted wall from a point 1e30 away", {3.3f, -1.7f}, 100, {{{7.3e29f, -2.9e29f}, {-30, 40}, {-40, 60}}}});
  t.push_back({"walls from far points, the light on one of them", {5, 5}, 100,
               {{{-3e9f, -1e9f}, {45, -90}, {40, -60}}, {{1e12f, -2e11f}, {5, 5}, {-40, 30}}}});
  // A light 2·10⁻⁴ from the near corner of a triangle whose third point is 10¹⁰ radii away,
  // off the wall to it by 1.2 and 1.3 times the tolerance for "on": outside it, then inside.
  // Worked out from the far end, that distance rounds away (the products of its cross product
  // are 10²³, the cross product itself 10⁸) and the light would pass for on the wall.
  t.push_back({"1.2 times the tolerance outside a wall from a point 1e12 away, by its near end",
               {331.499542f, -10.221036f}, 93.9215698f,
               {{{331.49939f, -10.2208767f}, {332.966919f, -1.41572952f}, {8.76281463e+11f, -3.38019058e+11f}}}});
  t.push_back({"1.3 times the tolerance inside a wall from a point 1e12 away, by its near end",
               {271.644104f, 187.353088f}, 106.07843f,
               {{{271.643982f, 187.353226f}, {284.903778f, 134.314011f}, {9.89704094e+11f, -3.8177099e+11f}}}});
  return t;
}

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class ShadowMeshScenes : public ::testing::TestWithParam<Scene> {};

TEST_P(ShadowMeshScenes, CoversWhatTheLightSeesOnceAndNothingElse) {
  const Scene& s = GetParam();
  const ShadowMesh mesh = build(s);
  EXPECT_FALSE(mesh.empty());
  expect_valid_mesh(s, mesh);
}

INSTANTIATE_TEST_SUITE_P(Table, ShadowMeshScenes, ::testing::ValuesIn(scene_table()),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                           std::string name;
                           for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(LightPositions, ShadowMeshScenes, ::testing::ValuesIn(light_position_table()),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                           std::string name;
                           for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Lights on, a hair from and well off every edge and vertex of the turned square, in and out,
// and along the edges' extensions: the mesh's area is the reference's for every one of them.
TEST(ShadowMesh, LightsOnAndNearAnOutlineLightWhatTheySee) {
  const Outline sq = turned_square();
  std::vector<glm::vec2> lights;
  const double offsets[] = {0, 1e-6, -1e-6, 4e-6, -4e-6, 3e-5, -3e-5, 1e-4, -1e-4, 1e-3, -1e-3, 1e-2, -1e-2};
  for (int k = 0; k < 4; ++k) {
    for (const double t : {0.0, 1e-5, 1e-3, 0.1, 0.25, 0.5, 0.77, 0.999, 1 - 1e-5}) {
      for (const double out : offsets) lights.push_back(by_edge(sq, k, t, out));
    }
    for (const double away : offsets) lights.push_back(by_vertex(sq, k, away));
    for (const double past : {1e-6, 1e-4, 1e-2, 0.3}) {
      for (const double out : {0.0, 4e-6, -1e-4}) {
        lights.push_back(by_edge(sq, k, 1 + past, out));
        lights.push_back(by_edge(sq, k, -past, out));
      }
    }
  }
  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  for (const glm::vec2 light : lights) {
    const Scene s{"light at " + describe(light), light, 200, {sq}};
    builder.build(s.light, s.radius, s.obstacles, mesh);
    expect_area_of_what_the_light_sees(s, area_of(mesh));
  }
}

// A light dragged along a wall of the turned square (its float position a few 10⁻⁶ to either
// side of the wall's line) stays on it: it lights the half of the disc outside the wall's line
// and the whole square, 100 × 100. Beyond rounding (5·10⁻⁵, some four times the tolerance) it
// is on one side: the half disc alone outside, the square alone inside.
TEST(ShadowMesh, LightOnAWallLightsBothSidesWhereverRoundingPutsIt) {
  const Outline sq = turned_square();
  const float r = 200;
  const double step = arc_step_angle(r);
  const double n = std::ceil(kPi / step - 1e-9);
  const double half_disc = 0.5 * r * r * n * std::sin(kPi / n), square = 100.0 * 100.0;
  struct Offset {
    double out, area;
  } offsets[] = {{0, half_disc + square}, {5e-6, half_disc + square}, {-5e-6, half_disc + square},
                 {5e-5, half_disc}, {-5e-5, square}};
  ShadowMeshBuilder builder;
  ShadowMesh mesh;
  for (int k = 0; k < 4; ++k) {
    for (int i = 3; i < 48; ++i) {  // off the ends, where a light off the line sees past the corners
      for (const Offset& o : offsets) {
        const glm::vec2 light = by_edge(sq, k, i / 50.0, o.out);
        builder.build(light, r, std::vector<Outline>{sq}, mesh);
        EXPECT_NEAR(area_of(mesh), o.area, 0.5) << "edge " << k << " at " << i / 50.0 << ", " << o.out << " out";
      }
    }
  }
}

TEST(ShadowMesh, NothingToReachGivesAnEmptyMesh) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    glm::vec2 light;
    float radius;
  } cases[] = {
      {"zero radius", {0, 0}, 0},           {"negative radius", {0, 0}, -10},   {"NaN radius", {0, 0}, nan},
      {"infinite radius", {0, 0}, inf},     {"NaN light", {nan, 0}, 100},       {"infinite light", {0, -inf}, 100},
      {"smallest positive radius", {0, 0}, std::numeric_limits<float>::denorm_min()},
  };
  ShadowMeshBuilder builder;
  for (const Case& c : cases) {
    ShadowMesh mesh;
    mesh.vertices.assign(6, glm::vec2(1, 2));  // replaced, not appended to
    const ShadowMeshSummary summary = builder.build(c.light, c.radius, std::vector<Outline>{box(1, 1, 2, 2)}, mesh);
    if (std::string(c.name) == "smallest positive radius") {
      // A positive radius too small to hold a triangle: valid, and empty all the same.
      EXPECT_TRUE(summary.light_valid) << c.name;
    } else {
      EXPECT_FALSE(summary.light_valid) << c.name;
    }
    EXPECT_TRUE(mesh.empty()) << c.name;
  }
}

TEST(ShadowMesh, IgnoredOutlinesAreReportedAndChangeNothing) {
  const Scene plain{"plain", {0, 0}, 100, {box(20, -10, 40, 10)}};
  Scene noisy = plain;
  noisy.obstacles.push_back({{-30, 0}, {-40, 10}});                         // two points
  noisy.obstacles.push_back({});                                            // none
  noisy.obstacles.push_back({{-30, -30}, {INFINITY, -40}, {-40, -30}});     // a non-finite point
  noisy.obstacles.push_back(box(200, 200, 220, 220));                       // out of reach: skipped, not ignored
  ShadowMeshSummary plain_summary, noisy_summary;
  const ShadowMesh a = build(plain, &plain_summary), b = build(noisy, &noisy_summary);
  EXPECT_EQ(a.vertices, b.vertices);
  EXPECT_EQ(plain_summary.outlines_ignored, 0);
  EXPECT_EQ(noisy_summary.outlines_ignored, 3);
  EXPECT_EQ(noisy_summary.edges_in_reach, plain_summary.edges_in_reach);
  EXPECT_EQ(plain_summary.edges_in_reach, 4);
}

TEST(ShadowMesh, AreasMatchTheShapesTheyFill) {
  const double step = arc_step_angle(100);
  const int steps = static_cast<int>(std::ceil(2 * kPi / step - 1e-9));
  const double polygon_area = 0.5 * steps * 100.0 * 100.0 * std::sin(2 * kPi / steps);
  struct Case {
    Scene scene;
    double area;
  } cases[] = {
      {{"open disc", {3, 4}, 100, {}}, polygon_area},
      {{"inside a 20 × 20 box", {0, 0}, 100, {box(-10, -10, 10, 10)}}, 400},
      {{"inside a box, light off-centre", {7, -3}, 100, {reversed(box(-10, -10, 10, 10))}}, 400},
      {{"inside a concave outline", {0, -5}, 100, {{{-10, -10}, {10, -10}, {10, 10}, {0, 0}, {-10, 10}}}}, 300},
      // Three quarters of the disc, and the box in the fourth.
      {{"on a box's corner, box inside the disc", {0, 0}, 100, {box(0, 0, 20, 20)}}, 0.75 * polygon_area + 400},
  };
  for (const Case& c : cases) {
    const ShadowMesh mesh = build(c.scene);
    EXPECT_NEAR(area_of(mesh), c.area, 1e-3 * c.area) << c.scene.name;
  }
}

TEST(ShadowMesh, OpenDiscIsTheInscribedPolygonOfTheArcRule) {
  const glm::vec2 light(-12.5f, 40);
  for (const float radius : {1.0f, 50.0f, 300.0f, 2000.0f, 1e7f}) {  // the last at the finest step
    const ShadowMesh mesh = build({"open", light, radius, {}});
    const double step = arc_step_angle(radius);
    EXPECT_EQ(static_cast<double>(mesh.triangle_count()), std::ceil(2 * kPi / step - 1e-9)) << radius;
    for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
      const glm::vec2* t = &mesh.vertices[i];
      const int at_light = t[0] == light ? 0 : t[1] == light ? 1 : t[2] == light ? 2 : -1;
      ASSERT_GE(at_light, 0) << "fanned from the light";
      const glm::dvec2 a = glm::dvec2(t[(at_light + 1) % 3]) - glm::dvec2(light);
      const glm::dvec2 b = glm::dvec2(t[(at_light + 2) % 3]) - glm::dvec2(light);
      EXPECT_NEAR(std::hypot(a.x, a.y), radius, 1e-4 * radius);
      const double turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
      EXPECT_GT(turn, 0);
      EXPECT_LE(turn, step + 1e-6 * (1 + std::hypot(light.x, light.y) / radius));  // float rounding
    }
  }
}

TEST(ArcRule, StepKeepsTheSagittaWithinItsBound) {
  for (const double radius : {0.5, 1.0, 10.0, 100.0, 300.0, 1000.0, 1e4, 1e5, 5e5}) {
    const double step = arc_step_angle(radius);
    EXPECT_LE(radius * (1 - std::cos(step / 2)), kMaxArcSagitta + 1e-9) << radius;
    EXPECT_LE(step, 2 * kPi / kMinArcSteps + 1e-12) << radius;
    EXPECT_GE(step, 2 * kPi / kMaxArcSteps - 1e-12) << radius;
  }
  // Where the coarsest step already keeps the sagitta, it is the step; past the finest, the finest.
  EXPECT_DOUBLE_EQ(arc_step_angle(0.5), 2 * kPi / kMinArcSteps);
  EXPECT_DOUBLE_EQ(arc_step_angle(1e7), 2 * kPi / kMaxArcSteps);
  EXPECT_DOUBLE_EQ(arc_step_angle(0), 2 * kPi / kMinArcSteps);
  EXPECT_DOUBLE_EQ(arc_step_angle(std::nan("")), 2 * kPi / kMinArcSteps);
  // A 300 px light's circle is cut into steps of under 5 degrees.
  EXPECT_LT(arc_step_angle(300), 5 * kPi / 180);
}

TEST(ShadowMesh, CollinearPointsGiveNoMoreTrianglesThanTheirEdge) {
  const Scene plain{"plain", {0, 0}, 100, {box(20, -10, 40, 10)}};
  Scene dotted = plain;
  Outline outline;
  for (int i = 0; i <= 10; ++i) outline.push_back({20.0f, -10.0f + 2.0f * i});  // the near side, in 11 points
  outline.push_back({40, 10});
  outline.push_back({40, -10});
  dotted.obstacles = {reversed(outline)};
  const ShadowMesh a = build(plain), b = build(dotted);
  EXPECT_EQ(a.triangle_count(), b.triangle_count());
  EXPECT_NEAR(area_of(a), area_of(b), 1e-3);
  // Two boxes sharing the near side's line, end to end, face the light as one edge.
  Scene pair{"pair", {0, 0}, 100, {box(20, -10, 40, 0), box(20, 0, 40, 10)}};
  EXPECT_EQ(build(pair).triangle_count(), a.triangle_count());
}

TEST(ShadowMesh, SameSceneGivesTheSameMeshFromEitherOutlineForm) {
  const Scene s = demo_scene();
  std::vector<std::span<const glm::vec2>> views(s.obstacles.begin(), s.obstacles.end());
  ShadowMeshBuilder builder;
  ShadowMesh from_vectors, from_spans;
  builder.build(s.light, s.radius, s.obstacles, from_vectors);
  builder.build(s.light, s.radius, views, from_spans);
  EXPECT_EQ(from_vectors.vertices, from_spans.vertices);
  EXPECT_EQ(from_vectors.vertices, build(s).vertices) << "a reused builder gives what a fresh one does";
}

// The lighting system keeps one builder for every light and one mesh per light: once each has
// been through a frame, frames allocate nothing, even when the builder's previous light was a
// different, larger scene.
TEST(ShadowMeshBuilder, AllocatesNothingOnceWarmedUp) {
  const Scene big = random_scene(7, 200);
  Scene small = demo_scene();
  small.light = {12, -7};
  Scene moved = big;
  moved.light += glm::vec2(3, -2);
  ShadowMesh big_mesh, small_mesh, moved_mesh;
  {
    ShadowMeshBuilder other;  // gives the meshes their room, not the builder under test
    other.build(small.light, small.radius, small.obstacles, small_mesh);
    other.build(moved.light, moved.radius, moved.obstacles, moved_mesh);
  }
  ShadowMeshBuilder builder;
  builder.build(big.light, big.radius, big.obstacles, big_mesh);  // its one warm-up
  const std::size_t capacities[] = {big_mesh.vertices.capacity(), small_mesh.vertices.capacity(),
                                    moved_mesh.vertices.capacity()};

  g_allocations = 0;
  g_counting = true;
  builder.build(big.light, big.radius, big.obstacles, big_mesh);
  const long same = g_allocations.exchange(0);
  builder.build(small.light, small.radius, small.obstacles, small_mesh);
  const long smaller = g_allocations.exchange(0);
  builder.build(moved.light, moved.radius, moved.obstacles, moved_mesh);
  const long light_moved = g_allocations.exchange(0);
  g_counting = false;

  EXPECT_EQ(same, 0) << "the same scene again";
  EXPECT_EQ(smaller, 0) << "a smaller scene, new to the builder";
  EXPECT_EQ(light_moved, 0) << "the large scene, the light moved a little";
  EXPECT_EQ(big_mesh.vertices.capacity(), capacities[0]);
  EXPECT_EQ(small_mesh.vertices.capacity(), capacities[1]);
  EXPECT_EQ(moved_mesh.vertices.capacity(), capacities[2]);
  EXPECT_FALSE(big_mesh.empty());
  EXPECT_FALSE(small_mesh.empty());
}

}  // namespace
}  // namespace orvanta::lighting
