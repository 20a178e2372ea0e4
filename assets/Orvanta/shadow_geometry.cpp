#include "assets/Orvanta/shadow_geometry.h"

#include "assets/Orvanta/internal/shadow_mesh_sweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <glm/common.hpp>

namespace orvanta::lighting {

namespace {

constexpr double kPi = std::numbers::pi;

// An edge is seen edge-on when |cross(a, b)| ≤ this × |a|·|b| for its ends a, b relative to the
// light: it spans no angle worth a triangle.
constexpr double kEdgeOnRelative = 1e-12;
// Two distances along one ray closer than this (relative, at least 1 px scale) are one vertex.
constexpr double kSameDistanceRelative = 1e-6;
// Lines closer than this (relative, as above) at both ends of a span are one line.
constexpr double kCollinearRelative = 1e-6;
// Float precision relative to the size of the scene's coordinates (and the radius): a float cell
// of the scene. A triangle of less area than its square is nothing to draw, and an interval of
// the fan whose two rays stay within kFoldCells of them up to its deepest point is folded into
// its neighbour: such intervals come from angles equal but for rounding (outlines touching at a
// corner, an edge seen nearly edge-on, as from its extension) and would only give slivers, with
// their points within rounding of the rays next to them.
constexpr double kFloatCell = 1.2e-7;
constexpr double kFoldCells = 4;
// Only intervals narrower than this (radians) are looked at for folding beyond the rim's test.
constexpr double kFoldAngle = 1e-3;
// Room reserved per edge for the envelope and the fan: the envelope of crossing edges has more
// pieces than edges, though rarely more than a few times as many.
constexpr std::size_t kReservedPiecesPerEdge = 4;
// A point whose squared distance from the light is below this share of r² is well inside the
// disc: clipping an edge between two such points to the disc would give it back exactly as it is.
constexpr double kInsideShare = 1 - 1e-9;
// A light no farther from an edge than this share of the sizes of its coordinates and the edge's
// (the public header's rule) is on that edge.
constexpr double kOnOutline = std::numeric_limits<float>::epsilon();
// Two depths along a ray closer than this (relative) are a tie: the edges meet there.
constexpr double kSameDepthRelative = 1e-10;
// A cross product a·b − c·d smaller than this share of |a·b| + |c·d| has lost too many digits to
// cancellation (beyond 10⁻¹³ of itself) and is worked out again with the products' rounding.
constexpr double kCancellation = 1e-3;

// Hiding pieces before the merge. The key range is cut into bins; a piece bounds the depth of
// every bin it spans whole by its far end (along any ray there, it is no farther than that), and
// a piece whose near point is farther than the bound of every bin it touches is left out: along
// each of its rays a nearer edge is there, so it is nowhere in the envelope.
constexpr std::size_t kMinPiecesToHide = 48;  // fewer are merged as they are
constexpr std::size_t kMinBins = 64, kMaxBins = 8192;
// The bins are sized for a piece to span this many on average, so that the pass stays linear in
// the pieces (finer bins hide a little more, at more work per piece); and there are never more
// bins than kBinsForEachPiece times the pieces.
constexpr double kBinsPerPiece = 4;
constexpr std::size_t kBinsForEachPiece = 8;
// "Farther" means by this share of the squared distance, plus 10⁻¹² px²: far above rounding and
// the merge's own tolerance, so that a hidden piece would lose every comparison there.
constexpr double kHiddenMargin = 4e-6;
constexpr double kHiddenFloor = 1e-12;
// A piece spans a bin whole only when its ends' keys keep this far inside the bin's borders, so
// that every ray in the bin lies between its ends whatever the rounding of the keys.
constexpr double kKeyGuard = 1e-12;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The rounding error of the product p = a·b, exactly (Dekker's split: no fused multiply-add,
// which the web build lacks).
inline double product_error(double a, double b, double p) {
  constexpr double kSplit = 134217729.0;  // 2²⁷ + 1
  const double ta = kSplit * a, a_high = ta - (ta - a), a_low = a - a_high;
  const double tb = kSplit * b, b_high = tb - (tb - b), b_low = b - b_high;
  return ((a_high * b_high - p) + a_high * b_low + a_low * b_high) + a_low * b_low;
}

// p − q with the rounding of the products p = ax·by and q = ay·bx added back. Out of line: it is
// seldom needed, and the sweep's inner loop stays small without it.
[[gnu::noinline, gnu::cold]] double cross_corrected(double ax, double ay, double bx, double by, double p, double q) {
  // p − q is exact here (the two are within a factor of 2 of each other).
  return (p - q) + (product_error(ax, by, p) - product_error(ay, bx, q));
}

// cross(a, b) to a few units in the last place even where its products nearly cancel (an edge
// seen almost edge-on, a ray grazing an edge): there the products' rounding is added back.
inline double cross_accurate(double ax, double ay, double bx, double by) {
  const double p = ax * by, q = ay * bx, c = p - q;
  if (std::abs(c) >= kCancellation * (std::abs(p) + std::abs(q))) [[likely]] return c;
  return cross_corrected(ax, ay, bx, by, p, q);
}

// Lengths of float-range vectors in double: no overflow to guard against, so no std::hypot.
double length_of(double x, double y) { return std::sqrt(x * x + y * y); }

bool finite(glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double size_of(glm::vec2 p) { return std::max(std::abs(p.x), std::abs(p.y)); }

// The sweep key of a direction (x, y) ≠ 0: a pseudo-angle in [−2, 2] that grows with atan2(y, x)
// over (−π, π] (the −x ray itself is at 2), for one division instead of an atan2. The sweep takes
// only the order and the equality of rays from keys; angles are worked out at the end.
inline double direction_key(double x, double y) {
  const double p = y / (std::abs(x) + std::abs(y));  // in [−1, 1], the "diamond angle" of the half
  if (x >= 0) return p;
  return y >= 0 ? 2 - p : -2 - p;
}

// Whether an edge p–q with cross(p, q) = c is seen edge-on (or passes through the light):
// |c| ≤ kEdgeOnRelative·|p|·|q|, decided on the squares except where they are too close to call.
inline bool edge_on(double c, double p_length2, double q_length2) {
  const double c2 = c * c, limit2 = kEdgeOnRelative * kEdgeOnRelative * p_length2 * q_length2;
  if (c2 > limit2 * (1 + 1e-9)) return false;
  return c2 < limit2 * (1 - 1e-9) || std::abs(c) <= kEdgeOnRelative * std::sqrt(p_length2) * std::sqrt(q_length2);
}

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

namespace detail {

template <typename Outlines>
ShadowMeshSummary ShadowMeshSweep::build(glm::vec2 light, float radius, const Outlines& outlines, ShadowMesh& mesh) {
  mesh.vertices.clear();
  ShadowMeshSummary summary;
  if (!finite(light) || !std::isfinite(radius) || !(radius > 0)) return summary;
  summary.light_valid = true;
  light_x_ = light.x;
  light_y_ = light.y;
  light_size_ = size_of(light);
  radius_ = radius;
  inner_radius2_ = kInsideShare * radius_ * radius_;

  std::size_t point_count = 0;
  for (const auto& outline : outlines) point_count += outline.size();
  // Room for this many edges, so that scenes no larger than an earlier one need no more.
  const std::size_t envelope_room = kReservedPiecesPerEdge * point_count + 2;
  edges_.clear();
  reach_.clear();
  pieces_.clear();
  ray_points_.clear();
  edges_.reserve(point_count);
  reach_.reserve(point_count);
  pieces_.reserve(envelope_room);
  merged_.reserve(envelope_room);
  // The −x ray twice, a ray per outline point and per clipped end, and the crossings.
  ray_points_.reserve(2 + 3 * point_count + envelope_room);
  depth_bounds_.reserve(std::min(kMaxBins, std::bit_floor(2 * kBinsForEachPiece * point_count)) + 1);
  corners_.reserve(point_count);
  runs_.reserve(2 * point_count + 2);  // the two swap every merge level
  merged_runs_.reserve(2 * point_count + 2);
  spans_.reserve(envelope_room);
  rays_.reserve(envelope_room);

  // Rays 0 and 1: the −x ray, where the sweep starts (−π) and where it ends (π).
  for (int k = 0; k < 2; ++k) ray_points_.push_back({-1, 0});
  outlines_ignored_ = 0;
  for (const auto& outline : outlines) add_outline(std::span<const glm::vec2>(outline));
  summary.outlines_ignored = outlines_ignored_;
  summary.edges_in_reach = static_cast<int>(edges_.size());
  drop_hidden_pieces();
  build_envelope();
  make_spans();
  emit_fan(mesh);
  return summary;
}

void ShadowMeshSweep::add_outline(std::span<const glm::vec2> outline) {
  const std::size_t n = outline.size();
  if (n < 3) {
    ++outlines_ignored_;
    return;
  }
  glm::vec2 lo = outline[0], hi = outline[0];
  for (const glm::vec2 p : outline) {
    if (!finite(p)) {
      ++outlines_ignored_;
      return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // An outline whose bounds lie wholly outside the disc has no edge in reach.
  const double gap_x = std::max({static_cast<double>(lo.x) - light_x_, 0.0, light_x_ - hi.x});
  const double gap_y = std::max({static_cast<double>(lo.y) - light_y_, 0.0, light_y_ - hi.y});
  if (gap_x * gap_x + gap_y * gap_y >= radius_ * radius_) return;

  // At most an edge, two pieces and three rays a point (its own and two clipped ends).
  corners_.reserve(n);
  edges_.reserve(edges_.size() + n);
  reach_.reserve(reach_.size() + n);
  pieces_.reserve(pieces_.size() + 2 * n);
  ray_points_.reserve(ray_points_.size() + 3 * n);
  // The rule's tolerance with the outline's largest coordinates: an edge the light is on comes
  // within this of it. Few outlines' bounds do, and only their edges are tested.
  const double on_reach = kOnOutline * (light_size_ + std::max(size_of(lo), size_of(hi)));
  const bool near_light = gap_x <= on_reach && gap_y <= on_reach;

  // Every point ends two edges: what they share there is worked out once, for a point well
  // inside the disc (neither edge is clipped there).
  Corner* const corners = corners_.data();
  for (std::size_t i = 0; i < n; ++i) {
    Corner& c = corners[i];
    c.x = outline[i].x - light_x_, c.y = outline[i].y - light_y_;
    c.length2 = c.x * c.x + c.y * c.y;
    if (near_light) c.size = size_of(outline[i]);
    c.inside = c.length2 < inner_radius2_;
    if (c.inside) {
      c.key = direction_key(c.x, c.y);
      c.ray = add_ray(c.x, c.y);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& a = corners[i];
    const Corner& b = corners[i + 1 < n ? i + 1 : 0];
    if (near_light && std::min(a.x, b.x) <= on_reach && std::max(a.x, b.x) >= -on_reach &&
        std::min(a.y, b.y) <= on_reach && std::max(a.y, b.y) >= -on_reach && light_on(a, b)) {
      continue;
    }
    if (!(a.inside && b.inside)) {
      add_clipped_edge(a, b);
      continue;
    }
    // (A zero-length edge is edge-on too.)
    const double c = cross(a.x, a.y, b.x, b.y);
    if (edge_on(c, a.length2, b.length2)) continue;
    const Corner& p = c < 0 ? b : a;
    const Corner& q = c < 0 ? a : b;
    add_edge(p.x, p.y, q.x, q.y, p.length2, q.length2, p.key, q.key, p.ray, q.ray, false);
  }
}

bool ShadowMeshSweep::light_on(const Corner& a, const Corner& b) const {
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double length = length_of(ex, ey);
  if (!(length > 0)) {
    const double tolerance = kOnOutline * (light_size_ + a.size);
    return a.length2 <= tolerance * tolerance;
  }
  // Where the edge's point nearest to the light lies, as shares of the edge from a (s) and
  // from b (s_b = 1 − s), each from its own end, so that neither is lost next to a far one.
  const double s = -(a.x * ex + a.y * ey) / (length * length), s_b = (b.x * ex + b.y * ey) / (length * length);
  double distance2, from_a, from_b;
  if (!(s > 0)) {
    distance2 = a.length2, from_a = 0, from_b = 1;
  } else if (!(s_b > 0)) {
    distance2 = b.length2, from_a = 1, from_b = 0;
  } else {
    const double h = cross_accurate(a.x, a.y, b.x, b.y) / length;
    distance2 = h * h, from_a = s, from_b = s_b;
  }
  const double tolerance = kOnOutline * (light_size_ + from_b * a.size + from_a * b.size);
  return distance2 <= tolerance * tolerance;
}

void ShadowMeshSweep::add_clipped_edge(const Corner& a, const Corner& b) {
  // Clip to the disc along the line from the foot of the perpendicular from the light: points
  // f + w·u, u the unit direction, |w| up to half the chord. The foot's distance h comes from a
  // cross product of the ends themselves (kept precise), and the ends' places along the line
  // from dot products, so an end however far away spoils neither: no squares of its distance
  // are subtracted. The disc is convex, so what is left is one sub-edge in it.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = length_of(dx, dy);
  if (!(length > 0)) return;  // zero-length
  const double ux = dx / length, uy = dy / length;
  // The foot's signed distance, cross(foot, u).
  const double h = cross_accurate(a.x, a.y, b.x, b.y) / length;
  if (!(std::abs(h) < radius_)) return;  // the line misses the disc or only grazes it
  const double half = std::sqrt((radius_ - std::abs(h)) * (radius_ + std::abs(h)));
  const double a_along = a.x * ux + a.y * uy, b_along = b.x * ux + b.y * uy;
  const double lo = std::max(a_along, -half), hi = std::min(b_along, half);
  if (!(lo < hi)) return;  // wholly outside the disc
  const double foot_x = h * uy, foot_y = -h * ux;
  const bool a_kept = lo == a_along, b_kept = hi == b_along;
  const double px = a_kept ? a.x : foot_x + lo * ux, py = a_kept ? a.y : foot_y + lo * uy;
  const double qx = b_kept ? b.x : foot_x + hi * ux, qy = b_kept ? b.y : foot_y + hi * uy;
  const double p_length2 = px * px + py * py, q_length2 = qx * qx + qy * qy;

  const double c = (hi - lo) * h;  // cross(p, q)
  if (edge_on(c, p_length2, q_length2)) return;
  const double p_key = direction_key(px, py), q_key = direction_key(qx, qy);
  const int p_ray = add_ray(px, py), q_ray = add_ray(qx, qy);
  // The line through an outline point where one is kept, so that it passes through it exactly.
  const bool through_b = b_kept && !a_kept;
  if (c < 0) {
    add_edge(qx, qy, px, py, q_length2, p_length2, q_key, p_key, q_ray, p_ray, !through_b);
  } else {
    add_edge(px, py, qx, qy, p_length2, q_length2, p_key, q_key, p_ray, q_ray, through_b);
  }
}

inline int ShadowMeshSweep::add_ray(double x, double y) {
  ray_points_.push_back({x, y});
  return static_cast<int>(ray_points_.size() - 1);
}

inline void ShadowMeshSweep::add_edge(double px, double py, double qx, double qy, double p_length2,
                                      double q_length2, double p_key, double q_key, int p_ray, int q_ray,
                                      bool through_q) {
  // The sweep runs over [−2, 2] (−π to π): an edge that starts on the −x ray starts at −2, one
  // that ends there ends at 2, and one that passes it is cut in two.
  if (p_key == 2) p_key = -2;
  if (q_key == -2) q_key = 2;
  const int index = static_cast<int>(edges_.size());
  const double dx = qx - px, dy = qy - py;
  const double ox = through_q ? qx : px, oy = through_q ? qy : py;
  const double area = cross_accurate(ox, oy, dx, dy);
  edges_.push_back({ox, oy, dx, dy, area});
  // Its nearest point: an end, or the foot of the perpendicular from the light.
  double nearest2;
  if (px * dx + py * dy >= 0) {
    nearest2 = p_length2;
  } else if (qx * dx + qy * dy <= 0) {
    nearest2 = q_length2;
  } else {
    nearest2 = area * area / (dx * dx + dy * dy);
  }
  reach_.push_back({nearest2, std::max(p_length2, q_length2)});
  if (p_key < q_key) {
    pieces_.push_back({p_key, q_key, p_ray, q_ray, index});
  } else {
    if (p_key < 2) pieces_.push_back({p_key, 2, p_ray, 1, index});
    if (-2 < q_key) pieces_.push_back({-2, q_key, 0, q_ray, index});
  }
}

double ShadowMeshSweep::distance_at(int edge, const Ray& ray) const {
  const Edge& e = edges_[static_cast<std::size_t>(edge)];
  return e.area / cross(ray.cos_a, ray.sin_a, e.dx, e.dy);
}

inline double ShadowMeshSweep::depth_at(int edge, int ray) const {
  const Edge& e = edges_[static_cast<std::size_t>(edge)];
  const Point& p = ray_points_[static_cast<std::size_t>(ray)];
  const double c = cross_accurate(p.x, p.y, e.dx, e.dy);
  return c > 0 ? e.area / c : std::numeric_limits<double>::infinity();
}

void ShadowMeshSweep::drop_hidden_pieces() {
  const std::size_t n = pieces_.size();
  if (n < kMinPiecesToHide) return;
  Piece* const pieces = pieces_.data();
  double total_width = 0;
  for (std::size_t k = 0; k < n; ++k) total_width += pieces[k].to_key - pieces[k].from_key;
  // The keys span 4.
  const double wanted = std::min(kBinsPerPiece * 4 * static_cast<double>(n) / total_width,
                                 static_cast<double>(std::min(kMaxBins, kBinsForEachPiece * n)));
  const std::size_t bins = std::max(kMinBins, std::bit_floor(static_cast<std::size_t>(wanted)));
  // The bin of a key (guarded as the caller needs: no lower than −2 − kKeyGuard).
  const double scale = static_cast<double>(bins) / 4, offset = 2 * scale;
  const std::int64_t last = static_cast<std::int64_t>(bins) - 1;
  auto bin_of = [&](double key) { return std::min(static_cast<std::int64_t>(key * scale + offset), last); };

  // One bin more, past the last, takes the bounds of windows that reach beyond a piece.
  depth_bounds_.assign(bins + 1, std::numeric_limits<double>::infinity());
  double* const bound = depth_bounds_.data();
  const std::int64_t spare = static_cast<std::int64_t>(bins);
  for (std::size_t k = 0; k < n; ++k) {
    const Piece& p = pieces[k];
    // The bins strictly between those of its ends, and the first or the last one when it starts
    // or ends on the −x ray.
    const std::int64_t lo = p.from_key == -2 ? 0 : bin_of(p.from_key + kKeyGuard) + 1;
    const std::int64_t end = p.to_key == 2 ? spare : bin_of(p.to_key - kKeyGuard);
    const double farthest2 = reach_[static_cast<std::size_t>(p.edge)].farthest2;
    if (end - lo <= 4) {  // up to four bins without a loop
      double* const b0 = bound + (lo < end ? lo : spare);
      double* const b1 = bound + (lo + 1 < end ? lo + 1 : spare);
      double* const b2 = bound + (lo + 2 < end ? lo + 2 : spare);
      double* const b3 = bound + (lo + 3 < end ? lo + 3 : spare);
      *b0 = std::min(*b0, farthest2);
      *b1 = std::min(*b1, farthest2);
      *b2 = std::min(*b2, farthest2);
      *b3 = std::min(*b3, farthest2);
    } else {
      for (std::int64_t b = lo; b < end; ++b) bound[b] = std::min(bound[b], farthest2);
    }
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Piece& p = pieces[k];
    const std::int64_t lo = bin_of(p.from_key - kKeyGuard), hi = bin_of(p.to_key + kKeyGuard);
    double deepest;
    if (hi - lo < 4) {
      deepest = std::max(std::max(bound[lo], bound[std::min(lo + 1, hi)]),
                         std::max(bound[std::min(lo + 2, hi)], bound[std::min(lo + 3, hi)]));
    } else {
      deepest = bound[lo];
      for (std::int64_t b = lo + 1; b <= hi; ++b) deepest = std::max(deepest, bound[b]);
    }
    const double nearest2 = reach_[static_cast<std::size_t>(p.edge)].nearest2;
    const bool hidden = deepest * (1 + kHiddenMargin) + kHiddenFloor < nearest2;
    pieces[kept] = p;
    kept += hidden ? 0 : 1;
  }
  pieces_.resize(kept);
}

void ShadowMeshSweep::build_envelope() {
  std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
    if (a.from_key != b.from_key) return a.from_key < b.from_key;
    if (a.to_key != b.to_key) return a.to_key < b.to_key;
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
      const Piece* a = pieces_.data() + runs_[r];
      const std::size_t a_size = runs_[r + 1] - runs_[r];
      if (r + 1 < run_count) {
        merge(a, a_size, pieces_.data() + runs_[r + 1], runs_[r + 2] - runs_[r + 1], merged_);
      } else {
        merged_.append(a, a + a_size);
      }
      merged_runs_.push_back(merged_.size());
    }
    pieces_.swap(merged_);
    runs_.swap(merged_runs_);
  }
}

// One angular sweep over two envelopes at once: between consecutive breakpoints of either, at
// most one edge of each is there; where both are, the nearer wins, and the interval is cut
// where they cross (two lines cross once at most). Within a run, pieces that touch share the
// ray where they meet, so once one run is done the rest of the other is copied as it is.
void ShadowMeshSweep::merge(const Piece* a, std::size_t a_size, const Piece* b, std::size_t b_size,
                              Buffer<Piece>& out) {
  const std::size_t run_start = out.size();
  auto emit = [&](double from_key, int from, double to_key, int to, int edge) {
    if (!(from_key < to_key)) return;
    if (out.size() > run_start && out.back().edge == edge && out.back().to_key == from_key) {
      out.back().to_key = to_key;
      out.back().to = to;
    } else {
      out.push_back({from_key, to_key, from, to, edge});
    }
  };
  // Which of two depths along one ray is nearer, or 0 for a tie (+∞ ties with +∞ only).
  auto sign = [](double p, double q) {
    const double tolerance = kSameDepthRelative * std::min(p, q);
    return p < q - tolerance ? -1 : p > q + tolerance ? 1 : 0;
  };

  std::size_t i = 0, j = 0;
  double cur_key = -std::numeric_limits<double>::infinity();
  int cur = 0;
  // The depths along `cur` of the two edges last compared there, while both go on.
  int known_a = -1, known_b = -1;
  double known_da = 0, known_db = 0;
  while (i < a_size && j < b_size) {
    const Piece& pa = a[i];
    const Piece& pb = b[j];
    const bool a_on = pa.from_key <= cur_key;
    const bool b_on = pb.from_key <= cur_key;
    if (a_on && b_on) {
      const bool a_first = !(pb.to_key < pa.to_key);
      const double next_key = a_first ? pa.to_key : pb.to_key;
      const int next = a_first ? pa.to : pb.to;
      const double da0 = known_a == pa.edge ? known_da : depth_at(pa.edge, cur);
      const double db0 = known_b == pb.edge ? known_db : depth_at(pb.edge, cur);
      const double da1 = depth_at(pa.edge, next), db1 = depth_at(pb.edge, next);
      const int at_start = sign(da0, db0), at_end = sign(da1, db1);
      if (at_start <= 0 && at_end <= 0) {
        emit(cur_key, cur, next_key, next, pa.edge);  // a nearer, or the two coincide: a keeps it
      } else if (at_start >= 0 && at_end >= 0) {
        emit(cur_key, cur, next_key, next, pb.edge);
      } else {
        // They cross inside the interval: on the ray through their lines' intersection. Where
        // rounding puts that ray on or past an end of the interval, they cross there: the whole
        // interval goes to the edge nearer at the other end.
        const Edge& ea = edges_[static_cast<std::size_t>(pa.edge)];
        const Edge& eb = edges_[static_cast<std::size_t>(pb.edge)];
        const double denominator = cross(ea.dx, ea.dy, eb.dx, eb.dy);
        double crossing_key = next_key;
        int crossing = next;
        if (denominator != 0) {
          const double s = cross(eb.ox - ea.ox, eb.oy - ea.oy, eb.dx, eb.dy) / denominator;
          const double x = ea.ox + s * ea.dx, y = ea.oy + s * ea.dy;
          // Past `cur` and short of `next`, each less than a half turn away (the interval is
          // narrower than that).
          const Point& u = ray_points_[static_cast<std::size_t>(cur)];
          const Point& w = ray_points_[static_cast<std::size_t>(next)];
          const bool after_start = cross(u.x, u.y, x, y) > 0, before_end = cross(x, y, w.x, w.y) > 0;
          const double key = direction_key(x, y);
          if (after_start && before_end && cur_key < key && key < next_key) {
            crossing_key = key;
            crossing = add_ray(x, y);
          } else if (!after_start || (before_end && !(cur_key < key))) {
            crossing_key = cur_key;
            crossing = cur;
          }
        }
        const int first = at_start < 0 ? pa.edge : pb.edge;
        const int second = at_start < 0 ? pb.edge : pa.edge;
        emit(cur_key, cur, crossing_key, crossing, first);
        emit(crossing_key, crossing, next_key, next, second);
      }
      known_a = pa.edge, known_da = da1;
      known_b = pb.edge, known_db = db1;
      cur_key = next_key, cur = next;
      if (pa.to_key <= cur_key) ++i;
      if (pb.to_key <= cur_key) ++j;
      continue;
    }
    known_a = known_b = -1;
    if (a_on) {
      const bool a_first = !(pb.from_key < pa.to_key);
      const double next_key = a_first ? pa.to_key : pb.from_key;
      const int next = a_first ? pa.to : pb.from;
      emit(cur_key, cur, next_key, next, pa.edge);
      cur_key = next_key, cur = next;
      if (a_first) ++i;
    } else if (b_on) {
      const bool b_first = pb.to_key < pa.from_key;
      const double next_key = b_first ? pb.to_key : pa.from_key;
      const int next = b_first ? pb.to : pa.from;
      emit(cur_key, cur, next_key, next, pb.edge);
      cur_key = next_key, cur = next;
      if (pb.to_key <= cur_key) ++j;
    } else if (pb.from_key < pa.from_key) {
      cur_key = pb.from_key, cur = pb.from;
    } else {
      cur_key = pa.from_key, cur = pa.from;
    }
  }
  // One run is done: the rest of the other, its first piece from where the sweep is.
  const Piece* rest = i < a_size ? a + i : b + j;
  const Piece* const rest_end = i < a_size ? a + a_size : b + b_size;
  if (rest < rest_end && rest->from_key <= cur_key) {
    emit(cur_key, cur, rest->to_key, rest->to, rest->edge);
    ++rest;
  }
  out.append(rest, rest_end);
}

double ShadowMeshSweep::depth_of(const Span& s, const Ray& ray) const {
  if (s.edge < 0) return radius_;
  const double d = distance_at(s.edge, ray);
  if (!std::isfinite(d)) return radius_;
  return std::clamp(d, 0.0, radius_);
}

double ShadowMeshSweep::float_cell() const {
  return kFloatCell * (std::max({1.0, std::abs(light_x_), std::abs(light_y_)}) + radius_);
}

ShadowMeshSweep::Ray ShadowMeshSweep::ray_at(int ray, double key) const {
  const Point& p = ray_points_[static_cast<std::size_t>(ray)];
  const double length = length_of(p.x, p.y);
  const double cos_a = p.x / length, sin_a = p.y / length;
  if (key == -2) return {-kPi, cos_a, sin_a};
  if (key == 2) return {kPi, cos_a, sin_a};
  return {std::atan2(p.y, p.x), cos_a, sin_a};
}

void ShadowMeshSweep::make_spans() {
  spans_.clear();
  Ray cur{-kPi, -1, 0};
  int cur_ray = -1;
  double cur_key = -2;
  for (const Piece& p : pieces_) {
    // Pieces that touch share their ray, and its angle.
    const Ray from = p.from == cur_ray && p.from_key == cur_key ? cur : ray_at(p.from, p.from_key);
    if (from.angle > cur.angle) spans_.push_back({cur, from, -1});
    cur = ray_at(p.to, p.to_key);
    cur_ray = p.to, cur_key = p.to_key;
    spans_.push_back({from, cur, p.edge});
  }
  if (cur.angle < kPi) spans_.push_back({cur, Ray{kPi, -1, 0}, -1});

  // Fold spans too narrow for a triangle into the next one (the last into the one before): those
  // whose two rays come closer than a few float cells wherever a point of the fan lies on them,
  // this span's or a neighbour's (up to the deepest of them), so that the fold moves nothing by
  // more than that.
  const double fold_width = kFoldCells * float_cell();
  std::size_t kept = 0;
  bool pending = false;
  Ray pending_start{};
  for (std::size_t k = 0; k < spans_.size(); ++k) {
    Span s = spans_[k];
    if (pending) {
      s.from = pending_start;
      pending = false;
    }
    const double width = s.to.angle - s.from.angle;
    bool narrow = width * radius_ < fold_width;
    if (!narrow && width < kFoldAngle) {
      double deepest = std::max(depth_of(s, s.from), depth_of(s, s.to));
      if (kept > 0) deepest = std::max(deepest, depth_of(spans_[kept - 1], s.from));
      if (k + 1 < spans_.size()) {
        deepest = std::max({deepest, depth_of(spans_[k + 1], s.from), depth_of(spans_[k + 1], s.to)});
      }
      narrow = width * deepest < fold_width;
    }
    if (narrow) {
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

void ShadowMeshSweep::emit_fan(ShadowMesh& mesh) {
  const std::size_t m = spans_.size();
  if (m == 0) return;
  const glm::vec2 light(static_cast<float>(light_x_), static_cast<float>(light_y_));
  auto point_at = [&](double distance, double cos_a, double sin_a) {
    return glm::vec2(static_cast<float>(light_x_ + distance * cos_a), static_cast<float>(light_y_ + distance * sin_a));
  };

  // The points on every boundary ray, computed once so that both spans meeting there use the
  // very same floats.
  rays_.resize(m);
  for (std::size_t k = 0; k < m; ++k) {
    const Ray& ray = spans_[k].from;
    const double before = depth_of(spans_[(k + m - 1) % m], ray);
    const double after = depth_of(spans_[k], ray);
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

  // Only what rounding to float turned over, or left smaller than a float cell of the scene's
  // size, is dropped: a needle thinner than float precision shares its edges with its
  // neighbours, which dropping it would leave split at its corners (T-junctions).
  const double min_doubled_area = float_cell() * float_cell();
  auto emit_triangle = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const glm::dvec2 ab = glm::dvec2(b) - glm::dvec2(a), ac = glm::dvec2(c) - glm::dvec2(a);
    if (!(cross(ab.x, ab.y, ac.x, ac.y) > min_doubled_area)) return;
    mesh.vertices.push_back(a);
    mesh.vertices.push_back(b);
    mesh.vertices.push_back(c);
  };
  // A wedge of the fan as its outline (at most five points), counter-clockwise from the light,
  // cut into triangles from its last point: no triangle has a point of another on its edge.
  glm::vec2 ring[5];
  std::size_t ring_size = 0;
  auto emit_ring = [&]() {
    const glm::vec2 pivot = ring[ring_size - 1];
    for (std::size_t j = 0; j + 2 < ring_size; ++j) emit_triangle(pivot, ring[j], ring[j + 1]);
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
    const double turn_cos = steps > 1 ? std::cos(width / steps) : 1;
    const double turn_sin = steps > 1 ? std::sin(width / steps) : 0;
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
      ring_size = 0;
      ring[ring_size++] = light;
      if (q == 1 && start.jump > 0) ring[ring_size++] = start.near_point;
      ring[ring_size++] = previous;
      ring[ring_size++] = next;
      if (q == steps && end.jump < 0) ring[ring_size++] = end.near_point;
      emit_ring();
      previous = next;
    }
  }
}

}  // namespace detail

ShadowMeshBuilder::ShadowMeshBuilder() = default;
ShadowMeshBuilder::~ShadowMeshBuilder() = default;
ShadowMeshBuilder::ShadowMeshBuilder(ShadowMeshBuilder&&) noexcept = default;
ShadowMeshBuilder& ShadowMeshBuilder::operator=(ShadowMeshBuilder&&) noexcept = default;

ShadowMeshSummary ShadowMeshBuilder::build(glm::vec2 light, float radius,
                                           std::span<const std::vector<glm::vec2>> outlines, ShadowMesh& mesh) {
  if (!sweep_) sweep_ = std::make_unique<detail::ShadowMeshSweep>();
  return sweep_->build(light, radius, outlines, mesh);
}

ShadowMeshSummary ShadowMeshBuilder::build(glm::vec2 light, float radius,
                                           std::span<const std::span<const glm::vec2>> outlines, ShadowMesh& mesh) {
  if (!sweep_) sweep_ = std::make_unique<detail::ShadowMeshSweep>();
  return sweep_->build(light, radius, outlines, mesh);
}

}  // namespace orvanta::lighting
