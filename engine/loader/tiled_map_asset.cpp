/*
 * Parses a map's TMX text, checks its image bindings against the parsed map, and wraps either
 * outcome in an asset, so damage travels as data and not as a failed call. Parsing comes first and
 * the binding check second; the first failure ends the work with an asset that holds a name and a
 * reason but no map. Bindings and images meet through one key, the path built by tiled_image_path.
 */
#include "engine/loader/tiled_map_asset.h"

#include <utility>

#include "engine/tiled/tmx_reader.h"

namespace orvanta::loader {

TiledMapAsset::TiledMapAsset(std::string name, std::string text, std::shared_ptr<const tiled::TileMap> map,
                             std::vector<TiledMapImage> images)
    : name_(std::move(name)), text_(std::move(text)), map_(std::move(map)), images_(std::move(images)) {}

TiledMapAsset::TiledMapAsset(std::string name, std::string error) : name_(std::move(name)), error_(std::move(error)) {}

// Compares exact strings, so the caller passes the joined path. The returned pointer is borrowed:
// it lives no longer than the shared frame behind it.
const SpriteFrameAsset* TiledMapAsset::frame_for(std::string_view source) const {
  for (const TiledMapImage& image : images_)
    if (image.source == source) return image.frame.get();
  return nullptr;
}

// "tiles" and "rocks.png" give "tiles/rocks.png". An empty folder adds no slash, so "barriers.png"
// stays relative and does not become "/barriers.png".
std::string tiled_image_path(const std::string& base_dir, const std::string& source) {
  return base_dir.empty() ? source : base_dir + "/" + source;
}

namespace {

// Every image the map draws from has a frame of the size the map gives it (when it gives one).
Status check_images(const tiled::TileMap& map, std::string_view file, const std::vector<TiledMapImage>& bound) {
  const auto check = [&](const tiled::Tileset& tileset, const tiled::Image& image) -> Status {
    const std::string path = tiled_image_path(tileset.base_dir, image.source);
    const SpriteFrameAsset* frame = nullptr;
    for (const TiledMapImage& b : bound)
      if (b.source == path) frame = b.frame.get();
    const std::string where = std::string(file) + ": tileset '" + tileset.name + "': image '" + path + "'";
    if (!frame) return Error{where + " is bound to no sprite frame"};
    const auto rect = frame->rect();
    // A zero side means the map gives no size there, and each axis is tested by itself: 64 × 0
    // accepts a 64 × 32 frame, 64 × 16 does not.
    if ((image.width && image.width != rect.width) || (image.height && image.height != rect.height))
      return Error{where + " is " + std::to_string(image.width) + " × " + std::to_string(image.height) +
                   " in the map, its frame " + std::to_string(rect.width) + " × " + std::to_string(rect.height)};
    return {};
  };
  // A tileset may carry one shared image, images on single tiles, or both; the first bad one
  // decides the message.
  for (const tiled::Tileset& tileset : map.tilesets) {
    if (tileset.image)
      if (Status s = check(tileset, *tileset.image); !s) return s;
    for (const tiled::TilesetTile& tile : tileset.tiles)
      if (tile.image)
        if (Status s = check(tileset, *tile.image); !s) return s;
  }
  return {};
}

}  // namespace

std::shared_ptr<TiledMapAsset> read_tiled_map_asset(std::string name, std::string text, std::string_view file,
                                                    std::vector<TiledMapImage> bound) {
  // Tilesets in files of their own are not packed: the empty resolver refuses them.
  auto map = tiled::read_tmx(text, file, {});
  if (!map) return std::make_shared<TiledMapAsset>(std::move(name), map.message());
  if (Status s = check_images(*map, file, bound); !s) return std::make_shared<TiledMapAsset>(std::move(name), s.message());
  // The text is moved only here, once the parser has finished with it.
  return std::make_shared<TiledMapAsset>(std::move(name), std::move(text),
                                         std::make_shared<const tiled::TileMap>(std::move(*map)), std::move(bound));
}

}  // namespace orvanta::loader
