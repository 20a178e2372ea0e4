/*
 * Draws a tile layer through cached stages: cells become local quads, quads become world-space
 * vertices, and vertices become draw items. collect checks the stages in that order, redoing the
 * quads when a cell or the content rect has changed, and the vertices when the quads were rebuilt
 * or the world matrix or colour differs. set_layer, clear_layer and set_tile_gid change the cells
 * and raise the dirty flag, leaving the geometry to the next collect or tile_extent. Batches then
 * go out whole, culled tile by tile, or cut along material pieces.
 */
#include "engine/renderers/tiled_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/mat4x4.hpp>

#include "engine/core/node.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/tiled/tile_gid.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

// Two triangles per quad, counter-clockwise, for as many quads as one item takes: every item
// counts its indices from its own first vertex, so one list serves them all.
const std::vector<std::uint16_t>& quad_indices() {
  // Built on first use and shared by all layers; quad 1 gives 4, 5, 6, 4, 6, 7. kMaxQuadsPerItem
  // must keep the last index, q * 4 + 3, within 16 bits, or the cast would wrap.
  static const std::vector<std::uint16_t> indices = [] {
    std::vector<std::uint16_t> out;
    out.reserve(kMaxQuadsPerItem * 6);
    for (std::size_t q = 0; q < kMaxQuadsPerItem; ++q)
      for (const std::size_t i : {0, 1, 2, 0, 2, 3}) out.push_back(static_cast<std::uint16_t>(q * 4 + i));
    return out;
  }();
  return indices;
}

// Rounds to nearest and clamps, so a factor above 1 saturates at 255 instead of wrapping: 255 at
// 0.5 gives 128.
std::uint8_t scale(std::uint8_t channel, double factor) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(channel * factor), 0L, 255L));
}

// Compares bits, not values: 0 and -0 count as different, which costs a needless rebuild, while an
// unchanged matrix holding NaN still matches itself.
bool same_matrix(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// a + (b − a) × f, with a and b themselves at f = 0 and 1.
glm::vec2 lerp_exact(glm::vec2 a, glm::vec2 b, float f) { return f <= 0 ? a : (f >= 1 ? b : a + (b - a) * f); }

// The part of tile quad `q` between x0 and x1 and between y0 and y1, with the texture coordinates
// of the quad's own mapping at its corners (a flipped or turned tile runs on across the cut);
// false when nothing of it lies there.
bool clip_tile(const TileQuad& q, float x0, float y0, float x1, float y1, TileQuad& out) {
  const float cx0 = std::max(q.x0, x0), cx1 = std::min(q.x1, x1);
  const float cy0 = std::max(q.y0, y0), cy1 = std::min(q.y1, y1);
  // A piece that merely touches the tile's edge shares no area with it and is refused. Past this
  // test the quad has width and height, so the divisions below are not by zero.
  if (!(cx0 < cx1) || !(cy0 < cy1)) return false;
  const auto uv_at = [&q](float x, float y) {
    const float s = (x - q.x0) / (q.x1 - q.x0), t = (y - q.y0) / (q.y1 - q.y0);
    // Blends along the bottom edge (uv 0 to 1) and the top edge (uv 3 to 2), then between the two.
    // Flips need no special case, as they are already in the four corners.
    return lerp_exact(lerp_exact(q.uv[0], q.uv[1], s), lerp_exact(q.uv[3], q.uv[2], s), t);
  };
  out = {cx0, cy0, cx1, cy1, {uv_at(cx0, cy0), uv_at(cx1, cy0), uv_at(cx1, cy1), uv_at(cx0, cy1)}};
  return true;
}

// Four world-space vertices of a tile quad.
void append_tile(const TileQuad& q, const glm::mat4& world, render::Rgba8 color, std::vector<render::Vertex2D>& out) {
  const float corners[4][2] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 p = world * glm::vec4(corners[i][0], corners[i][1], 0.0f, 1.0f);
    out.push_back({p.x, p.y, p.z, q.uv[i].x, q.uv[i].y, color});
  }
}

}  // namespace

