/*
 * Times the TMX reader on text the running scene already holds. The scene is searched once, when
 * the step is made, so the search is not part of the repeated work.
 */
#include "assets/Orvanta-samples/tile_map_bench.h"

#include <memory>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/renderers/tiled_map.h"
#include "engine/tiled/tmx_reader.h"

namespace orvanta::app {
namespace {

// Depth first, a node before its children; an asset without a parsed map is passed over.
std::shared_ptr<const loader::TiledMapAsset> first_map(const engine::Node& node) {
  if (const auto* map = node.get_component<engine::TiledMap>(); map && map->map_asset() && map->map_asset()->map())
    return map->map_asset();
  for (const engine::Node* child : node.children())
    if (auto found = first_map(*child)) return found;
  return nullptr;
}

}  // namespace

Result<boot::SceneBenchmark::Step> tmx_read(engine::Scene& scene, render::Device&) {
  auto asset = first_map(scene.root());
  if (!asset) return Error{"the running scene shows no tile map that was read"};
  // The captured pointer keeps the asset's text alive between runs.
  return boot::SceneBenchmark::Step([asset] {
    auto map = tiled::read_tmx(asset->text(), "map.tmx", {});
    return map ? Status{} : Status(map.error());
  });
}

}  // namespace orvanta::app
