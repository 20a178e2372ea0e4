/*
 * Groups grid cells into rectangles and cuts quads along their edges. arrange_pieces() must run
 * first and again after the grid, the cells or join change, because split_quads() finds its
 * rectangles through the index it fills.
 */
#include "engine/renderers/material_pieces.h"

#include <algorithm>
#include <limits>

namespace orvanta::engine {

namespace {
// The texture coordinate at position c of an edge from (a, ta) to (b, tb); the ends exactly.
float cut_at(float c, float a, float b, float ta, float tb) {
  // Returning the ends as they are avoids rounding there and a division by zero when a equals b.
  if (c <= a) return ta;
  if (c >= b) return tb;
  return ta + (tb - ta) * ((c - a) / (b - a));
}

constexpr std::uint32_t kUnplaced = std::numeric_limits<std::uint32_t>::max();
}  // namespace

void arrange_pieces(MaterialPieces& pieces) {
  pieces.rects.clear();
  pieces.rect_of_cell.clear();
  const std::size_t columns = pieces.columns(), rows = pieces.rows();
  // Both lists are already cleared, so a mismatched grid leaves arranged() false.
  if (pieces.cells.empty() || pieces.cells.size() != columns * rows) return;
  pieces.rect_of_cell.assign(pieces.cells.size(), kUnplaced);
  const auto& cells = pieces.cells;
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < columns; ++c) {
      if (pieces.rect_of_cell[r * columns + c] != kUnplaced) continue;
      PieceRect rect{c, r, c + 1, r + 1};
      if (pieces.join) {
        const auto& material = cells[r * columns + c];
        // Compares material pointers, not contents. A cell may already belong to a rectangle that
        // grew up from a lower row.
        const auto free_and_same = [&](std::size_t cc, std::size_t rr) {
          const std::size_t i = rr * columns + cc;
          return pieces.rect_of_cell[i] == kUnplaced && cells[i] == material;
        };
        while (rect.c1 < columns && free_and_same(rect.c1, r)) ++rect.c1;
        // Grows by whole rows only. With bottom row A A B and top row A A A, the first rectangle
        // takes the left 2 × 2, then B and the last A stand alone.
        for (bool whole_row = true; whole_row && rect.r1 < rows;) {
          for (std::uint32_t cc = rect.c0; cc < rect.c1 && whole_row; ++cc) whole_row = free_and_same(cc, rect.r1);
          if (whole_row) ++rect.r1;
        }
      }
      const auto k = static_cast<std::uint32_t>(pieces.rects.size());
      for (std::uint32_t rr = rect.r0; rr < rect.r1; ++rr)
        for (std::uint32_t cc = rect.c0; cc < rect.c1; ++cc) pieces.rect_of_cell[rr * columns + cc] = k;
      pieces.rects.push_back(rect);
    }
}

bool clip_quad(const LocalQuad& q, float x0, float y0, float x1, float y1, LocalQuad& out) {
  const float cx0 = std::max(q.x0, x0), cx1 = std::min(q.x1, x1);
  const float cy0 = std::max(q.y0, y0), cy1 = std::min(q.y1, y1);
  // Quads that only touch the edge are dropped, as are those with x0 > x1 or y0 > y1.
  if (!(cx0 < cx1) || !(cy0 < cy1)) return false;
  // A quad from x 0 to 10 with u 0 to 1, cut at 4, gets u = 0.4 on both sides of the cut.
  out = {cx0, cy0, cx1, cy1,
         cut_at(cx0, q.x0, q.x1, q.u0, q.u1), cut_at(cy0, q.y0, q.y1, q.v0, q.v1),
         cut_at(cx1, q.x0, q.x1, q.u0, q.u1), cut_at(cy1, q.y0, q.y1, q.v0, q.v1)};
  return true;
}

void split_quads(std::span<const LocalQuad> quads, const MaterialPieces& pieces,
                 std::vector<std::vector<LocalQuad>>& out) {
  out.resize(pieces.rects.size());
  // Clearing the inner lists keeps their memory for the next call.
  for (auto& list : out) list.clear();
  if (!pieces.arranged()) return;
  for (const LocalQuad& q : quads)
    for_each_piece(pieces, q.x0, q.y0, q.x1, q.y1, [&](std::uint32_t k, float x0, float y0, float x1, float y1) {
      LocalQuad part;
      if (clip_quad(q, x0, y0, x1, y1, part)) out[k].push_back(part);
    });
}

}  // namespace orvanta::engine