void TiledLayer::set_layer(std::shared_ptr<const loader::TiledMapAsset> map, const tiled::ComposedLayer& layer) {
  // Clearing first means that a missing map or a layer of another kind leaves nothing shown, not
  // the previous layer.
  clear_layer();
  const auto* tiles = layer.layer ? std::get_if<tiled::TileLayer>(&layer.layer->kind) : nullptr;
  if (!map || !map->map() || !tiles) return;
  map_ = std::move(map);
  // A raw pointer into the map, which map_ keeps alive; the two must be set and cleared together.
  layer_ = tiles;
  // A copy, so set_tile_gid changes this component's cells and leaves the shared map as it was
  // loaded.
  cells_ = tiles->cells;
  visible_ = layer.visible;
  opacity_ = layer.opacity;
  offset_ = {static_cast<float>(layer.offset_x), static_cast<float>(layer.offset_y)};
  tint_ = layer.tint;
  refresh_used_tilesets();
}

void TiledLayer::clear_layer() {
  map_.reset();
  layer_ = nullptr;
  cells_.clear();
  used_.clear();
  batches_.clear();
  geometry_dirty_ = true;
}

std::uint32_t TiledLayer::tile_gid(int column, int row) const {
  if (!layer_ || column < 0 || row < 0 || column >= layer_->width || row >= layer_->height) return 0;
  // Cells run row by row: in a layer 3 wide, column 2 of row 1 is 1 * 3 + 2 = 5.
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer_->width) + static_cast<std::size_t>(column)];
}

Status TiledLayer::set_tile_gid(int column, int row, std::uint32_t gid) {
  if (!layer_) return error(ErrorCode::InvalidArgument, "cc.TiledLayer", "no map layer to change");
  if (column < 0 || row < 0 || column >= layer_->width || row >= layer_->height)
    return error(ErrorCode::OutOfRange, "cc.TiledLayer",
                 "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") is outside the " +
                     std::to_string(layer_->width) + " × " + std::to_string(layer_->height) + " layer");
  // The tile is checked by its id without flip bits, while the raw gid is stored below, so flips
  // are kept. A refused gid leaves the cell as it was.
  const std::uint32_t id = tiled::split_gid(gid).id;
  if (id != 0) {
    const tiled::Tileset* tileset = map_->map()->tileset_for(id);
    if (!tileset || !tileset->has_tile(id - tileset->first_gid))
      return error(ErrorCode::InvalidArgument, "cc.TiledLayer", "tile id " + std::to_string(id) + " is in no tileset of the map");
  }
  cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(layer_->width) + static_cast<std::size_t>(column)] = gid;
  refresh_used_tilesets();
  // Several edits before the next draw share one geometry rebuild, though refresh_used_tilesets
  // scans the whole layer on each edit.
  geometry_dirty_ = true;
  return {};
}

// Goes by gid alone, so a tileset can be listed although its images have no frame and it yields no
// batch. Needs map_ to be set.
void TiledLayer::refresh_used_tilesets() {
  const tiled::TileMap& map = *map_->map();
  std::vector<bool> used(map.tilesets.size(), false);
  for (const std::uint32_t raw : cells_)
    if (const tiled::Tileset* tileset = map.tileset_for(tiled::split_gid(raw).id))
      used[static_cast<std::size_t>(tileset - map.tilesets.data())] = true;
  used_.clear();
  for (std::size_t i = 0; i < used.size(); ++i)
    if (used[i]) used_.push_back(i);
}

void TiledLayer::set_tileset_materials(const render::MaterialInstance* base, std::vector<TilesetMaterial> materials) {
  // Keeps the id and not the pointer, since a new material could be allocated at a freed one's
  // address and be taken for the old base.
  tileset_base_ = base ? base->id() : 0;
  tileset_materials_ = std::move(materials);
}

std::shared_ptr<render::MaterialInstance> TiledLayer::tileset_material(const render::MaterialInstance* base,
                                                                       std::size_t tileset) const {
  if (!base || base->id() != tileset_base_) return nullptr;
  for (const TilesetMaterial& m : tileset_materials_)
    if (m.first == tileset) return m.second;
  return nullptr;
}

