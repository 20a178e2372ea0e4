/*
 * Lookups and order calculations over a map that has already been read. A raw cell's flags are
 * cleared first, then its id goes to tileset_for, and the id minus that set's first_gid is the
 * local id has_tile, find_tile and source_rect expect. The searches are binary, so they rely on
 * tiles sorted by id and tilesets by first_gid. compose_layers flattens the layer tree depth first
 * into a list whose entries point back into the map.
 */
#include "engine/tiled/tile_map.h"

#include <algorithm>

namespace orvanta::tiled {

namespace {

// Tint composition of nested groups: channel by channel, as colours multiply when drawn.
std::optional<Color> multiply(const std::optional<Color>& a, const std::optional<Color>& b) {
  if (!a) return b;
  if (!b) return a;
  // Adding 127 before the division rounds to nearest, and 255 leaves the other factor as it was:
  // (128 * 255 + 127) / 255 = 128.
  const auto mul = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
  return Color{mul(a->r, b->r), mul(a->g, b->g), mul(a->b, b->b), mul(a->a, b->a)};
}

// The format says only that a group's offsets, opacity, visibility and tint "recursively affect"
// its children; composing them as drawing would (add, multiply, and) is this reader's choice.
void compose(const std::vector<Layer>& layers, const ComposedLayer& parent, std::vector<ComposedLayer>& out) {
  for (const Layer& layer : layers) {
    const LayerBase& base = layer.base();
    ComposedLayer c;
    c.layer = &layer;
    c.visible = parent.visible && base.visible;
    c.opacity = parent.opacity * base.opacity;
    c.offset_x = parent.offset_x + base.offset_x;
    c.offset_y = parent.offset_y + base.offset_y;
    c.parallax_x = parent.parallax_x * base.parallax_x;
    c.parallax_y = parent.parallax_y * base.parallax_y;
    c.tint = multiply(parent.tint, base.tint);
    if (const auto* group = std::get_if<GroupLayer>(&layer.kind)) {
      // A group gets no entry of its own; its composed values become the parent of its children,
      // which land in out at the group's place in the draw order.
      compose(group->layers, c, out);
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

const Property* find_property(const Properties& properties, std::string_view name) {
  for (const Property& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const TilesetTile* Tileset::find_tile(std::uint32_t local_id) const {
  const auto it = std::lower_bound(tiles.begin(), tiles.end(), local_id,
                                   [](const TilesetTile& t, std::uint32_t id) { return t.id < id; });
  // lower_bound stops at the first id not below the one sought, so a gap needs the equality check:
  // with ids 0 and 6, looking for 3 stops at 6 and gives nullptr.
  return it != tiles.end() && it->id == local_id ? &*it : nullptr;
}

bool Tileset::has_tile(std::uint32_t local_id) const {
  if (!image) return find_tile(local_id) != nullptr;  // an image collection: its <tile>s, gaps and all
  return !tile_count || local_id < *tile_count;
}

TileRect Tileset::source_rect(std::uint32_t local_id) const {
  if (!image) {
    const TilesetTile* tile = find_tile(local_id);
    if (tile && tile->image_rect) return *tile->image_rect;
    if (tile && tile->image) return {0, 0, tile->image->width, tile->image->height};
    return {0, 0, tile_width, tile_height};
  }
  // Columns may be 0 when unknown; at least 1 keeps the remainder and division below defined.
  const int cols = std::max(columns, 1);
  const int col = static_cast<int>(local_id % static_cast<std::uint32_t>(cols));
  const int row = static_cast<int>(local_id / static_cast<std::uint32_t>(cols));
  return {margin + col * (tile_width + spacing), margin + row * (tile_height + spacing), tile_width, tile_height};
}

const LayerBase& Layer::base() const {
  return std::visit([](const auto& layer) -> const LayerBase& { return layer; }, kind);
}

const Tileset* TileMap::tileset_for(std::uint32_t id) const {
  if (id == 0) return nullptr;
  // Finds the first set that starts above id, then steps back one: with sets at 1, 37 and 100, id
  // 99 stops at 100 and yields 37.
  const auto after = std::upper_bound(tilesets.begin(), tilesets.end(), id,
                                      [](std::uint32_t v, const Tileset& t) { return v < t.first_gid; });
  return after == tilesets.begin() ? nullptr : &*(after - 1);
}

std::size_t cell_in_render_order(RenderOrder order, int width, int height, std::size_t k) {
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  // Width must not be 0 here, and k must stay below width * height or the mirrored row wraps
  // around.
  std::size_t row = k / w, col = k % w;
  if (order == RenderOrder::RightUp || order == RenderOrder::LeftUp) row = h - 1 - row;
  if (order == RenderOrder::LeftDown || order == RenderOrder::LeftUp) col = w - 1 - col;
  return row * w + col;
}

// The default parent is neutral (visible, factors 1, offsets 0, no tint), so top-level layers keep
// their own values. The result is usable only while the map's layers stay in place.
std::vector<ComposedLayer> compose_layers(const TileMap& map) {
  std::vector<ComposedLayer> out;
  compose(map.layers, ComposedLayer{}, out);
  return out;
}

}  // namespace orvanta::tiled
