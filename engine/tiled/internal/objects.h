// The objects of an <objectgroup> (object layers, and a tileset tile's collision shapes): every
// attribute the model keeps and the shape child. Tile objects keep their raw gid; the map reader
// checks it against the tilesets. Object templates are refused as not supported. Internal to the
// TMX reader.
#pragma once

#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "common/result.h"
#include "engine/tiled/internal/xml_file.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::tiled::internal {

// The <object> children of `group`, in file order; `place` names the group in messages.
Result<std::vector<MapObject>> read_objects(const XmlFile& file, pugi::xml_node group, std::string_view place);

}  // namespace orvanta::tiled::internal