void TiledLayer::rebuild_geometry(const Rect& rect) {
  const tiled::TileMap& map = *map_->map();
  const loader::TiledMapAsset& asset = *map_;
  const TileImageLookup images = [&asset](const tiled::Tileset& tileset, const tiled::Image& image)
      -> std::optional<TileImageFrame> {
    const loader::SpriteFrameAsset* frame = asset.frame_for(loader::tiled_image_path(tileset.base_dir, image.source));
    if (!frame) return std::nullopt;
    const auto r = frame->rect();
    return TileImageFrame{frame->texture().handle(), frame->texture().image().width(), frame->texture().image().height(),
                          r.x, r.y, r.width, r.height};
  };
  TileLayerGeometry geometry = build_tile_layer(map, layer_->width, layer_->height, cells_, offset_, rect, images);
  batches_.clear();
  // The vertices start empty, and the flag set below has the next collect fill them; this matters
  // when tile_extent did the rebuilding, as it makes no vertices.
  for (TileBatch& b : geometry.batches) batches_.push_back({b.tileset, b.texture, std::move(b.quads), {}});
  built_rect_ = rect;
  geometry_dirty_ = false;
  vertices_dirty_ = true;
}

render::Rgba8 TiledLayer::layer_color() const {
  render::Rgba8 c = to_rgba8(color_);
  if (tint_) {
    c = {scale(c.r, tint_->r / 255.0), scale(c.g, tint_->g / 255.0), scale(c.b, tint_->b / 255.0),
         scale(c.a, tint_->a / 255.0)};
  }
  // Opacity multiplies alpha after the tint has: 255 with a tint alpha of 128 and an opacity of
  // 0.5 goes to 128, then to 64.
  c.a = scale(c.a, opacity_);
  return c;
}

void TiledLayer::rebuild_vertices(const glm::mat4& world, render::Rgba8 color) {
  // Quad q owns vertices q * 4 to q * 4 + 3, the layout submit_batch relies on when it copies out
  // the tiles in view.
  for (Batch& b : batches_) {
    b.vertices.clear();
    b.vertices.reserve(b.quads.size() * 4);
    for (const TileQuad& q : b.quads) append_tile(q, world, color, b.vertices);
  }
  built_world_ = world;
  built_color_ = color;
  vertices_dirty_ = false;
}

Status TiledLayer::submit_batch(RenderContext2D& ctx, render::MaterialInstance& material, const Batch& batch,
                                const std::optional<Rect>& view) {
  std::span<const render::Vertex2D> vertices = batch.vertices;
  // The overlap test uses the local quads, and the copy takes the world vertices of the same
  // index. Without a view the batch's own vertices are passed on whole.
  if (view) {
    culled_.clear();
    for (std::size_t q = 0; q < batch.quads.size(); ++q)
      if (batch.quads[q].overlaps(*view))
        culled_.insert(culled_.end(), batch.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4),
                        batch.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4 + 4));
    vertices = culled_;
  }
  return add_items(ctx, material, batch.texture, vertices);
}

Status TiledLayer::add_items(RenderContext2D& ctx, render::MaterialInstance& material, render::TextureHandle texture,
                             std::span<const render::Vertex2D> vertices) {
  render::DrawItem2D item;
  item.material = &material;
  item.texture = texture;
  item.layer = node().layer();
  const std::vector<std::uint16_t>& indices = quad_indices();
  constexpr std::size_t kVerticesPerItem = kMaxQuadsPerItem * 4;
  for (std::size_t first = 0; first < vertices.size(); first += kVerticesPerItem) {
    // Vertices come in fours and so does the limit, so a split falls between quads; n / 4 * 6 then
    // takes the matching indices from the start of the shared list. Without vertices no item is
    // added.
    const std::size_t n = std::min(kVerticesPerItem, vertices.size() - first);
    const std::span<const std::uint16_t> item_indices(indices.data(), n / 4 * 6);
    if (Status s = ctx.items.add(item, vertices.subspan(first, n), item_indices); !s) return s;
  }
  return {};
}

