// Quad geometry of 2D renderers, in the node's local frame: the one quad of a SIMPLE sprite, the
// grid of a TILED sprite, and turning local quads into world-space vertices for a draw list.
// Pure arithmetic, no GL: renderers call it, tests check it directly.
//
// Tiling starts at the content rect's bottom-left corner: whole tiles of the frame's size go
// right and up from there, and the last column and row are cut (their texture coordinates cut in
// step), so a size that is not a multiple of the tile shows partial tiles at the right and top
// edges only.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/batch2d.h"
#include "common/result.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

// Texture coordinates of a frame: (u0, v0) at its bottom-left corner, (u1, v1) at its top-right
// (v = 0 is the texture's bottom row, as the Device counts).
struct FrameUv {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  friend bool operator==(const FrameUv&, const FrameUv&) = default;
};

// An axis-aligned quad in local units with its texture coordinates: (x0, y0) bottom-left with
// (u0, v0), (x1, y1) top-right with (u1, v1).
struct LocalQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  friend bool operator==(const LocalQuad&, const LocalQuad&) = default;
};

// The most quads one renderer submits as one item (four vertices each, 16-bit indices).
inline constexpr size_t kMaxQuadsPerItem = 65535 / 4;

// The frame stretched over the rect; none when the rect is empty.
std::vector<LocalQuad> simple_quads(const Rect& rect, const FrameUv& uv);
// The frame repeated at `tile` size over the rect from its bottom-left corner; none when the rect
// or the tile is empty. Refuses more than kMaxQuadsPerItem tiles.
Result<std::vector<LocalQuad>> tiled_quads(const Rect& rect, glm::vec2 tile, const FrameUv& uv);

// Appends the quads as world-space vertices (through `world`) and indices, two counter-clockwise
// triangles per quad in local space.
void append_quads(std::span<const LocalQuad> quads, const glm::mat4& world, render::Rgba8 color,
                  std::vector<render::Vertex2D>& vertices, std::vector<std::uint16_t>& indices);

}  // namespace orvanta::engine
