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
//   * A light on an outline is not blocked by the edges it is on: it reaches both sides of them,
//     each up to the next edge. "On" is decided at the resolution of the float inputs: the light
//     is on the edge a–b when it is no farther from it than
//         FLT_EPSILON · (‖light‖ + (1 − s)·‖a‖ + s·‖b‖),
//     ‖p‖ the larger magnitude of p's coordinates and s ∈ [0, 1] the place of the edge's point
//     nearest to the light, from a to b: at least what rounding the light and the edge's ends to
//     float can move them apart (1.2·10⁻⁵ in the middle of a side of a 100 px square about the
//     origin). A light dragged along a wall so stays on it whatever rounding does to its
//     position, and one on a vertex is on both its edges. A light farther off is on one side,
//     like any point, and the mesh is right for where it is: just outside, it lights the outside
//     alone; just inside, the inside alone.
//   * A light strictly inside an obstacle (farther in than that) sees the inside of that outline
//     (up to the outline and any other outline in between) and nothing beyond it: it is not a
//     special case, and the outline lets none of its light out.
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
//   * Outline points may lie anywhere in float range: an edge from a point however far beyond
//     the disc is clipped to it with no loss of precision.
//   * Collinear neighbouring pieces are merged into one triangle. A wedge of the fan whose two
//     rays stay within 4 float cells of the scene of each other (a cell: 1.2·10⁻⁷ of the size of
//     the light's coordinates plus the radius) out to the deepest point on them is folded into
//     its neighbour. Triangles turned over by rounding to float, or of less area than a cell
//     squared, are dropped; a thinner needle is kept: its neighbours share its edges, and would
//     be left split at its corners without it.
//
// Triangles are counter-clockwise, three vertices each. Every vertex lies in the disc (up to
// float rounding), so in the disc's bounding square. On every ray from the light where two
// triangles meet, they share the same vertices (a depth jump at a shadow edge is cut into
// triangles that meet vertex to vertex, never in a T-junction), so the rasteriser's fill rule
// counts each pixel on a shared edge once.
//
// The mesh comes from one angular sweep over the edges in reach, O(n log n) for n of them (how:
// internal/shadow_mesh_sweep.h, private to the builder).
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

#include <cstddef>
#include <memory>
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
  int edges_in_reach = 0;    // edges that enter the disc, are not seen edge-on and the light is not on
};

namespace detail {
class ShadowMeshSweep;
}

class ShadowMeshBuilder {
 public:
  ShadowMeshBuilder();
  ~ShadowMeshBuilder();
  ShadowMeshBuilder(ShadowMeshBuilder&&) noexcept;
  ShadowMeshBuilder& operator=(ShadowMeshBuilder&&) noexcept;

  // Writes the mesh of the light at `light` with outer radius `radius` into `mesh` (its
  // previous contents are replaced). One outline per element.
  ShadowMeshSummary build(glm::vec2 light, float radius, std::span<const std::vector<glm::vec2>> outlines,
                          ShadowMesh& mesh);
  ShadowMeshSummary build(glm::vec2 light, float radius, std::span<const std::span<const glm::vec2>> outlines,
                          ShadowMesh& mesh);

 private:
  // The sweep with its scratch buffers (internal/shadow_mesh_sweep.h), made by the first build:
  // constructing a builder allocates nothing.
  std::unique_ptr<detail::ShadowMeshSweep> sweep_;
};

}  // namespace orvanta::lighting