Status TiledLayer::submit_pieces(RenderContext2D& ctx, render::MaterialInstance& material, const Batch& batch,
                                 const std::optional<Rect>& view) {
  const MaterialPieces& pieces = drawn_pieces(ctx);
  piece_vertices_.resize(pieces.rects.size());
  for (auto& piece : piece_vertices_) piece.clear();
  const glm::mat4& world = node().world_matrix();
  for (const TileQuad& q : batch.quads) {
    if (view && !q.overlaps(*view)) continue;
    // Cut tiles are transformed anew on each call, not cached like whole ones. They take
    // built_color_, so rebuild_vertices must have brought it up to date, as collect sees to.
    for_each_piece(pieces, q.x0, q.y0, q.x1, q.y1, [&](std::uint32_t k, float x0, float y0, float x1, float y1) {
      TileQuad part;
      if (clip_tile(q, x0, y0, x1, y1, part)) append_tile(part, world, built_color_, piece_vertices_[k]);
    });
  }
  // The pieces of one material one after another, materials in the order of their first piece,
  // so that the draw list merges them into one draw call. Pieces do not overlap: the order
  // changes no pixel.
  piece_materials_.clear();
  piece_order_.clear();
  for (std::size_t piece = 0; piece < piece_vertices_.size(); ++piece) {
    if (piece_vertices_[piece].empty()) continue;
    const auto& own = pieces.material_of(pieces.rects[piece]);
    render::MaterialInstance* m = own ? own.get() : &material;
    auto known = std::find(piece_materials_.begin(), piece_materials_.end(), m);
    if (known == piece_materials_.end()) known = piece_materials_.insert(piece_materials_.end(), m);
    piece_order_.push_back({static_cast<std::size_t>(known - piece_materials_.begin()), piece});
  }
  // Stable, so the pieces of one material keep their ascending order: pieces 0 to 3 with materials
  // A, B, A, B have ranks 0, 1, 0, 1 and go out as 0, 2, 1, 3.
  std::stable_sort(piece_order_.begin(), piece_order_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [rank, piece] : piece_order_)
    if (Status s = add_items(ctx, *piece_materials_[rank], batch.texture, piece_vertices_[piece]); !s) return s;
  return {};
}

// Takes no account of visibility or culling. It rebuilds stale geometry on the same test as
// collect, so it can be called before the first draw.
std::optional<Rect> TiledLayer::tile_extent() {
  const UITransform* t = transform();
  if (!layer_ || !t) return std::nullopt;
  const Rect rect = t->local_rect();
  if (geometry_dirty_ || rect != built_rect_) rebuild_geometry(rect);
  std::optional<Rect> out;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Batch& b : batches_)
    for (const TileQuad& q : b.quads) {
      // The first quad seeds the bounds, because starting from zero would pull the local origin
      // into them.
      if (!out) {
        x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1;
        out = Rect{};
      }
      x0 = std::min(x0, q.x0), y0 = std::min(y0, q.y0), x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
    }
  if (out) out = Rect{x0, y0, x1 - x0, y1 - y0};
  return out;
}

Status TiledLayer::collect(RenderContext2D& ctx) {
  const UITransform* t = transform();
  if (!layer_ || !visible_ || !t) return {};
  const Rect rect = t->local_rect();
  // Geometry comes before the vertices because rebuilding it marks them dirty for the test below.
  if (geometry_dirty_ || rect != built_rect_) rebuild_geometry(rect);
  const glm::mat4& world = node().world_matrix();
  const render::Rgba8 color = layer_color();
  if (vertices_dirty_ || color != built_color_ || !same_matrix(world, built_world_)) rebuild_vertices(world, color);

  // Further on, an empty view means that every tile is drawn, so with culling on, a layer without
  // a view has to return here.
  std::optional<Rect> view;
  if (culling_) {
    view = visible_rect(ctx);
    if (!view) return {};  // no camera draws this layer
  }
  render::MaterialInstance& material = effective_material(ctx.default_material);
  const MaterialPieces& pieces = material_pieces();
  const bool in_pieces = pieces.arranged();
  for (const Batch& batch : batches_) {
    // Looked up against the material in effect now, so when that is not the base the tileset
    // materials were given for, the batch falls back to the layer's material.
    const std::shared_ptr<render::MaterialInstance> own = tileset_material(&material, batch.tileset);
    // A tileset with a material of its own draws whole; the pieces' materials are the layer's.
    Status s = in_pieces && !own ? submit_pieces(ctx, material, batch, view)
                                 : submit_batch(ctx, own ? *own : material, batch, view);
    if (!s) return error(s.code(), "cc.TiledLayer", s.message());
  }
  return {};
}

void TiledLayer::register_class(ClassRegistry& classes) {
  auto builder = classes.define<TiledLayer>("cc.TiledLayer");
  register_base_fields(builder);
}

}  // namespace orvanta::engine
