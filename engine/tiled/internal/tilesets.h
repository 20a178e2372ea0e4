// A map's <tileset> elements: embedded ones read in place, external ones (source="x.tsx")
// through the caller's resolver, with the path rules of tmx_reader.h. Fills what the file leaves
// out and the format lets one derive (columns and tile count from the image's size). Internal to
// the TMX reader.
#pragma once

#include <string_view>

#include <pugixml.hpp>

#include "common/result.h"
#include "engine/tiled/internal/xml_file.h"
#include "engine/tiled/tile_map.h"
#include "engine/tiled/tmx_reader.h"

namespace orvanta::tiled::internal {

// An <image> element (tileset, tileset tile, image layer); embedded image data is refused.
Result<Image> read_image(const XmlFile& file, pugi::xml_node image, std::string_view place);

// One <tileset> element of `map`.
Result<Tileset> read_tileset(const XmlFile& map, pugi::xml_node element, const TilesetResolver& resolve);

}  // namespace orvanta::tiled::internal
