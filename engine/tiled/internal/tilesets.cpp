/*
 * Reads one <tileset> into a Tileset, whether its content sits in the map or in a .tsx fetched
 * through the resolver. read_tileset settles firstgid and, for an external one, the path, the text
 * and the root element; both routes then meet in read_tileset_content, which is given the document
 * that holds the content so that errors name the right file and line. That function reads the
 * sizes, the image and the tiles before it sorts the tiles and derives missing counts, because
 * those steps use the values read earlier. Collision shapes go through read_objects.
 */
#include "engine/tiled/internal/tilesets.h"

#include <algorithm>
#include <climits>
#include <string>
#include <tuple>

#include "engine/tiled/internal/objects.h"

namespace orvanta::tiled::internal {

namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The folder part of a "/"-separated path: "a/b.tsx" -> "a", "b.tsx" -> "".
std::string folder_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string joined(std::string_view folder, std::string_view path) {
  // An empty folder adds no "/", which would turn a relative path into an absolute one.
  return folder.empty() ? std::string(path) : std::string(folder) + "/" + std::string(path);
}

}  // namespace

Result<Image> read_image(const XmlFile& file, pugi::xml_node image, std::string_view place) {
  if (image.attribute("format") || image.child("data")) {
    return file.error(ErrorCode::Unsupported, image, place, "embedded images are not supported");
  }
  Image out;
  out.source = image.attribute("source").value();
  // A missing size becomes 0, which the derivation of columns and rows takes as unknown.
  auto width = file.int_attr(image, "width", place, 0, 0);
  if (!width) return width.error();
  auto height = file.int_attr(image, "height", place, 0, 0);
  if (!height) return height.error();
  auto trans = file.color_attr(image, "trans", place);
  if (!trans) return trans.error();
  out.width = *width;
  out.height = *height;
  out.transparent = *trans;
  return out;
}

