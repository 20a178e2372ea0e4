// Material pieces: a renderer's quads drawn in the cells of a grid, each cell with a material of
// its own. A large receiver of light is drawn this way so that each part of it carries only the
// lights that reach that part (the light data lives in the material), while its pixels stay what
// one quad set would give: every quad is cut at the pieces' edges with its texture coordinates
// cut in step, so a texture runs on across pieces without a seam.
//
// The grid is given by its inner cut lines in the renderer's local frame (they need not be evenly
// spaced); the outer cells run on without end, so a grid always covers everything a renderer
// draws. Cells are numbered row by row from the bottom-left: cell (column c, row r) is
// r × (x cuts + 1) + c. The grid is drawn in rectangles of cells (arrange_pieces): each cell alone,
// or, with `join`, neighbouring cells of one material joined into larger rectangles, so that a
// fine grid costs no more edges (and cut quads) than its materials need. Joined rectangles meet
// smaller ones mid-edge; their shared edges stay gap-free only while the renderer's lines are
// exactly horizontal and vertical in the target: whoever sets `join` sees to the node (no turn or
// shear), and the renderers draw the cells apart while a camera is turned
// (Renderer2D::drawn_pieces).
// Pure arithmetic, no GL; Renderer2D (renderer_2d.h) and TiledLayer (tiled_layer.h) draw with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/renderers/quad_geometry.h"

namespace orvanta::render {
class MaterialInstance;
}

namespace orvanta::engine {

// Cells [c0, c1) × [r0, r1) of a grid, drawn as one rectangle.
struct PieceRect {
  std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  bool operator==(const PieceRect&) const = default;
};

struct MaterialPieces {
  std::vector<float> x_cuts;  // ascending, local units
  std::vector<float> y_cuts;  // ascending
  // (x_cuts.size() + 1) × (y_cuts.size() + 1) materials; a null one draws with the renderer's
  // own material. Empty: no pieces, the renderer draws as one.
  std::vector<std::shared_ptr<render::MaterialInstance>> cells;
  bool join = false;  // neighbouring cells of one material drawn as one rectangle (see above)

  // Filled by arrange_pieces(): the rectangles the cells are drawn in, bottom-left first, and the
  // rectangle of each cell.
  std::vector<PieceRect> rects;
  std::vector<std::uint32_t> rect_of_cell;

  std::size_t columns() const { return x_cuts.size() + 1; }
  std::size_t rows() const { return y_cuts.size() + 1; }
  bool empty() const { return cells.empty(); }
  // Whether the cells, the grid and the rectangles agree (pieces that can be drawn).
  bool arranged() const {
    return !cells.empty() && cells.size() == columns() * rows() && rect_of_cell.size() == cells.size();
  }
  // The material of a rectangle (that of its cells).
  const std::shared_ptr<render::MaterialInstance>& material_of(const PieceRect& r) const {
    return cells[r.r0 * columns() + r.c0];
  }
  // A rectangle's local bounds; the outer ones run on without end.
  void bounds(const PieceRect& r, float& x0, float& y0, float& x1, float& y1) const {
    constexpr float kFar = std::numeric_limits<float>::infinity();
    x0 = r.c0 == 0 ? -kFar : x_cuts[r.c0 - 1];
    y0 = r.r0 == 0 ? -kFar : y_cuts[r.r0 - 1];
    x1 = r.c1 == columns() ? kFar : x_cuts[r.c1 - 1];
    y1 = r.r1 == rows() ? kFar : y_cuts[r.r1 - 1];
  }
};

// Fills pieces.rects and pieces.rect_of_cell: one rectangle per cell, or with pieces.join, the
// cells joined greedily (runs of one material along a row, then as many rows up as repeat that run)
// into rectangles of one material each. Leaves both empty for pieces without cells or whose
// cells do not match the grid.
void arrange_pieces(MaterialPieces& pieces);

// Calls visit(rect index, x0, y0, x1, y1) once for each rectangle of arranged pieces that the box
// (x0, y0)–(x1, y1) overlaps, with the rectangle's bounds; a box on a cut line belongs to the
// cells above and to the right of it.
template <typename Visit>
void for_each_piece(const MaterialPieces& pieces, float x0, float y0, float x1, float y1, Visit&& visit) {
  const std::size_t columns = pieces.columns(), rows = pieces.rows();
  const auto c_first = static_cast<std::uint32_t>(std::upper_bound(pieces.x_cuts.begin(), pieces.x_cuts.end(), x0) -
                                                  pieces.x_cuts.begin());
  const auto r_first = static_cast<std::uint32_t>(std::upper_bound(pieces.y_cuts.begin(), pieces.y_cuts.end(), y0) -
                                                  pieces.y_cuts.begin());
  for (std::uint32_t r = r_first; r < rows && (r == 0 || pieces.y_cuts[r - 1] < y1); ++r)
    for (std::uint32_t c = c_first; c < columns && (c == 0 || pieces.x_cuts[c - 1] < x1); ++c) {
      const std::uint32_t k = pieces.rect_of_cell[r * columns + c];
      const PieceRect& rect = pieces.rects[k];
      // A rectangle is visited at its first cell inside the box only.
      if (c != std::max(rect.c0, c_first) || r != std::max(rect.r0, r_first)) continue;
      float bx0, by0, bx1, by1;
      pieces.bounds(rect, bx0, by0, bx1, by1);
      visit(k, bx0, by0, bx1, by1);
    }
}

// The part of `quad` between x0 and x1 and between y0 and y1, its texture coordinates
// interpolated; false when nothing of it lies there.
bool clip_quad(const LocalQuad& quad, float x0, float y0, float x1, float y1, LocalQuad& out);

// The quads cut into the rectangles of arranged pieces: `out` gets one list per rectangle.
void split_quads(std::span<const LocalQuad> quads, const MaterialPieces& pieces, std::vector<std::vector<LocalQuad>>& out);

}  // namespace orvanta::engine
