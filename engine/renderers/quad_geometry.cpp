/*
 * Turns rectangles into textured quads in local units, then quads into indexed world-space
 * vertices. A rectangle becomes either one stretched quad or a row-by-row grid whose last column
 * and row are cut to fit. Callers take the quads and pass them to the append step, which adds to
 * the buffers it is given and clears nothing.
 */
#include "engine/renderers/quad_geometry.h"

#include <cmath>
#include <string>

namespace orvanta::engine {

std::vector<LocalQuad> simple_quads(const Rect& rect, const FrameUv& uv) {
  // Written as a negated comparison so that a NaN size is rejected along with zero and negative
  // ones.
  if (!(rect.width > 0) || !(rect.height > 0)) return {};
  return {LocalQuad{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, uv.u0, uv.v0, uv.u1, uv.v1}};
}

namespace {

// Tiles along one axis: how many, allowing for float noise in an exact multiple.
size_t tile_count(float extent, float tile) {
  const float n = extent / tile;
  // The allowance is a fraction of a tile: 3.00005 tiles count as 3, 3.0002 as 4. An extent below
  // that fraction gives 0, which the caller treats as empty.
  return static_cast<size_t>(std::ceil(n - 1e-4f));
}

}  // namespace

Result<std::vector<LocalQuad>> tiled_quads(const Rect& rect, glm::vec2 tile, const FrameUv& uv) {
  if (!(rect.width > 0) || !(rect.height > 0) || !(tile.x > 0) || !(tile.y > 0)) return std::vector<LocalQuad>{};
  const size_t columns = tile_count(rect.width, tile.x);
  const size_t rows = tile_count(rect.height, tile.y);
  if (columns == 0 || rows == 0) return std::vector<LocalQuad>{};
  // Each count is tested alone first, so the product is only formed from small numbers and cannot
  // wrap.
  if (columns > kMaxQuadsPerItem || rows > kMaxQuadsPerItem || columns * rows > kMaxQuadsPerItem) {
    return Error{ErrorCode::OutOfRange,
                         "tiled sprite needs " + std::to_string(columns) + "x" + std::to_string(rows) +
                             " tiles, more than " + std::to_string(kMaxQuadsPerItem)};
  }
  std::vector<LocalQuad> quads;
  quads.reserve(columns * rows);
  const float right = rect.x + rect.width, top = rect.y + rect.height;
  for (size_t row = 0; row < rows; ++row) {
    const float y0 = rect.y + static_cast<float>(row) * tile.y;
    // The last edge comes from the rect itself, so the grid ends exactly there.
    const float y1 = row + 1 == rows ? top : y0 + tile.y;
    const float fy = (y1 - y0) / tile.y;
    for (size_t col = 0; col < columns; ++col) {
      const float x0 = rect.x + static_cast<float>(col) * tile.x;
      const float x1 = col + 1 == columns ? right : x0 + tile.x;
      const float fx = (x1 - x0) / tile.x;
      quads.push_back({x0, y0, x1, y1, uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * fx, uv.v0 + (uv.v1 - uv.v0) * fy});
    }
  }
  return quads;
}

void append_quads(std::span<const LocalQuad> quads, const glm::mat4& world, render::Rgba8 color,
                  std::vector<render::Vertex2D>& vertices, std::vector<std::uint16_t>& indices) {
  for (const LocalQuad& q : quads) {
    // Indices continue after the vertices already present, so the caller must keep the total
    // within 16 bits.
    const auto base = static_cast<std::uint16_t>(vertices.size());
    const float corners[4][4] = {{q.x0, q.y0, q.u0, q.v0}, {q.x1, q.y0, q.u1, q.v0}, {q.x1, q.y1, q.u1, q.v1},
                                 {q.x0, q.y1, q.u0, q.v1}};
    for (const auto& c : corners) {
      const glm::vec4 p = world * glm::vec4(c[0], c[1], 0.0f, 1.0f);
      vertices.push_back({p.x, p.y, p.z, c[2], c[3], color});
    }
    for (const std::uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
  }
}

}  // namespace orvanta::engine
