// Shadow geometry: the mesh of one shadow-casting point light, the triangles (world x, y) covering
// exactly the part of its disc of outer radius r that the light sees past the obstacle outlines.
// The lighting system draws each light's mesh with additive blending into the bit-packed shadow
// map, where the light owns one bit, so the triangles of one mesh never overlap: a pixel covered
// twice would add the bit twice and carry into the next light's bit. Pure CPU code: no GL.
//
// The mesh is a fan around the light over its visibility polygon clipped to the disc:
//   * The light sees a point when the segment from the light to it crosses no obstacle edge.
//     Only the outlines block: an obstacle is its closed list of edges (last point back to the
//     first), of any orientation, convex or not, and obstacles may touch, cross or overlap.
//   * A light strictly inside an obstacle sees the inside of that outline (up to the outline and
//     any other outline in between) and nothing beyond it: it is not a special case.
//   * A light exactly on an edge or on a vertex is not blocked by the edges that pass through it
//     (they are seen edge-on), so it reaches both sides of that edge, each up to the next edge.
//     A light merely within float rounding of a slanted edge is on one side of it, like any
//     other: the far side is then reached only up to that edge.
//   * Edges seen edge-on from the light (collinear with it) block no area and are left out;
//     so are zero-length edges. Outlines of fewer than 3 points are ignored, and so is an
//     outline with a non-finite point; an outline whose points are all collinear still blocks
//     with its edges.
//   * A zero, negative or non-finite radius, or a non-finite light position, reaches nothing:
//     the mesh is empty.
//   * The disc is the polygon inscribed in the circle of radius r whose arcs are cut into equal
//     steps of at most arc_step_angle(r): the step whose sagitta r·(1 − cos(step/2)) is
//     kMaxArcSagitta, and never coarser than a full circle in kMinArcSteps steps. Beyond the
//     radius where that would need more than kMaxArcSteps steps the step stays 2π/kMaxArcSteps
//     (the sagitta then grows past kMaxArcSagitta; r ≈ 8·10⁵ px for the defaults).
//   * Collinear neighbouring pieces are merged into one triangle. Triangles flat to float
//     precision (no higher than 1.2·10⁻⁷ of the size of the light's coordinates plus the radius),
//     or turned over by rounding to float, are dropped.
//
// Triangles are counter-clockwise, three vertices each. Every vertex lies in the disc (up to
// float rounding), so in the disc's bounding square. On every ray from the light where two
// triangles meet, they share the same vertices (a depth jump at a shadow edge is cut into
// triangles that meet vertex to vertex, never in a T-junction), so the rasteriser's fill rule
// counts each pixel on a shared edge once.
//
// How: outlines whose bounds miss the disc are skipped whole, the other edges are clipped to the
// disc (those wholly outside it skipped). Edges hidden all along their angle behind nearer ones
// are then left out, as they can be nowhere in the envelope: the circle of directions is cut
// into bins, each edge bounds the depth of the bins it spans whole by its far end, and an edge
// whose nearest point lies beyond the bound of every bin it touches is dropped (a linear pass,
// for scenes of a few dozen edges or more; an edge across the −x ray counts as its two sides).
// The rest are sorted by the angle at which they start as seen from the light, and their lower
// envelope — the nearest edge along each ray — is built by merging envelopes pairwise,
// bottom-up; each merge is one angular sweep over both envelopes, splitting an interval where
// two edges cross. The sweep orders rays by a pseudo-angle (one division, no trigonometry);
// angles are taken only for the rays of the finished envelope. O(n log n) for n edges in reach
// (the envelope of crossing edges stays near-linear). The fan is then emitted from the envelope,
// with the gaps between edges filled by arcs of the disc.
//
// A ShadowMeshBuilder keeps its scratch buffers between builds and they only ever grow. A build
// reserves them from the scene's point count, with room for envelopes of up to 4 pieces per
// edge and as many crossings of edges (crossing outlines give more pieces than edges, seldom that
// many), so after one build a builder allocates nothing for scenes of no more points, except for
// an envelope beyond that room, and then only once. The mesh is the caller's: cleared, never
// shrunk, and reserved for the most triangles the build's envelope can give; kept one per light,
// it grows only when its light comes to see more pieces than before. One builder serves any number of lights, one
// thread at a time. The same input always gives the same mesh.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace orvanta::lighting {

inline constexpr float kMaxArcSagitta = 0.25f;  // world px between an arc step's chord and the circle
inline constexpr int kMinArcSteps = 16;         // a full circle is never cut coarser than this
inline constexpr int kMaxArcSteps = 4096;       // ... nor finer

// The largest arc step (radians) for a disc of radius r, by the rule above; 2π/kMinArcSteps for
// r ≤ 0 or a non-finite r.
double arc_step_angle(double radius);

// One light's mesh: 3 vertices per triangle, counter-clockwise, world coordinates.
struct ShadowMesh {
  std::vector<glm::vec2> vertices;

  std::size_t triangle_count() const { return vertices.size() / 3; }
  bool empty() const { return vertices.empty(); }
};

// What a build used and what it left out, for callers that report bad scene data.
struct ShadowMeshSummary {
  bool light_valid = false;  // false: a non-finite position, or a radius not finite and > 0
  int outlines_ignored = 0;  // fewer than 3 points, or a non-finite point
  int edges_in_reach = 0;    // edges that enter the disc and are not seen edge-on
};

class ShadowMeshBuilder {
 public:
  // Writes the mesh of the light at `light` with outer radius `radius` into `mesh` (its
  // previous contents are replaced). One outline per element.
  ShadowMeshSummary build(glm::vec2 light, float radius, std::span<const std::vector<glm::vec2>> outlines,
                          ShadowMesh& mesh);
  ShadowMeshSummary build(glm::vec2 light, float radius, std::span<const std::span<const glm::vec2>> outlines,
                          ShadowMesh& mesh);

