// Piece cutting: where a large receiver (a sprite or tile layer larger than the piece size) is cut
// into the pieces it is drawn in (engine/renderers/material_pieces.h), and which of its lights
// each piece holds.
//
// The cuts: a square grid of the piece size from the content rect's bottom-left corner, inside
// the rect; and, for a receiver whose lines stay horizontal and vertical in the world (no turn or
// shear), also the edges of each light's reach box (piece_light: the box round what the light can
// reach, its turned extent within the square round its reach circle), set past the pieces' margin
// (below) so that the pieces beyond an edge leave that light out, and from there out to the next
// line of a finer grid, kReachLinesPerPiece lines to a piece side, on which the piece grid's own
// lines lie: no piece is thinner than that, and a light that moves less than that keeps its
// cuts, so that its pieces need not be cut again. Such a receiver's pieces are drawn joined where
// neighbours hold the same lights (MaterialPieces::join): the box edges split only what lies near
// a light, and the far parts of the grid draw as large rectangles.
//
// A piece holds a light when the light's reach circle and its reach box both meet the piece's
// world bounds widened by the receiver's margin, so that rounding of the pixels' world positions never puts a pixel
// outside them; the outer pieces run on to the sides of the extent (the rect, and a tile
// layer's tiles where they pass it).
// Pure arithmetic: no GL, no scene. The lighting system (lighting_system.h) cuts with it each
// time a receiver's place or its lights change.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "assets/Orvanta/light_selection.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {

// Reach box edges are cut on a grid this many times finer than the pieces.
inline constexpr int kReachLinesPerPiece = 8;

// Where a light can give anything (world units): nearer than `radius` to `centre`, and inside
// `box`.
struct PieceLight {
  glm::vec2 centre{0, 0};
  float radius = 0;
  WorldBounds box;
  friend bool operator==(const PieceLight& a, const PieceLight& b) {
    return a.centre == b.centre && a.radius == b.radius && a.box.min == b.box.min && a.box.max == b.box.max;
  }
};

// A light's reach for the pieces: its reach circle (light_reach) and the box of its extent in its
// own frame (light_extent: a point light's sector, a polygon's vertices and fall-off band, a
// rectangle), turned as the shader turns it into the world and widened by 1 unit and 1e-3 of
// the radius for rounding, within the circle's square.
PieceLight piece_light(const LightInput& light);

struct PieceCuts {
  std::vector<float> x_cuts, y_cuts;  // ascending, local, inside the rect
  bool join = false;                  // cut along reach boxes too, and drawn joined
  bool operator==(const PieceCuts&) const = default;
};

// The world bounds of the local rectangle (x0, y0)–(x1, y1) through `m`.
WorldBounds transformed_bounds(const glm::mat4& m, float x0, float y0, float x1, float y1);

// Whether a receiver drawn through `world` keeps its lines horizontal and vertical.
bool axis_aligned(const glm::mat4& world);

// How far a receiver's pieces' bounds are widened: 1 world unit and 1e-4 of the largest world
// coordinate of its extent.
float piece_margin(const glm::mat4& world, const engine::Rect& extent);

// The cut lines of `rect` in pieces of `size` (at most 63 grid lines per axis), with the reach
// box edges of `lights` where the receiver is axis-aligned; none for a rect within one piece.
void cut_pieces(const engine::Rect& rect, float size, const glm::mat4& world, std::span<const PieceLight> lights,
                float margin, PieceCuts& cuts);

// The world bounds of each cell of the cuts over `extent` (row by row from the bottom-left, as
// MaterialPieces numbers them), widened by `margin`.
void cell_bounds(const PieceCuts& cuts, const engine::Rect& extent, const glm::mat4& world, float margin,
                 std::vector<WorldBounds>& bounds);

// Sets bit j of masks[cell] for each light j of `lights` (at most 32) with bit j in `which` whose
// circle and box meet bounds[cell] (cell_bounds with that margin); leaves the other bits alone.
// masks has one entry per cell.
void add_piece_lights(const PieceCuts& cuts, std::span<const WorldBounds> bounds, std::span<const PieceLight> lights,
                      std::uint32_t which, const glm::mat4& world, float margin, std::span<std::uint32_t> masks);

}  // namespace orvanta::lighting