namespace {

Result<TilesetTile> read_tile(const XmlFile& file, pugi::xml_node t, std::string_view tileset_place) {
  TilesetTile out;
  // Checked apart from uint_attr, whose fallback of 0 would make a tile without an id pass for
  // tile 0.
  if (!t.attribute("id")) return file.error(ErrorCode::ParseError, t, tileset_place, "<tile> needs the attribute id");
  auto id = file.uint_attr(t, "id", tileset_place, 0);
  if (!id) return id.error();
  out.id = *id;
  const std::string place = std::string(tileset_place) + " tile " + std::to_string(out.id);
  out.type = t.attribute(t.attribute("type") ? "type" : "class").value();
  auto properties = file.properties(t, place);
  if (!properties) return properties.error();
  out.properties = std::move(*properties);
  if (pugi::xml_node image = t.child("image")) {
    auto read = read_image(file, image, place);
    if (!read) return read.error();
    out.image = std::move(*read);
  }
  // One of the four attributes is enough to give the tile a part of its image; the others take
  // their fallbacks. With a 64 × 32 image and just width="16", the rectangle is x 0, y 0, 16 × 32.
  // The image must be read before this step because it supplies the fallback size.
  if (t.attribute("x") || t.attribute("y") || t.attribute("width") || t.attribute("height")) {
    const int image_w = out.image ? out.image->width : 0, image_h = out.image ? out.image->height : 0;
    TileRect rect;
    for (auto [attr, field, fallback] : {std::tuple{"x", &rect.x, 0}, std::tuple{"y", &rect.y, 0},
                                         std::tuple{"width", &rect.width, image_w},
                                         std::tuple{"height", &rect.height, image_h}}) {
      auto v = file.int_attr(t, attr, place, fallback, 0);
      if (!v) return v.error();
      *field = *v;
    }
    out.image_rect = rect;
  }
  // Without an <animation> child pugixml returns a null node, whose children are an empty range,
  // so the animation stays empty.
  for (pugi::xml_node frame : t.child("animation").children("frame")) {
    auto tile_id = file.uint_attr(frame, "tileid", place, 0);
    if (!tile_id) return tile_id.error();
    auto duration = file.int_attr(frame, "duration", place, 0, 0);
    if (!duration) return duration.error();
    out.animation.push_back({*tile_id, *duration});
  }
  if (pugi::xml_node shapes = t.child("objectgroup")) {
    // The tile's place is handed on, so a message reads like "tileset 'a' tile 3 object 5: ...".
    auto objects = read_objects(file, shapes, place);
    if (!objects) return objects.error();
    out.collision = std::move(*objects);
  }
  return out;
}

// The content of a <tileset>, embedded or the root of a .tsx: everything but firstgid and source.
Status read_tileset_content(const XmlFile& file, pugi::xml_node ts, Tileset& out) {
  out.name = ts.attribute("name").value();
  out.type = ts.attribute("class").value();
  const std::string place = "tileset " + quoted(out.name);
  struct IntField {
    const char* attr;
    int* field;
  };
  // The minimum is 0, so a tile size of 0 gets through here; the step checks further down keep it
  // from becoming a divisor.
  for (auto [attr, field] : {IntField{"tilewidth", &out.tile_width}, IntField{"tileheight", &out.tile_height}}) {
    auto v = file.required_int(ts, attr, place, 0);
    if (!v) return v.error();
    *field = *v;
  }
  for (auto [attr, field] : {IntField{"spacing", &out.spacing}, IntField{"margin", &out.margin}}) {
    auto v = file.int_attr(ts, attr, place, 0, 0);
    if (!v) return v.error();
    *field = *v;
  }
  // A written value below 0 is refused, so -1 can come from the fallback alone and marks an absent
  // attribute, distinct from a written 0.
  auto columns = file.int_attr(ts, "columns", place, -1, 0);
  if (!columns) return columns.error();
  auto tile_count = file.int_attr(ts, "tilecount", place, -1, 0);
  if (!tile_count) return tile_count.error();
  if (pugi::xml_node offset = ts.child("tileoffset")) {
    // INT_MIN as the minimum lets the offset be negative.
    auto x = file.int_attr(offset, "x", place, 0, INT_MIN);
    if (!x) return x.error();
    auto y = file.int_attr(offset, "y", place, 0, INT_MIN);
    if (!y) return y.error();
    out.tile_offset = {*x, *y};
  }
  if (pugi::xml_node image = ts.child("image")) {
    auto read = read_image(file, image, place);
    if (!read) return read.error();
    out.image = std::move(*read);
  }
  auto properties = file.properties(ts, place);
  if (!properties) return properties.error();
  out.properties = std::move(*properties);

  for (pugi::xml_node t : ts.children("tile")) {
    auto tile = read_tile(file, t, place);
    if (!tile) return tile.error();
    out.tiles.push_back(std::move(*tile));
  }
  // Since 1.7 tiles need not be in id order; lookups want them sorted.
  std::stable_sort(out.tiles.begin(), out.tiles.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  // After the sort equal ids are neighbours, so comparing each tile with the one before it finds
  // every duplicate.
  for (std::size_t i = 1; i < out.tiles.size(); ++i) {
    if (out.tiles[i].id == out.tiles[i - 1].id) {
      return file.error(ErrorCode::ParseError, ts, place, "tile " + std::to_string(out.tiles[i].id) + " appears twice");
    }
  }

  // Files before 0.15 carry no columns, before 0.13 no tilecount: derive them from the image as
  // the editor lays tiles out (margin around, spacing between, whole tiles only).
  out.columns = std::max(*columns, 0);
  // The step is the distance from one tile's edge to the same edge of the next.
  const int step_x = out.tile_width + out.spacing, step_y = out.tile_height + out.spacing;
  // The last tile has no spacing after it, so one spacing is added before dividing. For width 70,
  // margin 1, spacing 2 and tile width 16: (70 - 2 + 2) / 18 = 3 columns; a fourth would need 72
  // pixels.
  if (*columns < 0 && out.image && out.image->width > 0 && step_x > 0) {
    out.columns = std::max(0, (out.image->width - 2 * out.margin + out.spacing) / step_x);
  }
  // A written count wins, even 0. Otherwise rows are derived like columns and need a column count
  // above 0: height 36 with the same margin, spacing and a tile height of 16 gives (36 - 2 + 2) /
  // 18 = 2 rows, and 3 columns make 6 tiles.
  if (*tile_count >= 0) {
    out.tile_count = static_cast<std::uint32_t>(*tile_count);
  } else if (out.image && out.image->height > 0 && step_y > 0 && out.columns > 0) {
    const int rows = std::max(0, (out.image->height - 2 * out.margin + out.spacing) / step_y);
    out.tile_count = static_cast<std::uint32_t>(out.columns) * static_cast<std::uint32_t>(rows);
  }
  return ok_status();
}

}  // namespace

Result<Tileset> read_tileset(const XmlFile& map, pugi::xml_node element, const TilesetResolver& resolve) {
  Tileset out;
  // An external element is named by its source, because its name stands in the .tsx, which has not
  // been read yet.
  const std::string element_place = element.attribute("source")
                                        ? "tileset " + quoted(element.attribute("source").value())
                                        : "tileset " + quoted(element.attribute("name").value());
  if (!element.attribute("firstgid")) {
    return map.error(ErrorCode::ParseError, element, element_place, "<tileset> needs the attribute firstgid");
  }
  auto first_gid = map.uint_attr(element, "firstgid", element_place, 0);
  if (!first_gid) return first_gid.error();
  // In TMX cell data gid 0 means no tile and the top four bits hold flip and rotation flags, which
  // leaves 28 bits for the id.
  if (*first_gid == 0 || *first_gid > 0x0FFFFFFF) {
    return map.error(ErrorCode::ParseError, element, element_place,
                     "firstgid " + std::to_string(*first_gid) + " is not a tile id (1 to 268435455)");
  }
  out.first_gid = *first_gid;

  if (!element.attribute("source")) {
    Status read = read_tileset_content(map, element, out);
    if (!read) return read.error();
    return out;
  }

  out.source = element.attribute("source").value();
  // The resolver is handed the normalised path, while out.source keeps the text as the map wrote
  // it.
  auto path = normalise_tileset_source(out.source);
  if (!path) return map.error(path.code(), element, "", path.message());
  // Embedded tilesets have returned by now, so a map with no external ones can be read without a
  // resolver.
  if (!resolve) {
    return map.error(ErrorCode::Unsupported, element, element_place, "external tilesets need a resolver");
  }
  auto text = resolve(*path);
  // The resolver's error code is kept; its message gains the map's name, line and tileset.
  if (!text) return map.error(text.code(), element, element_place, text.message());
  // The .tsx's own paths (its image) are relative to the .tsx, which may sit in another folder.
  out.base_dir = folder_of(*path);
  // The name is for messages: map "maps/a.tmx" with path "sets/b.tsx" gives "maps/sets/b.tsx". The
  // XmlFile keeps a view of the text, so `text` has to live until the content is read.
  auto tsx = XmlFile::parse(*text, joined(folder_of(map.name()), *path));
  if (!tsx) return tsx.error();
  const pugi::xml_node root = tsx->root();
  if (std::string_view(root.name()) != "tileset") {
    return tsx->error(ErrorCode::ParseError, root, "",
                      "the root element is <" + std::string(root.name()) + ">, not <tileset>");
  }
  // The content reader leaves first_gid, source and base_dir as set above; a firstgid in the .tsx
  // root is not looked at.
  Status read = read_tileset_content(*tsx, root, out);
  if (!read) return read.error();
  return out;
}

}  // namespace orvanta::tiled::internal
