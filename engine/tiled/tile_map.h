// A tile map as the TMX reader (tmx_reader.h) hands it over: the map's grid, its tilesets, its
// layers in draw order (first = bottom) and the properties of each, in the units and with the
// values the file holds (pixels, y down, rotations in degrees clockwise).
//
// Holds data only: it draws nothing, loads no image and resolves no file. Paths (tileset images,
// image layers, "file" properties) are kept as written, relative to the file that holds them; a
// tileset read from an external file says which folder that is (Tileset::base_dir). Cells keep
// their raw 32-bit values, flip flags included; tile_gid.h splits them.
// Needs nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvanta::tiled {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

// --- properties -----------------------------------------------------------------------------

struct Property;
using Properties = std::vector<Property>;  // in file order

struct FileRef {
  std::string path;  // as written, relative to the file that holds the property
  bool operator==(const FileRef&) const = default;
};
struct ObjectRef {
  std::uint32_t id = 0;  // 0 = no object
  bool operator==(const ObjectRef&) const = default;
};
struct ClassValue {
  std::string type;    // the custom type's name (propertytype)
  Properties members;  // only the members the file sets
};

// string, int, float, bool, color, file, object, class.
using PropertyValue = std::variant<std::string, std::int64_t, double, bool, Color, FileRef, ObjectRef, ClassValue>;

struct Property {
  std::string name;
  PropertyValue value;
};

// The property called `name`, or nullptr.
const Property* find_property(const Properties& properties, std::string_view name);

// --- tilesets -------------------------------------------------------------------------------

struct Image {
  std::string source;         // as written, relative to the file that holds the <image>
  int width = 0, height = 0;  // pixels; 0 when the file does not say
  std::optional<Color> transparent;  // colour key (trans), alpha 255
};

struct TileRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TileRect&) const = default;
};

struct AnimationFrame {
  std::uint32_t tile_id = 0;  // local to the same tileset
  int duration_ms = 0;
};

struct MapObject;

// A <tile> element of a tileset: what the file says about one tile beyond its place in the image.
struct TilesetTile {
  std::uint32_t id = 0;  // local id
  std::string type;      // its class ("type", or "class" as 1.9 wrote it)
  Properties properties;
  std::optional<Image> image;           // image-collection tilesets: the tile's own image
  std::optional<TileRect> image_rect;   // sub-rectangle of that image (x, y, width, height)
  std::vector<AnimationFrame> animation;
  std::vector<MapObject> collision;     // shapes of its <objectgroup>, tile-local pixels
};

struct TileOffset {
  int x = 0, y = 0;
};

struct Tileset {
  std::uint32_t first_gid = 1;
  std::string source;    // the external .tsx as written in the map; "" when embedded
  std::string base_dir;  // folder of the file it was read from, relative to the map's ("" = the map's)
  std::string name, type;
  int tile_width = 0, tile_height = 0;
  int spacing = 0, margin = 0;
  // As written; when absent, derived from the image's size as the editor lays tiles out; unknown when the
  // file gives neither, and then every local id is taken as valid.
  std::optional<std::uint32_t> tile_count;
  int columns = 0;  // 0 for image collections and when neither written nor derivable
  TileOffset tile_offset;
  std::optional<Image> image;  // absent in an image collection
  Properties properties;
  std::vector<TilesetTile> tiles;  // sorted by id

  // The <tile> element for `local_id`, or nullptr.
  const TilesetTile* find_tile(std::uint32_t local_id) const;
  // Whether `local_id` names a tile of this set (image collections: one of its <tile>s).
  bool has_tile(std::uint32_t local_id) const;
  // The tile's rectangle in the tileset image: margin, spacing and columns applied.
  TileRect source_rect(std::uint32_t local_id) const;
};

// --- layers ---------------------------------------------------------------------------------

// What every kind of layer has.
struct LayerBase {
  int id = 0;
  std::string name, type;
  bool visible = true;
  double opacity = 1;
  double offset_x = 0, offset_y = 0;
  double parallax_x = 1, parallax_y = 1;
  std::optional<Color> tint;
  Properties properties;
};

struct TileLayer : LayerBase {
  int width = 0, height = 0;         // tiles
  std::vector<std::uint32_t> cells;  // width × height raw gids, row by row from the top-left

  std::uint32_t cell(int column, int row) const { return cells[static_cast<std::size_t>(row) * width + column]; }
};

enum class ObjectShape { Rectangle, Ellipse, Point, Polygon, Polyline, Text, Capsule };

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct MapObject {
  std::uint32_t id = 0;
  std::string name, type;
  double x = 0, y = 0, width = 0, height = 0;
  double rotation = 0;     // degrees clockwise around (x, y)
  std::uint32_t gid = 0;   // tile objects: the raw gid, flip flags included; 0 otherwise
  bool visible = true;
  ObjectShape shape = ObjectShape::Rectangle;
  std::vector<Point> points;  // polygon / polyline, relative to (x, y)
  std::string text;           // text objects: the string (its styling is not kept)
  Properties properties;
};

enum class DrawOrder { TopDown, Index };

struct ObjectGroup : LayerBase {
  std::optional<Color> color;
  DrawOrder draw_order = DrawOrder::TopDown;
  std::vector<MapObject> objects;  // in file order
};

struct ImageLayer : LayerBase {
  Image image;
  bool repeat_x = false, repeat_y = false;
};

struct Layer;

struct GroupLayer : LayerBase {
  std::vector<Layer> layers;  // draw order, first = bottom
};

struct Layer {
  std::variant<TileLayer, ObjectGroup, ImageLayer, GroupLayer> kind;

  const LayerBase& base() const;
};

// --- the map --------------------------------------------------------------------------------

enum class RenderOrder { RightDown, RightUp, LeftDown, LeftUp };

struct TileMap {
  std::string version;  // "1.0", "1.10" ... kept as a string
  RenderOrder render_order = RenderOrder::RightDown;  // orientation is always orthogonal
  int width = 0, height = 0;           // tiles
  int tile_width = 0, tile_height = 0;  // pixels
  int next_object_id = 0;               // 0 when the file does not say
  std::optional<Color> background;
  Properties properties;
  std::vector<Tileset> tilesets;  // increasing first_gid
  std::vector<Layer> layers;      // draw order, first = bottom

  // The tileset a tile id (flags cleared) falls in: the one with the largest first_gid ≤ id;
  // nullptr for 0 and for ids below every tileset. Says nothing about the id's range.
  const Tileset* tileset_for(std::uint32_t id) const;
};

// The cell index drawn `k`-th (0 ≤ k < width·height) in `order`: cells are stored row by row
// from the top-left whatever the order; the order only says which row and which end come first.
std::size_t cell_in_render_order(RenderOrder order, int width, int height, std::size_t k);

// A leaf layer with what its enclosing groups add: offsets summed, opacity multiplied, visible
// only when every group is, tint and parallax multiplied.
struct ComposedLayer {
  const Layer* layer = nullptr;  // a tile, object or image layer; never a group
  bool visible = true;
  double opacity = 1;
  double offset_x = 0, offset_y = 0;
  double parallax_x = 1, parallax_y = 1;
  std::optional<Color> tint;
};

// Every non-group layer in draw order, with its groups' effects composed.
std::vector<ComposedLayer> compose_layers(const TileMap& map);

}  // namespace orvanta::tiled
