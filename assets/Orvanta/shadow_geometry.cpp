#include "assets/Orvanta/shadow_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <glm/common.hpp>

namespace orvanta::lighting {

namespace {

constexpr double kPi = std::numbers::pi;

// Intervals of the fan narrower than this (radians) are folded into their neighbour: they come
// from angles that are equal but for rounding (two outlines touching at a corner, an edge nearly
// seen edge-on) and would only give slivers.
constexpr double kAngleEpsilon = 1e-9;
// An edge is seen edge-on when |cross(a, b)| ≤ this × |a|·|b| for its ends a, b relative to the
// light: it spans no angle worth a triangle.
constexpr double kEdgeOnRelative = 1e-12;
// Two distances along one ray closer than this (relative, at least 1 px scale) are one vertex.
constexpr double kSameDistanceRelative = 1e-6;
// Lines closer than this (relative, as above) at both ends of a span are one line.
constexpr double kCollinearRelative = 1e-6;
// A triangle no higher than this, relative to the size of the scene's coordinates (and the
// radius), is dropped: it is flat to float precision, or was turned over by rounding to float.
constexpr double kMinRelativeHeight = 1.2e-7;
// Room reserved per edge for the envelope and the fan: the envelope of crossing edges has more
// pieces than edges, though rarely more than a few times as many.
constexpr std::size_t kReservedPiecesPerEdge = 4;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Lengths of float-range vectors in double: no overflow to guard against, so no std::hypot.
double length_of(double x, double y) { return std::sqrt(x * x + y * y); }

bool finite(glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

double arc_step_angle(double radius) {
  const double coarsest = 2 * kPi / kMinArcSteps;
  const double finest = 2 * kPi / kMaxArcSteps;
  if (!std::isfinite(radius) || radius <= 0) return coarsest;
  // sagitta = r·(1 − cos(step/2))  ⇒  step = 2·acos(1 − sagitta / r)
  const double ratio = 1.0 - static_cast<double>(kMaxArcSagitta) / radius;
  if (ratio <= -1.0) return coarsest;
  const double step = 2 * std::acos(ratio);
  return std::clamp(step, finest, coarsest);
}

ShadowMeshSummary ShadowMeshBuilder::build(glm::vec2 light, float radius,
                                           std::span<const std::vector<glm::vec2>> outlines, ShadowMesh& mesh) {
  return build_from(light, radius, outlines, mesh);
}

ShadowMeshSummary ShadowMeshBuilder::build(glm::vec2 light, float radius,
                                           std::span<const std::span<const glm::vec2>> outlines, ShadowMesh& mesh) {
  return build_from(light, radius, outlines, mesh);
}

template <typename Outlines>
ShadowMeshSummary ShadowMeshBuilder::build_from(glm::vec2 light, float radius, const Outlines& outlines,
                                                ShadowMesh& mesh) {
  mesh.vertices.clear();
  ShadowMeshSummary summary;
  if (!finite(light) || !std::isfinite(radius) || !(radius > 0)) return summary;
  summary.light_valid = true;
  light_x_ = light.x;
  light_y_ = light.y;
  radius_ = radius;

  std::size_t point_count = 0;
  for (const auto& outline : outlines) point_count += outline.size();
  // Room for this many edges, so that scenes no larger than an earlier one need no more.
  const std::size_t envelope_room = kReservedPiecesPerEdge * point_count + 2;
  edges_.clear();
  pieces_.clear();
  edges_.reserve(point_count);
  pieces_.reserve(envelope_room);
  merged_.reserve(envelope_room);
  runs_.reserve(2 * point_count + 2);  // the two swap every merge level
  merged_runs_.reserve(2 * point_count + 2);
  spans_.reserve(envelope_room);
  rays_.reserve(envelope_room);

  for (const auto& outline : outlines) add_outline(std::span<const glm::vec2>(outline), summary);
  build_envelope();
  make_spans();
  emit_fan(mesh);
  return summary;
}

void ShadowMeshBuilder::add_outline(std::span<const glm::vec2> outline, ShadowMeshSummary& summary) {
  if (outline.size() < 3) {
    ++summary.outlines_ignored;
    return;
  }
  glm::vec2 lo = outline[0], hi = outline[0];
  for (const glm::vec2 p : outline) {
    if (!finite(p)) {
      ++summary.outlines_ignored;
      return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // An outline whose bounds lie wholly outside the disc has no edge in reach.
  const double gap_x = std::max({static_cast<double>(lo.x) - light_x_, 0.0, light_x_ - hi.x});
  const double gap_y = std::max({static_cast<double>(lo.y) - light_y_, 0.0, light_y_ - hi.y});
  if (gap_x * gap_x + gap_y * gap_y >= radius_ * radius_) return;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i];
    const glm::vec2 b = outline[(i + 1) % outline.size()];
    add_edge(a.x - light_x_, a.y - light_y_, b.x - light_x_, b.y - light_y_, summary);
  }
}

void ShadowMeshBuilder::add_edge(double ax, double ay, double bx, double by, ShadowMeshSummary& summary) {
  // Clip to the disc: a + t·(b − a) with |·|² ≤ r², t in [0, 1]. The disc is convex, so what is
  // left is one sub-edge, and every point of it lies within the radius.
  const double dx = bx - ax, dy = by - ay;
  const double dd = dx * dx + dy * dy;
  if (!(dd > 0)) return;  // zero-length
  const double ad = ax * dx + ay * dy;
  const double discriminant = ad * ad - dd * (ax * ax + ay * ay - radius_ * radius_);
  if (!(discriminant > 0)) return;  // the line misses the disc or only grazes it
  const double root = std::sqrt(discriminant);
  const double lo = std::max(0.0, (-ad - root) / dd);
  const double hi = std::min(1.0, (-ad + root) / dd);
  if (!(lo < hi)) return;  // wholly outside the disc
  double px = ax + lo * dx, py = ay + lo * dy;
  double qx = hi == 1.0 ? bx : ax + hi * dx, qy = hi == 1.0 ? by : ay + hi * dy;

  const double p_length = length_of(px, py), q_length = length_of(qx, qy);
  const double c = cross(px, py, qx, qy);
  if (std::abs(c) <= kEdgeOnRelative * p_length * q_length) return;  // edge-on (or through the light)
  Ray from{std::atan2(py, px), px / p_length, py / p_length};
  Ray to{std::atan2(qy, qx), qx / q_length, qy / q_length};
  if (c < 0) {
    std::swap(px, qx);
    std::swap(py, qy);
    std::swap(from, to);
  }
  // The sweep runs over [−π, π]: an edge that starts on the −x ray starts at −π, one that ends
  // there ends at π, and one that passes it is cut in two.
  if (from.angle == kPi) from.angle = -kPi;
  if (to.angle == -kPi) to.angle = kPi;

  const int index = static_cast<int>(edges_.size());
  edges_.push_back({px, py, qx - px, qy - py});
  ++summary.edges_in_reach;
  if (from.angle < to.angle) {
    pieces_.push_back({from, to, index});
  } else {
    if (from.angle < kPi) pieces_.push_back({from, Ray{kPi, -1, 0}, index});
    if (-kPi < to.angle) pieces_.push_back({Ray{-kPi, -1, 0}, to, index});
  }
}

double ShadowMeshBuilder::distance_at(int edge, const Ray& ray) const {
  const Edge& e = edges_[static_cast<std::size_t>(edge)];
  return cross(e.ox, e.oy, e.dx, e.dy) / cross(ray.cos_a, ray.sin_a, e.dx, e.dy);
}

void ShadowMeshBuilder::build_envelope() {
  std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
    if (a.from.angle != b.from.angle) return a.from.angle < b.from.angle;
    if (a.to.angle != b.to.angle) return a.to.angle < b.to.angle;
    return a.edge < b.edge;
  });
  // Every piece starts as an envelope of its own; neighbouring runs are merged until one is left.
  runs_.clear();
  for (std::size_t i = 0; i <= pieces_.size(); ++i) runs_.push_back(i);
  while (runs_.size() > 2) {
    merged_.clear();
    merged_runs_.clear();
    merged_runs_.push_back(0);
    const std::size_t run_count = runs_.size() - 1;
    for (std::size_t r = 0; r < run_count; r += 2) {
      const std::span<const Piece> a(pieces_.data() + runs_[r], runs_[r + 1] - runs_[r]);
      if (r + 1 < run_count) {
        const std::span<const Piece> b(pieces_.data() + runs_[r + 1], runs_[r + 2] - runs_[r + 1]);
        merge(a, b, merged_);
      } else {
        merged_.insert(merged_.end(), a.begin(), a.end());
      }
      merged_runs_.push_back(merged_.size());
    }
    std::swap(pieces_, merged_);
    std::swap(runs_, merged_runs_);
  }
}

// One angular sweep over two envelopes at once: between consecutive breakpoints of either, at
// most one edge of each is there; where both are, the nearer wins, and the interval is cut
// where they cross (two lines cross once at most).
void ShadowMeshBuilder::merge(std::span<const Piece> a, std::span<const Piece> b, std::vector<Piece>& out) const {
  const std::size_t run_start = out.size();
  auto emit = [&](const Ray& from, const Ray& to, int edge) {
    if (!(from.angle < to.angle)) return;
    if (out.size() > run_start && out.back().edge == edge && out.back().to.angle == from.angle) {
      out.back().to = to;
    } else {
      out.push_back({from, to, edge});
    }
  };

  std::size_t i = 0, j = 0;
  Ray cur{-std::numeric_limits<double>::infinity(), 1, 0};
  while (i < a.size() || j < b.size()) {
    const Piece* pa = i < a.size() ? &a[i] : nullptr;
    const Piece* pb = j < b.size() ? &b[j] : nullptr;
    const bool a_on = pa && pa->from.angle <= cur.angle;
    const bool b_on = pb && pb->from.angle <= cur.angle;
    const Ray* next = nullptr;
    if (pa) next = a_on ? &pa->to : &pa->from;
    if (pb) {
      const Ray* candidate = b_on ? &pb->to : &pb->from;
      if (!next || candidate->angle < next->angle) next = candidate;
    }

    if (a_on && b_on) {
      const double da0 = distance_at(pa->edge, cur), db0 = distance_at(pb->edge, cur);
      const double da1 = distance_at(pa->edge, *next), db1 = distance_at(pb->edge, *next);
      auto sign = [](double p, double q) {
        const double tolerance = 1e-12 * std::max({std::abs(p), std::abs(q), 1.0});
        return p < q - tolerance ? -1 : p > q + tolerance ? 1 : 0;
      };
      const int at_start = sign(da0, db0), at_end = sign(da1, db1);
      if (at_start <= 0 && at_end <= 0) {
        emit(cur, *next, pa->edge);  // a nearer, or the two coincide: a keeps it
      } else if (at_start >= 0 && at_end >= 0) {
        emit(cur, *next, pb->edge);
      } else {
        // They cross inside the interval: on the ray through their lines' intersection.
        const Edge& ea = edges_[static_cast<std::size_t>(pa->edge)];
        const Edge& eb = edges_[static_cast<std::size_t>(pb->edge)];
        const double denominator = cross(ea.dx, ea.dy, eb.dx, eb.dy);
        Ray crossing = *next;
        if (denominator != 0) {
          const double s = cross(eb.ox - ea.ox, eb.oy - ea.oy, eb.dx, eb.dy) / denominator;
          const double x = ea.ox + s * ea.dx, y = ea.oy + s * ea.dy;
          const double length = length_of(x, y);
          const double turn = std::atan2(cross(cur.cos_a, cur.sin_a, x, y), cur.cos_a * x + cur.sin_a * y);
          if (length > 0 && turn > 0 && cur.angle + turn < next->angle) {
            crossing = Ray{cur.angle + turn, x / length, y / length};
          } else if (!(turn > 0)) {
            crossing = cur;
          }
        }
        const int first = at_start < 0 ? pa->edge : pb->edge;
        const int second = at_start < 0 ? pb->edge : pa->edge;
        emit(cur, crossing, first);
        emit(crossing, *next, second);
      }
    } else if (a_on) {
      emit(cur, *next, pa->edge);
    } else if (b_on) {
      emit(cur, *next, pb->edge);
    }
    cur = *next;
    if (a_on && pa->to.angle <= cur.angle) ++i;
    if (b_on && pb->to.angle <= cur.angle) ++j;
  }
}

void ShadowMeshBuilder::make_spans() {
  spans_.clear();
  Ray cur{-kPi, -1, 0};
  for (const Piece& p : pieces_) {
    if (p.from.angle > cur.angle) spans_.push_back({cur, p.from, -1});
    spans_.push_back({p.from, p.to, p.edge});
    cur = p.to;
  }
  if (cur.angle < kPi) spans_.push_back({cur, Ray{kPi, -1, 0}, -1});

  // Fold spans too narrow for a triangle into the next one (the last into the one before).
  std::size_t kept = 0;
  bool pending = false;
  Ray pending_start{};
  for (std::size_t k = 0; k < spans_.size(); ++k) {
    Span s = spans_[k];
    if (pending) {
      s.from = pending_start;
      pending = false;
    }
    if (s.to.angle - s.from.angle < kAngleEpsilon) {
      if (k + 1 < spans_.size()) {
        pending = true;
        pending_start = s.from;
        continue;
      }
      if (kept > 0) {
        spans_[kept - 1].to = s.to;
        continue;
      }
    }
    spans_[kept++] = s;
  }
  spans_.resize(kept);

  // Neighbours on one line (collinear outline points, outlines sharing an edge) or both on the
  // arc become one span.
  auto same_line = [&](const Span& s, const Span& t) {
    if (s.edge < 0 || t.edge < 0) return s.edge < 0 && t.edge < 0;
    if (s.edge == t.edge) return true;
    const Edge& line = edges_[static_cast<std::size_t>(s.edge)];
    const double length = std::hypot(line.dx, line.dy);
    for (const Ray* ray : {&t.from, &t.to}) {
      const double d = distance_at(t.edge, *ray);
      const double x = d * ray->cos_a, y = d * ray->sin_a;
      const double off = std::abs(cross(x - line.ox, y - line.oy, line.dx, line.dy)) / length;
      if (!(off <= kCollinearRelative * std::max(1.0, std::abs(d)))) return false;
    }
    return true;
  };
  kept = 0;
  for (std::size_t k = 0; k < spans_.size(); ++k) {
    if (kept > 0 && same_line(spans_[kept - 1], spans_[k])) {
      spans_[kept - 1].to = spans_[k].to;
    } else {
      spans_[kept++] = spans_[k];
    }
  }
  spans_.resize(kept);
  // Across the −x ray, where the sweep started and ended.
  if (spans_.size() > 1 && same_line(spans_.back(), spans_.front())) {
    spans_.back().to = spans_.front().to;
    spans_.back().to.angle += 2 * kPi;
    spans_.erase(spans_.begin());
  }
}

void ShadowMeshBuilder::emit_fan(ShadowMesh& mesh) {
  const std::size_t m = spans_.size();
  if (m == 0) return;
  const glm::vec2 light(static_cast<float>(light_x_), static_cast<float>(light_y_));
  auto point_at = [&](double distance, double cos_a, double sin_a) {
    return glm::vec2(static_cast<float>(light_x_ + distance * cos_a), static_cast<float>(light_y_ + distance * sin_a));
  };
  auto span_distance = [&](const Span& s, const Ray& ray) {
    if (s.edge < 0) return radius_;
    const double d = distance_at(s.edge, ray);
    if (!std::isfinite(d)) return radius_;
    return std::clamp(d, 0.0, radius_);
  };

  // The points on every boundary ray, computed once so that both spans meeting there use the
  // very same floats.
  rays_.resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    const Ray& ray = spans_[k].from;
    const double before = span_distance(spans_[(k + m - 1) % m], ray);
    const double after = span_distance(spans_[k], ray);
    RayPoints& points = rays_[k];
    const double tolerance = kSameDistanceRelative * std::max({1.0, before, after});
    if (std::abs(before - after) <= tolerance) {
      points.jump = 0;
      points.near_point = points.far_point = point_at(after, ray.cos_a, ray.sin_a);
    } else {
      points.jump = before < after ? 1 : -1;
      points.near_point = point_at(std::min(before, after), ray.cos_a, ray.sin_a);
      points.far_point = point_at(std::max(before, after), ray.cos_a, ray.sin_a);
    }
  }

