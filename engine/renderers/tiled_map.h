// TiledMap ("cc.TiledMap") and TiledObjectGroup ("cc.TiledObjectGroup"): a TMX map
// (loader::TiledMapAsset) on a node, shown through one child node per map layer.
//
// When the map node loads (and whenever the map is changed), the map gives its node the map's
// pixel size and walks the map's tile layers and object groups in the map's order (groups
// flattened, with what they add: tiled::compose_layers): each goes to the child node of its name
// (the n-th layer of a name to the n-th child of that name) and its component, cc.TiledLayer or
// cc.TiledObjectGroup, added when the child lacks it; a layer without a child gets a new one,
// appended. Every layer node gets the map's size and anchor, so that layers and map cover the
// same rectangle. Children that match no layer are left as they are. A damaged map (the loader
// has said so) or none gives the layers nothing to draw.
//
// Stored fields of cc.TiledMap, in order:
//   _tmxFile            asset "cc.TiledMapAsset", none
//   _enableCulling      bool, true: its layers draw only the tiles their cameras see
//   cleanupImageCache   bool, true; kept, it changes nothing here
// cc.TiledObjectGroup stores nothing: its objects come from the map. It draws nothing; it keeps
// the group's objects for scripts, in map pixels as the map gives them.
// Image layers get no node and are not drawn.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::loader {
class TiledMapAsset;
}

namespace orvanta::engine {

class ClassRegistry;
class TiledLayer;

class TiledObjectGroup : public Component {
 public:
  // Keeps the object group `group` (one of tiled::compose_layers(*map.map())) of `map`.
  void set_group(std::shared_ptr<const loader::TiledMapAsset> map, const tiled::ComposedLayer& group);
  // The group, or nullptr.
  const tiled::ObjectGroup* group() const { return group_; }
  // The first object called `name`, or nullptr.
  const tiled::MapObject* find_object(std::string_view name) const;

  static void register_class(ClassRegistry& classes);

 private:
  std::shared_ptr<const loader::TiledMapAsset> map_;
  const tiled::ObjectGroup* group_ = nullptr;
};

class TiledMap : public Component {
 public:
  const AssetRef& tmx_file() const { return tmx_file_; }
  // Changes the map; once loaded, the layers are handed the new one at once.
  void set_tmx_file(AssetRef map);
  bool enable_culling() const { return enable_culling_; }
  void set_enable_culling(bool on);

  // The resolved map asset, or null.
  std::shared_ptr<const loader::TiledMapAsset> map_asset() const;
  // The layer components the map drives, in the map's order (those still there).
  std::vector<TiledLayer*> layers() const;
  std::vector<TiledObjectGroup*> object_groups() const;
  // The layer shown on the node called `name`, or nullptr.
  TiledLayer* find_layer(std::string_view name) const;

  static void register_class(ClassRegistry& classes);

 protected:
  void on_load() override;

 private:
  void build();

  AssetRef tmx_file_;
  bool enable_culling_ = true;
  bool cleanup_image_cache_ = true;
  bool ready_ = false;
  std::vector<WeakRef<TiledLayer>> layers_;
  std::vector<WeakRef<TiledObjectGroup>> groups_;
};

}  // namespace orvanta::engine
