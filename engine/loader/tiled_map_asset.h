// The tile-map asset ("cc.TiledMapAsset"): a TMX map, read once when its bundle finishes, with
// the sprite frames that its tileset images are drawn from.
//
// Pack entry and native file (the map keeps its name, so messages name it as the project does):
//   {"uuid": "<map>", "type": "cc.TiledMapAsset", "name": "map",
//    "data": {"images": [{"source": "barriers.png", "frame": {"__uuid__": "<image>@f9941"}}, ...]}}
//   native/<xx>/<map>/map.tmx
// Each image the map names (a tileset's image, an image-collection tile's image) is bound by its
// path as the map resolves it: relative to the map's folder, through the folder of an external
// tileset when it came from one ("tiles/rocks.png"). A frame may be a rectangle of a larger
// texture: the tileset's pixels are taken inside that rectangle.
//
// Damage: a map file that is missing, that the TMX reader refuses, or that names an image the
// pack binds to no frame (or one of another size than the map gives it) is not drawn. The asset
// then stands in without a map and says why in a notice that names the file:
//   "bundle main: native/3c/<map>/map.tmx:21: layer 'floor': zlib data is damaged or truncated;
//    the tile map is not drawn"
// A malformed pack entry (no images list, a frame that is not in the bundle) stays an error of
// the bundle, as every other pack fault is. External tilesets (.tsx) are not packed: a map that
// names one is refused by the reader, as damage.
// Needs the TMX reader (engine/tiled) and the loader's asset kinds; no GL.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/core/asset.h"
#include "engine/loader/assets.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::loader {

inline constexpr std::string_view kTiledMapAssetType = "cc.TiledMapAsset";

struct TiledMapImage {
  std::string source;  // as the map resolves it, relative to the map's folder
  std::shared_ptr<const SpriteFrameAsset> frame;
};

class TiledMapAsset final : public engine::Asset {
 public:
  // A map that was read, with the frame of every image it names.
  TiledMapAsset(std::string name, std::string text, std::shared_ptr<const tiled::TileMap> map,
                std::vector<TiledMapImage> images);
  // A damaged map: nothing to draw, and why (the notice's text).
  TiledMapAsset(std::string name, std::string error);

  std::string_view type() const override { return kTiledMapAssetType; }
  const std::string& name() const { return name_; }
  // The map, or null when it is damaged.
  const std::shared_ptr<const tiled::TileMap>& map() const { return map_; }
  const std::string& error() const { return error_; }
  // The TMX text as the bundle delivered it (empty when damaged).
  const std::string& text() const { return text_; }
  // The frame bound to an image path of the map ("barriers.png"), or nullptr.
  const SpriteFrameAsset* frame_for(std::string_view source) const;
  const std::vector<TiledMapImage>& images() const { return images_; }

 private:
  std::string name_;
  std::string text_;
  std::shared_ptr<const tiled::TileMap> map_;
  std::vector<TiledMapImage> images_;
  std::string error_;
};

// An image of the map as the bindings key it: its source joined to the folder it was read from.
std::string tiled_image_path(const std::string& base_dir, const std::string& source);

// Reads a map asset from its TMX text. `file` names the native file in messages
// ("native/3c/<uuid>/map.tmx"); `bound` are the pack's bindings. Damage gives a damaged asset
// whose error() is the reason (without the bundle's name).
std::shared_ptr<TiledMapAsset> read_tiled_map_asset(std::string name, std::string text, std::string_view file,
                                                    std::vector<TiledMapImage> bound);

}  // namespace orvanta::loader
