// Tile-layer geometry: the quads of one orthogonal TMX tile layer in its node's local frame,
// grouped into as few batches as its textures allow, and the choice of the quads a view sees.
// Pure arithmetic on the map model (engine/tiled): no GL, no nodes; TiledLayer (tiled_layer.h)
// turns batches into draw items, tests check them directly.
//
// Placement. The map's top-left corner sits at the top-left corner of the layer's content rect,
// one local unit per map pixel, y up. A tile is anchored at its cell's bottom-left corner and
// grows right and up at its image's size (a diagonally flipped tile at its size turned), moved
// by its tileset's tile offset and the layer's offsets (pixels, y down, as the map gives them).
//
// Texture corners. A quad's corners are bottom-left, bottom-right, top-right, top-left; each
// shows the image corner that the cell's flips bring there: the diagonal flip first (x and y
// exchanged), then the horizontal, then the vertical, as the editor applies them.
//
// Batches. Tiles of one tileset and one texture form one batch, in the layer's render order.
// Tiles that stay inside their cells never overlap, so the batches may be drawn one after
// another whatever their order; when some tile reaches beyond its cell (an image larger than the
// grid, a tile offset), batches follow the render order instead, one per run of tiles from the
// same texture, so that overlaps are drawn as the editor draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/device.h"
#include "engine/tiled/tile_map.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

// Where an image of the map is drawn from: a rectangle of a texture.
struct TileImageFrame {
  render::TextureHandle texture;
  int texture_width = 0, texture_height = 0;  // pixels
  int x = 0, y = 0, width = 0, height = 0;    // the image's rectangle, from the texture's top-left
};

// The frame of an image of a tileset (its own, or one of its tiles'), or none.
using TileImageLookup = std::function<std::optional<TileImageFrame>(const tiled::Tileset& tileset, const tiled::Image& image)>;

// One tile: an axis-aligned rectangle with the texture coordinates of its four corners.
struct TileQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bottom-left and top-right corners
  glm::vec2 uv[4];                       // bottom-left, bottom-right, top-right, top-left

  bool overlaps(const Rect& r) const { return x0 < r.x + r.width && r.x < x1 && y0 < r.y + r.height && r.y < y1; }
};

struct TileBatch {
  std::size_t tileset = 0;  // index into the map's tilesets
  render::TextureHandle texture;
  std::vector<TileQuad> quads;  // render order
};

struct TileLayerGeometry {
  std::vector<TileBatch> batches;     // drawing order
  std::vector<std::size_t> tilesets;  // the tilesets the layer draws from, in the map's order
  std::size_t tiles = 0;              // quads over all batches
};

// The layer's geometry. `cells` are the layer's raw gids (width × height of the layer, row by
// row); `offset` the layer's offsets in map pixels. Cells whose tile has no image, or whose
// image `images` does not know, are left out.
TileLayerGeometry build_tile_layer(const tiled::TileMap& map, int width, int height,
                                   std::span<const std::uint32_t> cells, glm::vec2 offset, const Rect& layer_rect,
                                   const TileImageLookup& images);

// The texture coordinates of a tile's corners (bottom-left, bottom-right, top-right, top-left)
// for the image rectangle with u from u0 to u1 and v from v_top to v_bottom, flipped as a cell's
// gid says.
void flipped_corners(float u0, float u1, float v_top, float v_bottom, bool horizontal, bool vertical, bool diagonal,
                     glm::vec2 (&uv)[4]);

// The bounds, in a node's local frame, of what a view covers: the rectangle of world corners
// `view` mapped through `world_to_local`, as its axis-aligned bounds.
Rect local_bounds(std::span<const glm::vec2, 4> view, const glm::mat4& world_to_local);

}  // namespace orvanta::engine
