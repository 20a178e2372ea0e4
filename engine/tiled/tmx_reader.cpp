#include "engine/tiled/tmx_reader.h"

#include <string>
#include <vector>

#include "engine/tiled/internal/layer_data.h"
#include "engine/tiled/internal/objects.h"
#include "engine/tiled/internal/tilesets.h"
#include "engine/tiled/internal/xml_file.h"
#include "engine/tiled/tile_gid.h"

// Points the TMX format leaves open, and what this reader does with them:
// - Paths: a tileset's `source` is relative to the map's folder, and the paths inside a .tsx to
//   the .tsx's own folder (Tileset::base_dir), as the editor writes them. A source may not leave
//   the map's folder (normalise_tileset_source); image and file paths are kept as written.
// - Tile rectangles and missing columns/tilecount follow from margin, spacing and the image size
//   (tilesets.cpp, Tileset::source_rect); a tileset whose count cannot be had takes every local
//   id, an image collection exactly its <tile> ids.
// - Cells stay row-major from the top-left whatever renderorder says; cell_in_render_order gives
//   the drawing sequence. Flips: diagonal first, then horizontal, then vertical (tile_gid.h).
// - Groups compose (compose_layers): offsets add; opacity, tint (per channel) and parallax
//   multiply; a layer shows only when every enclosing group does.
// - Other orientations are refused: their projection is not part of the format's reference.
// - Later additions: capsule objects read as ObjectShape::Capsule; list properties are refused;
//   blend `mode`, object `opacity` and `color`, and `comment` are skipped like any unknown
//   attribute.
// - Strictness: 0/1 attributes take only "0" and "1", bool properties only "true" and "false" (an
//   empty value is false, an empty colour transparent black); csv may end with a comma and base64
//   may carry whitespace anywhere; a fixed map's layers must be the map's size; tilesets must come
//   in increasing firstgid; tile objects' gids are checked like cells.

namespace orvanta::tiled {

namespace {

using internal::XmlFile;

// Groups nest; a file cannot make the reader recurse deeper than this.
constexpr int kMaxGroupDepth = 64;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A raw gid names no tile: its id is past (or below) every tileset, or in a gap of an image
// collection. Empty cells (id 0) always pass.
bool names_no_tile(const TileMap& map, std::uint32_t raw) {
  const std::uint32_t id = raw & ~kGidFlagMask;
  if (id == 0) return false;
  const Tileset* tileset = map.tileset_for(id);
  return tileset == nullptr || !tileset->has_tile(id - tileset->first_gid);
}

class MapReader {
 public:
  MapReader(const XmlFile& file, TileMap& map) : file_(file), map_(map) {}

  Status read_layers(pugi::xml_node parent, std::vector<Layer>& out, int depth) {
    for (pugi::xml_node n : parent.children()) {
      const std::string_view kind = n.name();
      Layer layer;
      Status read;
      if (kind == "layer") {
        read = read_tile_layer(n, layer.kind.emplace<TileLayer>());
      } else if (kind == "objectgroup") {
        read = read_object_group(n, layer.kind.emplace<ObjectGroup>());
      } else if (kind == "imagelayer") {
        read = read_image_layer(n, layer.kind.emplace<ImageLayer>());
      } else if (kind == "group") {
        if (depth >= kMaxGroupDepth) {
          return file_.error(ErrorCode::Unsupported, n, "", "groups nest deeper than 64 levels");
        }
        GroupLayer& group = layer.kind.emplace<GroupLayer>();
        read = read_base(n, "group", group);
        if (read) read = read_layers(n, group.layers, depth + 1);
      } else {
        continue;  // tilesets, properties, editor settings and what later versions add
      }
      if (!read) return read;
      out.push_back(std::move(layer));
    }
    return ok_status();
  }

 private:
  Status read_base(pugi::xml_node n, std::string_view kind, LayerBase& out) {
    out.name = n.attribute("name").value();
    out.type = n.attribute("class").value();
    place_ = std::string(kind) + " " + quoted(out.name);
    auto id = file_.int_attr(n, "id", place_, 0, 0);
    if (!id) return id.error();
    auto visible = file_.bool_attr(n, "visible", place_, true);
    if (!visible) return visible.error();
    out.id = *id;
    out.visible = *visible;
    for (auto [attr, field, fallback] :
         {std::tuple{"opacity", &out.opacity, 1.0}, std::tuple{"offsetx", &out.offset_x, 0.0},
          std::tuple{"offsety", &out.offset_y, 0.0}, std::tuple{"parallaxx", &out.parallax_x, 1.0},
          std::tuple{"parallaxy", &out.parallax_y, 1.0}}) {
      auto v = file_.double_attr(n, attr, place_, fallback);
      if (!v) return v.error();
      *field = *v;
    }
    auto tint = file_.color_attr(n, "tintcolor", place_);
    if (!tint) return tint.error();
    out.tint = *tint;
    auto properties = file_.properties(n, place_);
    if (!properties) return properties.error();
    out.properties = std::move(*properties);
    return ok_status();
  }

