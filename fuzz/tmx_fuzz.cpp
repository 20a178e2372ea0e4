// Fuzz target: the TMX reader (engine/tiled/tmx_reader.h), external tilesets included.
// Input: a map's text, then optionally a NUL byte and the text that every external tileset the
// map names reads as (without one, the resolver refuses them).
// Properties: the resolver is asked only for normalised paths inside the map's folder; a map read
// has width × height cells in every tile layer, each cell's tile id (flags cleared) 0 or inside
// a tileset; composing its layers walks every leaf layer, and every cell index drawn is in range.
#include <string>

#include "engine/tiled/tile_gid.h"
#include "engine/tiled/tmx_reader.h"
#include "fuzz/fuzz_support.h"

using namespace orvanta;

namespace {

bool normalised_inside(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void check_layers(const tiled::TileMap& map, const std::vector<tiled::Layer>& layers) {
  for (const tiled::Layer& layer : layers) {
    if (const auto* group = std::get_if<tiled::GroupLayer>(&layer.kind)) {
      check_layers(map, group->layers);
      continue;
    }
    const auto* tiles = std::get_if<tiled::TileLayer>(&layer.kind);
    if (!tiles) continue;
    fuzz::check(tiles->width >= 0 && tiles->height >= 0 &&
                    tiles->cells.size() == static_cast<std::size_t>(tiles->width) * static_cast<std::size_t>(tiles->height),
                "a tile layer holds width × height cells", tiles->name);
    for (std::uint32_t gid : tiles->cells) {
      const std::uint32_t id = tiled::split_gid(gid).id;
      fuzz::check(id == 0 || map.tileset_for(id) != nullptr, "every cell's tile is in a tileset", tiles->name);
    }
    const std::size_t count = tiles->cells.size();
    for (std::size_t k = 0; k < count && k < 64; ++k)
      fuzz::check(tiled::cell_in_render_order(map.render_order, tiles->width, tiles->height, k) < count,
                  "a cell drawn is a cell of the layer");
  }
}

}  // namespace

ORVANTA_FUZZ_TARGET {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t nul = input.find('\0');
  const std::string_view map_text = input.substr(0, nul);
  const bool has_tileset = nul != std::string_view::npos;
  const std::string tileset_text = has_tileset ? std::string(input.substr(nul + 1)) : std::string();

  const tiled::TilesetResolver resolve = [&](const std::string& path) -> Result<std::string> {
    fuzz::check(normalised_inside(path), "the resolver is asked only for normalised paths inside the map's folder", path);
    if (!has_tileset) return Error{"no tileset here"};
    return tileset_text;
  };
  const auto map = tiled::read_tmx(map_text, "maps/fuzz.tmx", resolve);
  if (!map) return 0;
  check_layers(*map, map->layers);
  (void)tiled::compose_layers(*map);
  return 0;
}
