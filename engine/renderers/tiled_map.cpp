/*
 * Turns a TMX map asset into components on child nodes, one for each tile layer or object group,
 * and rebuilds them when the asset changes. Loading the component triggers the first build; until
 * then the setters only store their values. A build detaches the old layers, sizes the map's node,
 * then hands each child's component the shared asset with its layer description. The map holds
 * weak references to the components it filled, so its accessors pass over those that are gone.
 */
#include "engine/renderers/tiled_map.h"

#include <map>
#include <string>
#include <variant>

#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/renderers/tiled_layer.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

UITransform& transform_of(Node& node) {
  if (auto* t = node.get_component<UITransform>()) return *t;
  return node.add_component<UITransform>();
}

// The `occurrence`-th child called `name`, or nullptr.
Node* nth_child(Node& parent, const std::string& name, std::size_t occurrence) {
  // The count drops only on a name match, since && stops at a different name. With children a, b,
  // a and occurrence 1, the first a lowers it to 0 and the third child is returned.
  for (Node* child : parent.children())
    if (child->name() == name && occurrence-- == 0) return child;
  return nullptr;
}

template <typename T>
T& component_of(Node& node) {
  if (auto* c = node.get_component<T>()) return *c;
  return node.add_component<T>();
}

}  // namespace

void TiledObjectGroup::set_group(std::shared_ptr<const loader::TiledMapAsset> map, const tiled::ComposedLayer& group) {
  // The pointer leads into the map's own data, so the asset is held beside it to keep that data
  // alive. An empty description, which build() passes to detach a group, or a layer of another
  // kind leaves both null.
  group_ = group.layer ? std::get_if<tiled::ObjectGroup>(&group.layer->kind) : nullptr;
  map_ = group_ ? std::move(map) : nullptr;
}

const tiled::MapObject* TiledObjectGroup::find_object(std::string_view name) const {
  if (!group_) return nullptr;
  for (const tiled::MapObject& o : group_->objects)
    if (o.name == name) return &o;
  return nullptr;
}

void TiledObjectGroup::register_class(ClassRegistry& classes) { classes.define<TiledObjectGroup>("cc.TiledObjectGroup"); }

void TiledMap::set_tmx_file(AssetRef map) {
  tmx_file_ = std::move(map);
  if (ready_) build();
}

void TiledMap::set_enable_culling(bool on) {
  enable_culling_ = on;
  // Before the first build there are no layers to tell; build() passes the stored flag on to the
  // ones it fills.
  for (TiledLayer* layer : layers()) layer->set_culling(on);
}

std::shared_ptr<const loader::TiledMapAsset> TiledMap::map_asset() const {
  return std::dynamic_pointer_cast<const loader::TiledMapAsset>(tmx_file_.asset);
}

std::vector<TiledLayer*> TiledMap::layers() const {
  std::vector<TiledLayer*> out;
  for (const auto& layer : layers_)
    if (layer) out.push_back(layer.get());
  return out;
}

std::vector<TiledObjectGroup*> TiledMap::object_groups() const {
  std::vector<TiledObjectGroup*> out;
  for (const auto& group : groups_)
    if (group) out.push_back(group.get());
  return out;
}

TiledLayer* TiledMap::find_layer(std::string_view name) const {
  for (TiledLayer* layer : layers())
    if (layer->node().name() == name) return layer;
  return nullptr;
}

void TiledMap::on_load() {
  ready_ = true;
  build();
}

void TiledMap::build() {
  // The old components are emptied before the early return below, so that a missing or damaged
  // map, or one with fewer layers, leaves none of them holding old content.
  for (TiledLayer* layer : layers()) layer->clear_layer();
  for (TiledObjectGroup* group : object_groups()) group->set_group(nullptr, {});
  layers_.clear();
  groups_.clear();
  const std::shared_ptr<const loader::TiledMapAsset> asset = map_asset();
  if (!asset || !asset->map()) return;
  const tiled::TileMap& map = *asset->map();

  UITransform& own = transform_of(node());
  const Size size{static_cast<float>(map.width * map.tile_width), static_cast<float>(map.height * map.tile_height)};
  own.set_content_size(size);
  std::map<std::string, std::size_t> seen;  // layers of each name so far
  for (const tiled::ComposedLayer& composed : tiled::compose_layers(map)) {
    const bool tiles = std::holds_alternative<tiled::TileLayer>(composed.layer->kind);
    if (!tiles && !std::holds_alternative<tiled::ObjectGroup>(composed.layer->kind)) continue;  // image layers
    const std::string& name = composed.layer->base().name;
    // The counter is read before it rises, and tile layers and object groups share it: layers a,
    // b, a get occurrences 0, 0, 1. Skipped image layers do not count.
    Node* child = nth_child(node(), name, seen[name]++);
    if (!child) child = &node().create_child(name);
    UITransform& t = transform_of(*child);
    t.set_content_size(size);
    t.set_anchor_point(own.anchor_point());
    if (tiles) {
      TiledLayer& layer = component_of<TiledLayer>(*child);
      layer.set_layer(asset, composed);
      layer.set_culling(enable_culling_);
      layers_.emplace_back(&layer);
    } else {
      TiledObjectGroup& group = component_of<TiledObjectGroup>(*child);
      group.set_group(asset, composed);
      groups_.emplace_back(&group);
    }
  }
}

void TiledMap::register_class(ClassRegistry& classes) {
  classes.define<TiledMap>("cc.TiledMap")
      .field("_tmxFile", &TiledMap::tmx_file_, AssetType{std::string(loader::kTiledMapAssetType)})
      .field("_enableCulling", &TiledMap::enable_culling_)
      .field("cleanupImageCache", &TiledMap::cleanup_image_cache_);
}

}  // namespace orvanta::engine