 private:
  // Scratch storage that only ever grows (clear() keeps it), with appends cheap enough to inline.
  template <typename T>
  class Buffer {
   public:
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    void reserve(std::size_t n) {
      if (capacity_ < n) grow(n);
    }
    void resize(std::size_t n) {  // elements past the old size keep whatever they held
      reserve(n);
      size_ = n;
    }
    void push_back(const T& value) {
      if (size_ == capacity_) grow(2 * capacity_ + 16);
      storage_[size_++] = value;
    }
    void append(const T* first, const T* last) {
      const std::size_t n = static_cast<std::size_t>(last - first);
      reserve(size_ + n);
      std::copy(first, last, storage_.data() + size_);
      size_ += n;
    }
    void swap(Buffer& other) {
      storage_.swap(other.storage_);
      std::swap(size_, other.size_);
      std::swap(capacity_, other.capacity_);
    }
    T* data() { return storage_.data(); }
    const T* data() const { return storage_.data(); }
    T* begin() { return storage_.data(); }
    T* end() { return storage_.data() + size_; }
    const T* begin() const { return storage_.data(); }
    const T* end() const { return storage_.data() + size_; }
    T& operator[](std::size_t i) { return storage_[i]; }
    const T& operator[](std::size_t i) const { return storage_[i]; }
    T& back() { return storage_[size_ - 1]; }

   private:
    void grow(std::size_t n) {
      storage_.resize(n);
      capacity_ = n;
    }
    std::vector<T> storage_;
    std::size_t size_ = 0, capacity_ = 0;
  };

  // An edge clipped to the disc, relative to the light, oriented counter-clockwise as seen from
  // it: cross(origin, direction) > 0.
  struct Edge {
    double ox, oy;  // its first point
    double dx, dy;  // to its second point
    double area;    // cross(origin, direction): distances along rays need no more of the origin
  };
  // How near and how far from the light an edge comes (squared), for hiding it behind others.
  struct Reach {
    double nearest2, farthest2;
  };
  // A ray from the light, in the build's ray table: its unit direction, and the point it was made
  // from (an edge's end or where two edges cross), from which its angle is taken at the end.
  struct Direction {
    double cos_a, sin_a;
  };
  struct Point {
    double x, y;
  };
  // A ray with its angle (radians, in [−π, π] before the wrap across the −x ray is joined).
  struct Ray {
    double angle;
    double cos_a, sin_a;
  };
  // One interval of an envelope: `edge` is the nearest between the rays `from` and `to` (in the
  // ray table), whose sweep keys are from_key < to_key; the gaps between pieces are open to the
  // disc's arc. A key is a pseudo-angle in [−2, 2] that orders rays as their angles in [−π, π] do.
  struct Piece {
    double from_key, to_key;
    int from, to;
    int edge;
  };
  // One wedge of the fan before it becomes triangles: an edge, or −1 for the arc.
  struct Span {
    Ray from, to;
    int edge;
  };
  // The points of one boundary ray of the fan: one vertex where both neighbouring wedges meet
  // at the same distance, or a near and a far one at a depth jump (a shadow edge).
  struct RayPoints {
    glm::vec2 near_point, far_point;  // equal when jump == 0
    int jump = 0;  // +1: the wedge before ends near; −1: the wedge after starts near
  };
  // An outline point relative to the light, and what the two edges through it share when it
  // lies well inside the disc (neither is clipped there).
  struct Corner {
    double x, y;
    double length2;
    double key = 0;  // this and the ray: only when inside
    int ray = -1;
    bool inside = false;
  };

  template <typename Outlines>
  ShadowMeshSummary build_from(glm::vec2 light, float radius, const Outlines& outlines, ShadowMesh& mesh);
  void add_outline(std::span<const glm::vec2> outline);
  void add_clipped_edge(const Corner& a, const Corner& b);
  // Keeps the edge p–q (relative to the light, counter-clockwise as seen from it) and its pieces.
  void add_edge(double px, double py, double qx, double qy, double p_length2, double q_length2, double p_key,
                double q_key, int p_ray, int q_ray);
  int add_ray(double x, double y);  // its direction is set when needed
  void set_direction(int ray);
  void drop_hidden_pieces();
  void build_envelope();
  void merge(const Piece* a, std::size_t a_size, const Piece* b, std::size_t b_size, Buffer<Piece>& out);
  Ray ray_at(int ray, double key) const;  // with its angle: ±π on the −x ray, else from its point
  void make_spans();
  void emit_fan(ShadowMesh& mesh);
  double distance_at(int edge, const Ray& ray) const;
  double distance_at(int edge, int ray) const;

  // This build's light.
  double light_x_ = 0, light_y_ = 0, radius_ = 0;
  double inner_radius2_ = 0;  // nearer than this (squared), a point is well inside the disc
  int outlines_ignored_ = 0;

  // Scratch, kept between builds.
  Buffer<Corner> corners_;                  // one outline's points
  Buffer<Edge> edges_;
  Buffer<Reach> reach_;                     // per edge
  Buffer<Direction> directions_;            // the ray table
  Buffer<Point> ray_points_;
  std::vector<double> depth_bounds_;        // per angular bin, for hiding pieces
  Buffer<Piece> pieces_, merged_;           // envelope runs, merged back and forth
  Buffer<std::size_t> runs_, merged_runs_;  // where each run starts, and the end
  std::vector<Span> spans_;
  std::vector<RayPoints> rays_;
};

}  // namespace orvanta::lighting
