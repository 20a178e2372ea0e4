/*
 * Turns a grid of raw gids into textured quads in two passes. The first walks the cells in the
 * map's render order, resolves a gid to a tileset and an image rectangle, and places a quad whose
 * texture corners come from flipped_corners. The second groups the placed quads into batches; it
 * has to wait for the first, because a single tile reaching beyond its cell changes the grouping
 * of the whole layer.
 */
#include "engine/renderers/tile_layer_geometry.h"

#include <algorithm>
#include <utility>

#include <glm/vec4.hpp>

#include "engine/tiled/tile_gid.h"

namespace orvanta::engine {

void flipped_corners(float u0, float u1, float v_top, float v_bottom, bool horizontal, bool vertical, bool diagonal,
                     glm::vec2 (&uv)[4]) {
  // Each drawn corner, in image terms (s right, t down), traced back through the flips in the
  // reverse of the order they are applied: vertical, horizontal, then the diagonal.
  constexpr glm::vec2 kCorners[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // With diagonal and horizontal set, the drawn bottom-right (1, 1) becomes (0, 1) and then (1,
  // 0), so it shows the image's top-right corner. Swapping before mirroring would end at (0, 1), a
  // different corner.
  for (int i = 0; i < 4; ++i) {
    glm::vec2 st = kCorners[i];
    if (vertical) st.y = 1 - st.y;
    if (horizontal) st.x = 1 - st.x;
    if (diagonal) std::swap(st.x, st.y);
    uv[i] = {u0 + st.x * (u1 - u0), v_top + st.y * (v_bottom - v_top)};
  }
}

namespace {

// A tile's image: where it lies in the tileset's image (or its own), and that image's frame.
struct TileSource {
  TileImageFrame frame;
  tiled::TileRect rect;  // pixels of the image, from its top-left
};

std::optional<TileSource> tile_source(const tiled::Tileset& tileset, std::uint32_t local_id,
                                      const TileImageLookup& images) {
  // A tileset with one shared image cuts the tile out by its local id; otherwise the tile must
  // carry an image of its own.
  if (tileset.image) {
    auto frame = images(tileset, *tileset.image);
    if (!frame) return std::nullopt;
    return TileSource{*frame, tileset.source_rect(local_id)};
  }
  const tiled::TilesetTile* tile = tileset.find_tile(local_id);
  if (!tile || !tile->image) return std::nullopt;
  auto frame = images(tileset, *tile->image);
  if (!frame) return std::nullopt;
  return TileSource{*frame, tile->image_rect.value_or(tiled::TileRect{0, 0, frame->width, frame->height})};
}

struct Placed {
  std::size_t tileset;
  render::TextureHandle texture;
  TileQuad quad;
  bool in_cell;
};

}  // namespace

TileLayerGeometry build_tile_layer(const tiled::TileMap& map, int width, int height,
                                   std::span<const std::uint32_t> cells, glm::vec2 offset, const Rect& layer_rect,
                                   const TileImageLookup& images) {
  TileLayerGeometry out;
  // The product is taken in size_t so that it does not overflow int. A cell count that does not
  // match gives empty geometry instead of reads past the end.
  if (width <= 0 || height <= 0 || cells.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return out;
  const float top = layer_rect.y + layer_rect.height;
  std::vector<Placed> placed;
  std::vector<bool> used(map.tilesets.size(), false);
  const std::size_t count = cells.size();
  for (std::size_t k = 0; k < count; ++k) {
    // k counts drawing steps while cell is the row-by-row index, so the render order changes the
    // sequence of the quads and leaves their places alone.
    const std::size_t cell = tiled::cell_in_render_order(map.render_order, width, height, k);
    const tiled::TileGid gid = tiled::split_gid(cells[cell]);
    if (gid.id == 0) continue;
    const tiled::Tileset* tileset = map.tileset_for(gid.id);
    if (!tileset || !tileset->has_tile(gid.id - tileset->first_gid)) continue;
    const auto source = tile_source(*tileset, gid.id - tileset->first_gid, images);
    if (!source || source->rect.width <= 0 || source->rect.height <= 0) continue;

    const int column = static_cast<int>(cell % static_cast<std::size_t>(width));
    const int row = static_cast<int>(cell / static_cast<std::size_t>(width));
    // A diagonal flip turns the tile: it is drawn at its size with the sides exchanged.
    const float w = static_cast<float>(gid.flip_diagonal ? source->rect.height : source->rect.width);
    const float h = static_cast<float>(gid.flip_diagonal ? source->rect.width : source->rect.height);
    const float left = static_cast<float>(column * map.tile_width + tileset->tile_offset.x) + offset.x;
    // Rows count downward from the rect's top: with 8-pixel tiles and a rect from y = -8 to 8, row
    // 1 ends at 16, and y0 becomes 8 - 16 = -8.
    const float bottom = static_cast<float>((row + 1) * map.tile_height + tileset->tile_offset.y) + offset.y;
    Placed p;
    p.tileset = static_cast<std::size_t>(tileset - map.tilesets.data());
    p.texture = source->frame.texture;
    p.quad.x0 = layer_rect.x + left;
    p.quad.x1 = p.quad.x0 + w;
    p.quad.y0 = top - bottom;
    p.quad.y1 = p.quad.y0 + h;
    const TileImageFrame& f = source->frame;
    const float tw = static_cast<float>(std::max(f.texture_width, 1)), th = static_cast<float>(std::max(f.texture_height, 1));
    const float px = static_cast<float>(f.x + source->rect.x), py = static_cast<float>(f.y + source->rect.y);
    // v is 1 at the texture's top, so pixel rows are subtracted from 1: rows 8 to 16 of a 16-pixel
    // texture give v_top 0.5 and v_bottom 0.
    flipped_corners(px / tw, (px + static_cast<float>(source->rect.width)) / tw, 1.0f - py / th,
                    1.0f - (py + static_cast<float>(source->rect.height)) / th, gid.flip_horizontal, gid.flip_vertical,
                    gid.flip_diagonal, p.quad.uv);
    // The layer's own offset plays no part, since it moves all tiles by the same amount and cannot
    // make two of them overlap.
    p.in_cell = tileset->tile_offset.x == 0 && tileset->tile_offset.y == 0 && w <= static_cast<float>(map.tile_width) &&
                h <= static_cast<float>(map.tile_height);
    used[p.tileset] = true;
    placed.push_back(p);
  }
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) out.tilesets.push_back(i);
  out.tiles = placed.size();

  const bool all_in_cells = std::all_of(placed.begin(), placed.end(), [](const Placed& p) { return p.in_cell; });
  for (const Placed& p : placed) {
    auto same = [&p](const TileBatch& b) { return b.tileset == p.tileset && b.texture == p.texture; };
    TileBatch* batch = nullptr;
    if (all_in_cells) {
      auto it = std::find_if(out.batches.begin(), out.batches.end(), same);
      if (it != out.batches.end()) batch = &*it;
    } else if (!out.batches.empty() && same(out.batches.back())) {
      // Only the last batch may grow here: joining an earlier one would draw this tile beneath
      // tiles placed since.
      batch = &out.batches.back();
    }
    if (!batch) batch = &out.batches.emplace_back(TileBatch{p.tileset, p.texture, {}});
    batch->quads.push_back(p.quad);
  }
  return out;
}

Rect local_bounds(std::span<const glm::vec2, 4> view, const glm::mat4& world_to_local) {
  // Inverted extremes let the first corner set both bounds. All four corners are mapped because
  // under a rotation any of them may be the outermost.
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (const glm::vec2& corner : view) {
    const glm::vec4 p = world_to_local * glm::vec4(corner, 0.0f, 1.0f);
    lo = glm::min(lo, glm::vec2(p));
    hi = glm::max(hi, glm::vec2(p));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace orvanta::engine