  const double min_height =
      kMinRelativeHeight * std::max({1.0, std::abs(light_x_), std::abs(light_y_)}) + kMinRelativeHeight * radius_;
  auto emit_triangle = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const glm::dvec2 ab = glm::dvec2(b) - glm::dvec2(a), bc = glm::dvec2(c) - glm::dvec2(b), ca = glm::dvec2(a) - glm::dvec2(c);
    const double doubled_area = cross(ab.x, ab.y, -ca.x, -ca.y);
    const double longest = std::sqrt(std::max({ab.x * ab.x + ab.y * ab.y, bc.x * bc.x + bc.y * bc.y, ca.x * ca.x + ca.y * ca.y}));
    if (!(doubled_area > min_height * longest)) return;  // height = doubled area / longest side
    mesh.vertices.push_back(a);
    mesh.vertices.push_back(b);
    mesh.vertices.push_back(c);
  };
  // A wedge of the fan as its outline, counter-clockwise from the light, cut into triangles
  // from its last point: no triangle has a point of another on its edge.
  auto emit_ring = [&]() {
    const glm::vec2 pivot = ring_.back();
    for (std::size_t j = 0; j + 2 < ring_.size(); ++j) emit_triangle(pivot, ring_[j], ring_[j + 1]);
  };

  const double step = arc_step_angle(radius_);
  // At most three triangles a wedge, and one more for each arc step.
  mesh.vertices.reserve(3 * (3 * m + static_cast<std::size_t>(std::ceil(2 * kPi / step)) + m));
  for (std::size_t k = 0; k < m; ++k) {
    const Span& span = spans_[k];
    const RayPoints& start = rays_[k];
    const RayPoints& end = rays_[(k + 1) % m];
    // Where the neighbour before ends nearer, its point on the shared ray is this wedge's
    // corner too; the same at the end for the neighbour after.
    const glm::vec2 first = start.jump < 0 ? start.near_point : start.far_point;
    const glm::vec2 last = end.jump > 0 ? end.near_point : end.far_point;

    const double width = span.to.angle - span.from.angle;
    const int steps = span.edge < 0 ? std::max(1, static_cast<int>(std::ceil(width / step - 1e-9))) : 1;
    // The arc's inner points, turned step by step from the span's first ray.
    const double turn_cos = std::cos(width / steps), turn_sin = std::sin(width / steps);
    double c = span.from.cos_a, s = span.from.sin_a;
    glm::vec2 previous = first;
    for (int q = 1; q <= steps; ++q) {
      glm::vec2 next = last;
      if (q < steps) {
        const double turned_c = c * turn_cos - s * turn_sin;
        s = s * turn_cos + c * turn_sin;
        c = turned_c;
        next = point_at(radius_, c, s);
      }
      ring_.clear();
      ring_.push_back(light);
      if (q == 1 && start.jump > 0) ring_.push_back(start.near_point);
      ring_.push_back(previous);
      ring_.push_back(next);
      if (q == steps && end.jump < 0) ring_.push_back(end.near_point);
      emit_ring();
      previous = next;
    }
  }
}

}  // namespace orvanta::lighting
