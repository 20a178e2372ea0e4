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
// disc (those wholly outside it skipped), sorted by the angle at which they start as seen from
// the light, and their lower envelope — the nearest edge
// along each ray — is built by merging envelopes pairwise, bottom-up; each merge is one angular
// sweep over both envelopes, splitting an interval where two edges cross. O(n log n) for n edges
// in reach (the envelope of crossing edges stays near-linear). The fan is then emitted from the
// envelope, with the gaps between edges filled by arcs of the disc.
//
// A ShadowMeshBuilder keeps its scratch buffers between builds and they only ever grow. A build
// reserves them from the scene's point count, with room for envelopes of up to 4 pieces per
// edge (crossing outlines give more pieces than edges, seldom that many), so after one build a
// builder allocates nothing for scenes of no more points, except for an envelope beyond that
// room, and then only once. The mesh is the caller's: cleared, never shrunk, and reserved for
// the most triangles the build's envelope can give; kept one per light, it grows only when its
// light comes to see more pieces than before. One builder serves any number of lights, one
// thread at a time. The same input always gives the same mesh.
#pragma once

#include <cstddef>
#include <span>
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
  // An edge clipped to the disc, relative to the light, oriented counter-clockwise as seen from
  // it: cross(origin, direction) > 0.
  struct Edge {
    double ox, oy;  // its first point
    double dx, dy;  // to its second point
  };
  // A ray from the light: its angle (radians, in [−π, π] during the sweep) and its direction,
  // kept together so that distances along it need no trigonometry.
  struct Ray {
    double angle;
    double cos_a, sin_a;
  };
  // One interval of an envelope: `edge` is the nearest between rays `from` and `to`
  // (from.angle < to.angle); the gaps between pieces are open to the disc's arc.
  struct Piece {
    Ray from, to;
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

  template <typename Outlines>
  ShadowMeshSummary build_from(glm::vec2 light, float radius, const Outlines& outlines, ShadowMesh& mesh);
  void add_outline(std::span<const glm::vec2> outline, ShadowMeshSummary& summary);
  void add_edge(double ax, double ay, double bx, double by, ShadowMeshSummary& summary);
  void build_envelope();
  void merge(std::span<const Piece> a, std::span<const Piece> b, std::vector<Piece>& out) const;
  void make_spans();
  void emit_fan(ShadowMesh& mesh);
  double distance_at(int edge, const Ray& ray) const;

  // This build's light.
  double light_x_ = 0, light_y_ = 0, radius_ = 0;

  // Scratch, kept between builds.
  std::vector<Edge> edges_;
  std::vector<Piece> pieces_, merged_;           // envelope runs, merged back and forth
  std::vector<std::size_t> runs_, merged_runs_;  // where each run starts, and the end
  std::vector<Span> spans_;
  std::vector<RayPoints> rays_;
  std::vector<glm::vec2> ring_;
};

}  // namespace orvanta::lighting
