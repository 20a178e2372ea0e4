// orvanta-probe tmx FILE.tmx
//
// Reads the map with the engine's TMX reader, external tilesets from beside the file, and prints
// the map as read, as one JSON document:
//   {"orientation", "renderorder", "width", "height", "tilewidth", "tileheight", "nextobjectid",
//    "tilesets": [{"name", "firstgid", "tilecount" (null when neither written nor derivable),
//                  "columns", "tilewidth", "tileheight", "spacing", "margin", "image" (null for
//                  an image collection), "imagewidth", "imageheight"}],
//    "layers": [{"type": "tile", "name", "width", "height", "visible", "opacity", "properties",
//                "gids": [every raw cell value, flip flags included, row by row from the top]}
//             | {"type": "objects", "name", "visible", "objects": [{"id", "name", "x", "y",
//                "width", "height", "rotation", "shape", "points" (polygons and polylines),
//                "gid" (tile objects)}]}
//             | {"type": "image", "name", "visible", "opacity", "image"}
//             | {"type": "group", "name", "visible", "opacity", "layers": [...]}]}
// Property values print as their type reads: strings, files and colours ("#AARRGGBB") as
// strings, ints, floats and object ids as numbers, bools as bools, classes as objects. A map that
// cannot be read, or uses what the reader does not support: the reader's message on standard
// error, exit status 2.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/tiled/tmx_reader.h"
#include "tools/probe/commands.h"

namespace orvanta::probe {

namespace {

using nlohmann::json;
namespace tiled = orvanta::tiled;

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{ErrorCode::IoError, "cannot read " + path.string()};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whole numbers print without a fraction, as the file writes them.
json number(double v) {
  if (std::floor(v) == v && std::abs(v) < 9.0e15) return static_cast<std::int64_t>(v);
  return v;
}

std::string color_text(const tiled::Color& c) {
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.a, c.r, c.g, c.b);
  return text;
}

json properties_json(const tiled::Properties& properties) {
  json out = json::object();
  for (const tiled::Property& p : properties) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, tiled::Color>) out[p.name] = color_text(v);
          else if constexpr (std::is_same_v<T, tiled::FileRef>) out[p.name] = v.path;
          else if constexpr (std::is_same_v<T, tiled::ObjectRef>) out[p.name] = v.id;
          else if constexpr (std::is_same_v<T, tiled::ClassValue>) out[p.name] = properties_json(v.members);
          else out[p.name] = v;
        },
        p.value);
  }
  return out;
}

const char* shape_name(tiled::ObjectShape shape) {
  switch (shape) {
    case tiled::ObjectShape::Rectangle: return "rectangle";
    case tiled::ObjectShape::Ellipse: return "ellipse";
    case tiled::ObjectShape::Point: return "point";
    case tiled::ObjectShape::Polygon: return "polygon";
    case tiled::ObjectShape::Polyline: return "polyline";
    case tiled::ObjectShape::Text: return "text";
    case tiled::ObjectShape::Capsule: return "capsule";
  }
  return "rectangle";
}

const char* render_order_name(tiled::RenderOrder order) {
  switch (order) {
    case tiled::RenderOrder::RightDown: return "right-down";
    case tiled::RenderOrder::RightUp: return "right-up";
    case tiled::RenderOrder::LeftDown: return "left-down";
    case tiled::RenderOrder::LeftUp: return "left-up";
  }
  return "right-down";
}

json object_json(const tiled::MapObject& o) {
  json out = {{"id", o.id}, {"name", o.name}, {"x", number(o.x)}, {"y", number(o.y)},
              {"width", number(o.width)}, {"height", number(o.height)}, {"rotation", number(o.rotation)},
              {"shape", shape_name(o.shape)}};
  if (o.shape == tiled::ObjectShape::Polygon || o.shape == tiled::ObjectShape::Polyline) {
    json points = json::array();
    for (const tiled::Point& p : o.points) points.push_back(json::array({number(p.x), number(p.y)}));
    out["points"] = std::move(points);
  }
  if (o.gid != 0) out["gid"] = o.gid;
  return out;
}

json layer_json(const tiled::Layer& layer) {
  const tiled::LayerBase& base = layer.base();
  json out = {{"name", base.name}, {"visible", base.visible}};
  if (const auto* tiles = std::get_if<tiled::TileLayer>(&layer.kind)) {
    out["type"] = "tile";
    out["width"] = tiles->width;
    out["height"] = tiles->height;
    out["opacity"] = number(base.opacity);
    out["properties"] = properties_json(base.properties);
    out["gids"] = tiles->cells;
  } else if (const auto* objects = std::get_if<tiled::ObjectGroup>(&layer.kind)) {
    out["type"] = "objects";
    json list = json::array();
    for (const tiled::MapObject& o : objects->objects) list.push_back(object_json(o));
    out["objects"] = std::move(list);
  } else if (const auto* image = std::get_if<tiled::ImageLayer>(&layer.kind)) {
    out["type"] = "image";
    out["opacity"] = number(base.opacity);
    out["image"] = image->image.source;
  } else if (const auto* group = std::get_if<tiled::GroupLayer>(&layer.kind)) {
    out["type"] = "group";
    out["opacity"] = number(base.opacity);
    json children = json::array();
    for (const tiled::Layer& child : group->layers) children.push_back(layer_json(child));
    out["layers"] = std::move(children);
  }
  return out;
}

json tileset_json(const tiled::Tileset& t) {
  return {{"name", t.name},
          {"firstgid", t.first_gid},
          {"tilecount", t.tile_count ? json(*t.tile_count) : json(nullptr)},
          {"columns", t.columns},
          {"tilewidth", t.tile_width},
          {"tileheight", t.tile_height},
          {"spacing", t.spacing},
          {"margin", t.margin},
          {"image", t.image ? json(t.image->source) : json(nullptr)},
          {"imagewidth", t.image ? t.image->width : 0},
          {"imageheight", t.image ? t.image->height : 0}};
}

json map_json(const tiled::TileMap& map) {
  json tilesets = json::array(), layers = json::array();
  for (const tiled::Tileset& t : map.tilesets) tilesets.push_back(tileset_json(t));
  for (const tiled::Layer& layer : map.layers) layers.push_back(layer_json(layer));
  return {{"orientation", "orthogonal"}, {"renderorder", render_order_name(map.render_order)},
          {"width", map.width}, {"height", map.height}, {"tilewidth", map.tile_width},
          {"tileheight", map.tile_height}, {"nextobjectid", map.next_object_id},
          {"tilesets", std::move(tilesets)}, {"layers", std::move(layers)}};
}

}  // namespace

int tmx_command(std::span<const std::string> args) {
  if (args.size() != 1) {
    std::cerr << "usage: orvanta-probe tmx FILE.tmx\n";
    return 2;
  }
  const std::filesystem::path file = args.front();
  auto text = read_whole_file(file);
  if (!text) {
    std::cerr << "orvanta-probe: " << text.message() << "\n";
    return 2;
  }
  // The reader has already refused sources that leave the map's folder.
  const std::filesystem::path folder = file.parent_path();
  const tiled::TilesetResolver beside_the_file = [&](const std::string& path) { return read_whole_file(folder / path); };
  auto map = tiled::read_tmx(*text, file.string(), beside_the_file);
  if (!map) {
    std::cerr << "orvanta-probe: " << map.message() << "\n";
    return 2;
  }
  std::cout << map_json(*map).dump() << "\n";
  return 0;
}

}  // namespace orvanta::probe
