#include "engine/renderers/material_pieces.h"

#include <algorithm>
#include <limits>

namespace orvanta::engine {

namespace {
// The texture coordinate at position c of an edge from (a, ta) to (b, tb); the ends exactly.
float cut_at(float c, float a, float b, float ta, float tb) {
  if (c <= a) return ta;
  if (c >= b) return tb;
  return ta + (tb - ta) * ((c - a) / (b - a));
}
}  // namespace

bool clip_quad(const LocalQuad& q, float x0, float y0, float x1, float y1, LocalQuad& out) {
  const float cx0 = std::max(q.x0, x0), cx1 = std::min(q.x1, x1);
  const float cy0 = std::max(q.y0, y0), cy1 = std::min(q.y1, y1);
  if (!(cx0 < cx1) || !(cy0 < cy1)) return false;
  out = {cx0, cy0, cx1, cy1,
         cut_at(cx0, q.x0, q.x1, q.u0, q.u1), cut_at(cy0, q.y0, q.y1, q.v0, q.v1),
         cut_at(cx1, q.x0, q.x1, q.u0, q.u1), cut_at(cy1, q.y0, q.y1, q.v0, q.v1)};
  return true;
}

void split_quads(std::span<const LocalQuad> quads, std::span<const float> x_cuts, std::span<const float> y_cuts,
                 std::vector<std::vector<LocalQuad>>& cells) {
  const std::size_t columns = x_cuts.size() + 1, rows = y_cuts.size() + 1;
  cells.resize(columns * rows);
  for (auto& cell : cells) cell.clear();
  constexpr float kFar = std::numeric_limits<float>::infinity();
  const auto edge = [](std::span<const float> cuts, std::size_t i) {
    return i == 0 ? -kFar : cuts[i - 1];
  };
  const auto next = [](std::span<const float> cuts, std::size_t i) { return i == cuts.size() ? kFar : cuts[i]; };
  for (const LocalQuad& q : quads) {
    // Only the cells the quad overlaps.
    const std::size_t c0 = std::upper_bound(x_cuts.begin(), x_cuts.end(), q.x0) - x_cuts.begin();
    const std::size_t r0 = std::upper_bound(y_cuts.begin(), y_cuts.end(), q.y0) - y_cuts.begin();
    for (std::size_t r = r0; r < rows && edge(y_cuts, r) < q.y1; ++r)
      for (std::size_t c = c0; c < columns && edge(x_cuts, c) < q.x1; ++c) {
        LocalQuad part;
        if (clip_quad(q, edge(x_cuts, c), edge(y_cuts, r), next(x_cuts, c), next(y_cuts, r), part))
          cells[r * columns + c].push_back(part);
      }
  }
}

}  // namespace orvanta::engine