  Status read_tile_layer(pugi::xml_node n, TileLayer& out) {
    Status base = read_base(n, "layer", out);
    if (!base) return base;
    auto width = file_.int_attr(n, "width", place_, map_.width, 1);
    if (!width) return width.error();
    auto height = file_.int_attr(n, "height", place_, map_.height, 1);
    if (!height) return height.error();
    if (*width != map_.width || *height != map_.height) {
      return file_.error(ErrorCode::ParseError, n, place_,
                         "the layer is " + std::to_string(*width) + " × " + std::to_string(*height) +
                             " tiles; the map is " + std::to_string(map_.width) + " × " + std::to_string(map_.height));
    }
    out.width = *width;
    out.height = *height;
    const pugi::xml_node data = n.child("data");
    if (!data) return file_.error(ErrorCode::ParseError, n, place_, "the layer has no <data>");
    auto cells = internal::read_layer_cells(file_, data, place_, out.width, out.height);
    if (!cells) return cells.error();
    out.cells = std::move(*cells);
    for (std::size_t i = 0; i < out.cells.size(); ++i) {
      if (!names_no_tile(map_, out.cells[i])) continue;
      const std::size_t w = static_cast<std::size_t>(out.width);
      return file_.error(ErrorCode::ParseError, data, place_,
                         "cell " + std::to_string(i) + " (column " + std::to_string(i % w) + ", row " +
                             std::to_string(i / w) + "): tile id " + std::to_string(out.cells[i] & ~kGidFlagMask) +
                             " is in no tileset");
    }
    return ok_status();
  }

  Status read_object_group(pugi::xml_node n, ObjectGroup& out) {
    Status base = read_base(n, "object group", out);
    if (!base) return base;
    auto color = file_.color_attr(n, "color", place_);
    if (!color) return color.error();
    out.color = *color;
    const std::string_view order = n.attribute("draworder").value();
    if (order == "index") {
      out.draw_order = DrawOrder::Index;
    } else if (!order.empty() && order != "topdown") {
      return file_.error(ErrorCode::ParseError, n, place_, "unknown draworder " + quoted(order));
    }
    auto objects = internal::read_objects(file_, n, place_);
    if (!objects) return objects.error();
    out.objects = std::move(*objects);
    for (const MapObject& o : out.objects) {
      if (!names_no_tile(map_, o.gid)) continue;
      return file_.error(ErrorCode::ParseError, n, place_ + " object " + std::to_string(o.id),
                         "tile id " + std::to_string(o.gid & ~kGidFlagMask) + " is in no tileset");
    }
    return ok_status();
  }

  Status read_image_layer(pugi::xml_node n, ImageLayer& out) {
    Status base = read_base(n, "image layer", out);
    if (!base) return base;
    // Image layers before 0.15 placed themselves with x/y; offsetx/offsety replaced them.
    for (auto [old_attr, new_attr, field] : {std::tuple{"x", "offsetx", &out.offset_x}, std::tuple{"y", "offsety", &out.offset_y}}) {
      if (n.attribute(new_attr) || !n.attribute(old_attr)) continue;
      auto v = file_.double_attr(n, old_attr, place_, 0);
      if (!v) return v.error();
      *field = *v;
    }
    auto repeat_x = file_.bool_attr(n, "repeatx", place_, false);
    if (!repeat_x) return repeat_x.error();
    auto repeat_y = file_.bool_attr(n, "repeaty", place_, false);
    if (!repeat_y) return repeat_y.error();
    out.repeat_x = *repeat_x;
    out.repeat_y = *repeat_y;
    if (pugi::xml_node image = n.child("image")) {
      auto read = internal::read_image(file_, image, place_);
      if (!read) return read.error();
      out.image = std::move(*read);
    }
    return ok_status();
  }

