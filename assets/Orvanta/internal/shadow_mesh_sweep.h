// Internal to the shadow builder (shadow_geometry.cpp, the only file that includes it): the sweep
// behind ShadowMeshBuilder, with the scratch buffers it keeps between builds. What the mesh is,
// and what a build allocates, is the public header's contract (shadow_geometry.h); this is how.
//
// Outlines whose bounds miss the disc are skipped whole, the edges the light is on are left out,
// and the other edges are clipped to the disc (those wholly outside it skipped). Clipping works
// from the foot of the perpendicular from the light, whose distance comes from the outline's own
// points, so an end however far away costs no precision. Edges hidden all along their angle behind
// nearer ones are then left out, as they can be nowhere in the envelope: the circle of directions
// is cut into bins, each edge bounds the depth of the bins it spans whole by its far end, and an
// edge whose nearest point lies beyond the bound of every bin it touches is dropped (a linear pass,
// for scenes of a few dozen edges or more; an edge across the −x ray counts as its two sides). The
// rest are sorted by the angle at which they start as seen from the light, and their lower envelope
// — the nearest edge along each ray — is built by merging envelopes pairwise, bottom-up; each merge
// is one angular sweep over both envelopes, splitting an interval where two edges cross. The sweep
// orders rays by a pseudo-angle (one division, no trigonometry); angles are taken only for the rays
// of the finished envelope. O(n log n) for n edges in reach (the envelope of crossing edges stays
// near-linear). The fan is then emitted from the envelope, with the gaps between edges filled by
// arcs of the disc.
//
// Depths are compared along a ray as the share of the point the ray was made from (an outline
// point, a clipped end, a crossing), from cross products that keep their precision where an
// edge is seen almost edge-on: a light a hair off an edge's line sees that edge and its
// neighbours meet at their shared point, not cross at a random side of it. Two depths within
// rounding of each other are a tie, and an interval whose ends tie at one side goes to the
// edge nearer at the other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "assets/Orvanta/shadow_geometry.h"

namespace orvanta::lighting::detail {

class ShadowMeshSweep {
 public:
  // ShadowMeshBuilder::build, for outlines given as vectors or as spans.
  template <typename Outlines>
  ShadowMeshSummary build(glm::vec2 light, float radius, const Outlines& outlines, ShadowMesh& mesh);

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

  // The line of an edge in reach, relative to the light, oriented counter-clockwise as seen
  // from it: cross(origin, direction) > 0. The origin is one of the edge's outline points where
  // one lies in the disc (so the line passes through it exactly), else its first clipped end.
  struct Edge {
    double ox, oy;  // a point of the line
    double dx, dy;  // its direction
    double area;    // cross(origin, direction): distances along rays need no more of the origin
  };
  // How near and how far from the light an edge comes (squared), for hiding it behind others.
  struct Reach {
    double nearest2, farthest2;
  };
  // A ray from the light, in the build's ray table: the point it was made from (an edge's end or
  // where two edges cross), from which its direction and angle are taken at the end.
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
    double size;     // the larger magnitude of its own coordinates (set near the light only)
    double key = 0;  // this and the ray: only when inside
    int ray = -1;
    bool inside = false;
  };

  void add_outline(std::span<const glm::vec2> outline);
  // Whether the light is on the edge a–b, by the public header's rule.
  bool light_on(const Corner& a, const Corner& b) const;
  void add_clipped_edge(const Corner& a, const Corner& b);
  // Keeps the edge p–q (relative to the light, counter-clockwise as seen from it) and its pieces,
  // its line taken through q or p (through the end that is an outline point, where one is).
  void add_edge(double px, double py, double qx, double qy, double p_length2, double q_length2, double p_key,
                double q_key, int p_ray, int q_ray, bool through_q);
  int add_ray(double x, double y);
  void drop_hidden_pieces();
  void build_envelope();
  void merge(const Piece* a, std::size_t a_size, const Piece* b, std::size_t b_size, Buffer<Piece>& out);
  Ray ray_at(int ray, double key) const;  // with its angle: ±π on the −x ray, else from its point
  double float_cell() const;               // float precision at the size of this build's scene
  void make_spans();
  void emit_fan(ShadowMesh& mesh);
  double distance_at(int edge, const Ray& ray) const;
  double depth_of(const Span& s, const Ray& ray) const;  // its distance along the ray, within [0, r]
  // The edge's depth along the ray, as a share of the distance to the ray's point (+∞ where the
  // ray runs outside the edge's side of the light).
  double depth_at(int edge, int ray) const;

  // This build's light.
  double light_x_ = 0, light_y_ = 0, radius_ = 0;
  double light_size_ = 0;     // the larger magnitude of the light's coordinates
  double inner_radius2_ = 0;  // nearer than this (squared), a point is well inside the disc
  int outlines_ignored_ = 0;

  // Scratch, kept between builds.
  Buffer<Corner> corners_;                  // one outline's points
  Buffer<Edge> edges_;
  Buffer<Reach> reach_;                     // per edge
  Buffer<Point> ray_points_;                // the ray table
  std::vector<double> depth_bounds_;        // per angular bin, for hiding pieces
  Buffer<Piece> pieces_, merged_;           // envelope runs, merged back and forth
  Buffer<std::size_t> runs_, merged_runs_;  // where each run starts, and the end
  std::vector<Span> spans_;
  std::vector<RayPoints> rays_;
};

}  // namespace orvanta::lighting::detail
