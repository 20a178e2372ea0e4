/*
 * Decides which of a tile layer's tilesets the receiver's normal map applies to, by comparing
 * texture sizes, and hands the layer one shared flat material for the rest. The choice is made
 * anew on each call, and the flat material is fetched back from the layer, so no state is held
 * here. Where no split is needed, the layer's list is cleared.
 */
#include "assets/Orvanta/tiled_layer_receiver.h"

#include <utility>
#include <vector>

#include "assets/Orvanta/light_receiver.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/renderers/tiled_layer.h"

namespace orvanta::lighting {
namespace {

// The size of the texture a tileset's image lies in; none for an image collection or an
// image without a frame.
std::optional<PixelSize> tileset_texture_size(const loader::TiledMapAsset& asset, std::size_t index) {
  // The map is dereferenced untested, so the caller has to check for it first, as
  // normal_map_tileset does.
  const tiled::Tileset& tileset = asset.map()->tilesets[index];
  if (!tileset.image) return std::nullopt;
  const loader::SpriteFrameAsset* frame = asset.frame_for(loader::tiled_image_path(tileset.base_dir, tileset.image->source));
  if (!frame) return std::nullopt;
  return PixelSize{frame->texture().image().width(), frame->texture().image().height()};
}

// The pixel size of the receiver's normal map (a texture, or a sprite frame's texture).
PixelSize normal_map_size(const LightReceiver& receiver) {
  const loader::ImageAsset* image = nullptr;
  if (const auto* texture = receiver.normal_map().as<loader::TextureAsset>()) image = &texture->image();
  if (const auto* frame = receiver.normal_map().as<loader::SpriteFrameAsset>()) image = &frame->texture().image();
  return image ? PixelSize{image->width(), image->height()} : PixelSize{};
}

}  // namespace

std::optional<std::size_t> normal_map_tileset(const engine::TiledLayer& layer, PixelSize normal_map) {
  const auto& used = layer.used_tilesets();
  if (used.empty() || !layer.map_asset() || !layer.map_asset()->map()) return std::nullopt;
  // An empty optional equals no PixelSize, so a tileset without a known texture size is passed
  // over. With textures of 16 x 8 and 8 x 8, an 8 x 8 normal map picks the second, and a 4 x 4 one
  // falls back to the first.
  for (const std::size_t index : used)
    if (tileset_texture_size(*layer.map_asset(), index) == normal_map) return index;
  return used.front();
}

Status shade_other_tilesets_flat(engine::TiledLayer& layer, const LightReceiver& receiver, bool normal_map_used,
                                 const std::shared_ptr<const render::Effect>& effect, const FlatWriter& write_flat) {
  const auto& used = layer.used_tilesets();
  const render::MaterialInstance* lit = receiver.instance().get();
  if (!normal_map_used || used.size() < 2 || !lit) {
    layer.set_tileset_materials(nullptr, {});
    return {};
  }
  const std::optional<std::size_t> owner = normal_map_tileset(layer, normal_map_size(receiver));
  if (!owner) {
    layer.set_tileset_materials(nullptr, {});
    return {};
  }
  // One flat instance serves every other tileset; it is kept from frame to frame.
  std::shared_ptr<render::MaterialInstance> flat;
  for (const std::size_t index : used)
    if (index != *owner) {
      flat = layer.tileset_material(lit, index);
      break;
    }
  // An instance made for another effect cannot be reused, so a changed effect gets a new one.
  if (!flat || &flat->effect() != effect.get()) flat = std::make_shared<render::MaterialInstance>(effect);
  // Reused or new, the instance is rewritten on each call that gets here. A failure returns before
  // the layer's list is replaced.
  if (Status s = write_flat(*flat); !s) return s;
  std::vector<engine::TiledLayer::TilesetMaterial> materials;
  for (const std::size_t index : used)
    if (index != *owner) materials.emplace_back(index, flat);
  layer.set_tileset_materials(lit, std::move(materials));
  return {};
}

}  // namespace orvanta::lighting
