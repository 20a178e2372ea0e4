// TiledLayer ("cc.TiledLayer"): draws one tile layer of a TMX map (loader::TiledMapAsset) over
// its node's content rect, as its TiledMap (tiled_map.h) hands it over.
//
// Drawing. The layer's tiles are placed as tile_layer_geometry.h says and drawn in one item per
// batch: one per tileset (and texture) the layer uses, not one per tile, split only where an
// item would pass 16-bit indices (16383 tiles). cc_spriteTexture is the tileset's texture; every
// item draws with the layer's material (renderer_2d.h), except a tileset that has been given a
// material of its own (set_tileset_materials). The vertex colour is the renderer's colour with
// the layer's opacity and tint multiplied in; an invisible layer draws nothing. Given material
// pieces (renderer_2d.h), the tiles are cut at the pieces' lines, texture coordinates in step
// (flipped tiles included), and drawn piece by piece with each piece's material; a tileset with a
// material of its own still draws whole.
// The geometry is built when the layer is given, when a cell changes (set_tile_gid) or when the
// content rect changes; its world-space vertices are remade only when the node's world matrix
// or the colour changes. Positions reach the GPU as world positions, as every 2D renderer's do,
// so any material draws them (a receiver's too) without USE_LOCAL.
//
// Culling (the map's _enableCulling): off, every tile is drawn wherever the cameras look; on,
// only the tiles whose rectangles meet the view of a camera that sees the node's layer — the
// frame's cameras as the SceneRenderer gives them (RenderContext2D::cameras).
//
// What it does not do: animate tiles (a tile with an <animation> shows itself), draw image
// layers or tile objects, or apply parallax factors. Stored fields: those of every renderer
// (_customMaterial, _color); the layer's content comes from the map, not from the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/renderers/renderer_2d.h"
#include "engine/renderers/tile_layer_geometry.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::loader {
class TiledMapAsset;
}

namespace orvanta::engine {

class TiledLayer : public Renderer2D {
 public:
  // Shows the tile layer `layer` (one of tiled::compose_layers(*map.map())) of `map`.
  void set_layer(std::shared_ptr<const loader::TiledMapAsset> map, const tiled::ComposedLayer& layer);
  // Shows nothing.
  void clear_layer();
  // The map layer shown, or nullptr.
  const tiled::TileLayer* layer() const { return layer_; }
  const std::shared_ptr<const loader::TiledMapAsset>& map_asset() const { return map_; }

  // A cell's raw gid, flips included (0 outside the layer or without one).
  std::uint32_t tile_gid(int column, int row) const;
  // Changes a cell; the gid's tile must be one of the map's tiles (or 0, empty).
  Status set_tile_gid(int column, int row, std::uint32_t gid);

  bool culling() const { return culling_; }
  void set_culling(bool on) { culling_ = on; }

  // The tilesets the layer draws from, as indices into the map's tilesets, in the map's order.
  const std::vector<std::size_t>& used_tilesets() const { return used_; }
  // Draws the tiles of some tilesets with materials of their own while the layer's material is
  // `base` (drawing with another, the layer uses its own for every tileset). Replaces what was set.
  using TilesetMaterial = std::pair<std::size_t, std::shared_ptr<render::MaterialInstance>>;
  void set_tileset_materials(const render::MaterialInstance* base, std::vector<TilesetMaterial> materials);
  // The material given to a tileset while the layer draws with `base`, or null.
  std::shared_ptr<render::MaterialInstance> tileset_material(const render::MaterialInstance* base,
                                                             std::size_t tileset) const;

  // The local rectangle the layer's tiles cover, built from the current cells and content rect
  // (tiles taller or wider than the map's grid reach past the rect); none without tiles.
  std::optional<Rect> tile_extent();

  Status collect(RenderContext2D& ctx) override;

  static void register_class(ClassRegistry& classes);

 private:
  struct Batch {
    std::size_t tileset = 0;
    render::TextureHandle texture;
    std::vector<TileQuad> quads;
    std::vector<render::Vertex2D> vertices;  // world space, four per quad
  };

  void refresh_used_tilesets();
  void rebuild_geometry(const Rect& rect);
  void rebuild_vertices(const glm::mat4& world, render::Rgba8 color);
  render::Rgba8 layer_color() const;
  Status submit_batch(RenderContext2D& ctx, render::MaterialInstance& material, const Batch& batch,
                      const std::optional<Rect>& view);
  // The batch's tiles cut at the edges of the material pieces, one item per piece that holds any,
  // with the piece's material (`material` for a piece without one), grouped by material.
  Status submit_pieces(RenderContext2D& ctx, render::MaterialInstance& material, const Batch& batch,
                       const std::optional<Rect>& view);
  Status add_items(RenderContext2D& ctx, render::MaterialInstance& material, render::TextureHandle texture,
                   std::span<const render::Vertex2D> vertices);

  std::shared_ptr<const loader::TiledMapAsset> map_;
  const tiled::TileLayer* layer_ = nullptr;
  std::vector<std::uint32_t> cells_;  // the layer's cells, changed by set_tile_gid
  bool visible_ = true;
  double opacity_ = 1;
  glm::vec2 offset_{0, 0};
  std::optional<tiled::Color> tint_;
  bool culling_ = true;
  std::vector<std::size_t> used_;

  std::uint64_t tileset_base_ = 0;  // id of the material they go with (ids are never reused)
  std::vector<TilesetMaterial> tileset_materials_;

  bool geometry_dirty_ = true;
  Rect built_rect_;
  std::vector<Batch> batches_;
  bool vertices_dirty_ = true;
  glm::mat4 built_world_{1.0f};
  render::Rgba8 built_color_;
  std::vector<render::Vertex2D> culled_;  // scratch: the vertices of the tiles in view
  std::vector<std::vector<render::Vertex2D>> piece_vertices_;  // scratch: per piece
  std::vector<render::MaterialInstance*> piece_materials_;     // scratch: distinct, first-seen order
  std::vector<std::pair<std::size_t, std::size_t>> piece_order_;  // scratch: (material rank, piece)
};

}  // namespace orvanta::engine
