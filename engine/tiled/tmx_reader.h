// The TMX reader: a Tiled map file (XML) and its external tilesets to a TileMap (tile_map.h).
//
// Reads fixed-size orthogonal maps as the Tiled editor writes them, map version "1.0" and later:
// every render order; embedded and external (.tsx) tilesets with firstgid, spacing, margin, tile
// offset, per-tile properties, animations and collision shapes; tile layers in XML, csv and base64
// (plain, zlib, gzip); object groups (rectangles, ellipses, points, polygons, polylines, text,
// capsules, tile objects); image layers and groups; properties of the types string, int, float,
// bool, color, file, object and class. Unknown elements and attributes are skipped.
//
// Refuses, with an Unsupported error naming the file and the feature: other orientations
// (isometric, staggered, hexagonal, oblique), infinite maps, zstd compression, embedded images,
// object templates and list properties. Damaged input (bad XML, bad base64, damaged or truncated
// zlib/gzip, a wrong cell count, a tile id that no tileset has, a malformed value) is a
// ParseError naming the file, the line when there is one, and the place:
//   "map.tmx:21: layer 'floor': zlib data is damaged or truncated"
// Every allocation is bounded by the input: a layer's cells are allocated only once its data is
// known to hold width × height of them, and inflation stops at the size the layer needs.
//
// External tilesets are read through a resolver the caller supplies (the engine reads them from
// the map's bundle, the probe from beside the file). A `source` is handed to it normalised and
// relative to the map's folder; absolute paths and paths that leave the map's folder are refused
// before the resolver is asked.
// Pure: no GL, no file system of its own. Needs pugixml and stb_image's zlib decoder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/tiled/tile_map.h"

namespace orvanta::tiled {

// The text of an external tileset, given its path relative to the map's folder ("desert.tsx",
// "tilesets/beach.tsx"); an Error (its message is passed on) when it cannot be had.
using TilesetResolver = std::function<Result<std::string>(const std::string& path)>;

// Reads a map. `file_name` names the map in messages (and, joined with a tileset's path, its
// external tilesets). An empty resolver refuses every external tileset.
Result<TileMap> read_tmx(std::string_view text, std::string_view file_name, const TilesetResolver& resolve);

// A tileset `source` as the resolver gets it: "." and empty components dropped, ".." applied, "/"
// between components; an error when it is empty, absolute, or leaves the map's folder.
Result<std::string> normalise_tileset_source(std::string_view source);

}  // namespace orvanta::tiled