  const XmlFile& file_;
  TileMap& map_;
  std::string place_;  // the layer being read, for messages
};

Status read_map_attributes(const XmlFile& file, pugi::xml_node root, TileMap& map) {
  const std::string_view orientation = root.attribute("orientation").value();
  if (!root.attribute("orientation")) {
    return file.error(ErrorCode::ParseError, root, "", "<map> needs the attribute orientation");
  }
  if (orientation != "orthogonal") {
    return file.error(ErrorCode::Unsupported, root, "",
                      "orientation " + quoted(orientation) + " is not supported (only orthogonal maps are)");
  }
  auto infinite = file.bool_attr(root, "infinite", "", false);
  if (!infinite) return infinite.error();
  if (*infinite) return file.error(ErrorCode::Unsupported, root, "", "infinite maps are not supported");

  const std::string_view order = root.attribute("renderorder").value();
  if (order == "right-up") {
    map.render_order = RenderOrder::RightUp;
  } else if (order == "left-down") {
    map.render_order = RenderOrder::LeftDown;
  } else if (order == "left-up") {
    map.render_order = RenderOrder::LeftUp;
  } else if (!order.empty() && order != "right-down") {
    return file.error(ErrorCode::ParseError, root, "", "unknown renderorder " + quoted(order));
  }

  map.version = root.attribute("version").value();
  struct IntField {
    const char* attr;
    int* field;
  };
  for (auto [attr, field] : {IntField{"width", &map.width}, IntField{"height", &map.height},
                             IntField{"tilewidth", &map.tile_width}, IntField{"tileheight", &map.tile_height}}) {
    auto v = file.required_int(root, attr, "", 1);
    if (!v) return v.error();
    *field = *v;
  }
  auto next_object_id = file.int_attr(root, "nextobjectid", "", 0, 0);
  if (!next_object_id) return next_object_id.error();
  map.next_object_id = *next_object_id;
  auto background = file.color_attr(root, "backgroundcolor", "");
  if (!background) return background.error();
  map.background = *background;
  auto properties = file.properties(root, "map");
  if (!properties) return properties.error();
  map.properties = std::move(*properties);
  return ok_status();
}

}  // namespace

Result<std::string> normalise_tileset_source(std::string_view source) {
  const std::string what = "tileset source " + quoted(source);
  if (source.empty()) return Error{ErrorCode::InvalidArgument, "a tileset source is empty"};
  // A leading separator, a drive letter or a URL scheme all name something outside the map's
  // folder whatever the folder is.
  const bool drive = source.size() >= 2 && source[1] == ':';
  if (source.front() == '/' || source.front() == '\\' || drive || source.find(":/") != std::string_view::npos) {
    return Error{ErrorCode::InvalidArgument, what + " is an absolute path"};
  }
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= source.size()) {
    // Backslashes separate too: the map may come from a Windows machine and go to one.
    const std::size_t end = std::min(source.find_first_of("/\\", at), source.size());
    const std::string_view part = source.substr(at, end - at);
    if (part == "..") {
      if (parts.empty()) return Error{ErrorCode::InvalidArgument, what + " leaves the map's folder"};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  if (parts.empty()) return Error{ErrorCode::InvalidArgument, what + " names no file"};
  std::string path;
  for (std::string_view part : parts) path.append(path.empty() ? "" : "/").append(part);
  return path;
}

Result<TileMap> read_tmx(std::string_view text, std::string_view file_name, const TilesetResolver& resolve) {
  auto file = XmlFile::parse(text, std::string(file_name));
  if (!file) return file.error();
  const pugi::xml_node root = file->root();
  if (std::string_view(root.name()) != "map") {
    return file->error(ErrorCode::ParseError, root, "", "the root element is <" + std::string(root.name()) + ">, not <map>");
  }

  TileMap map;
  Status attributes = read_map_attributes(*file, root, map);
  if (!attributes) return attributes.error();

  // Every tileset first, so that layers are checked against all of them whatever the order.
  for (pugi::xml_node element : root.children("tileset")) {
    auto tileset = internal::read_tileset(*file, element, resolve);
    if (!tileset) return tileset.error();
    if (!map.tilesets.empty() && tileset->first_gid <= map.tilesets.back().first_gid) {
      return file->error(ErrorCode::ParseError, element, "",
                         "tileset firstgid " + std::to_string(tileset->first_gid) +
                             " is not above the previous tileset's (" + std::to_string(map.tilesets.back().first_gid) + ")");
    }
    map.tilesets.push_back(std::move(*tileset));
  }

  MapReader reader(*file, map);
  Status layers = reader.read_layers(root, map.layers, 0);
  if (!layers) return layers.error();
  return map;
}

}  // namespace orvanta::tiled
