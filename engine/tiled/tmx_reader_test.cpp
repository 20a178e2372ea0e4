// The TMX reader on small maps of our own: every layer encoding with flip flags, several
// tilesets, an external tileset through the resolver and its path rules, layers, objects and
// properties as read; then damaged and unsupported maps with their messages, whole.
#include "engine/tiled/tmx_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "engine/tiled/testing/fixture_bytes.h"

namespace {

using namespace orvanta::tiled;
using orvanta::Error;
using orvanta::ErrorCode;
using orvanta::Result;
namespace fixture = orvanta::tiled::testing;

// Line 1 the map (3 × 2 cells of 8 px), lines 2 and 3 its tilesets: "a" (gids 1-4, 2 × 2 tiles)
// and "b" (gids 5-6). The body starts on line 4.
constexpr const char* kMapOpen =
    R"(<map version="1.10" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="8" tileheight="8" nextobjectid="4">)";
// Together the two tilesets cover gids 1 to 6 without a gap, so 7 is the first id in no tileset,
// which the failure cases use. The literal ends in a newline and fills exactly two lines of the
// map text. Adding a line here would shift the places that the expected messages name.
constexpr const char* kTilesets =
    R"(<tileset firstgid="1" name="a" tilewidth="8" tileheight="8" tilecount="4" columns="2"><image source="a.png" width="16" height="16"/></tileset>
<tileset firstgid="5" name="b" tilewidth="8" tileheight="8" tilecount="2" columns="2"><image source="b.png" width="16" height="8"/></tileset>
)";

// Builds a whole map text. `map_open` has to be a start tag left open, since the closing tag is
// added here. `tilesets` has to bring its own newlines: a caller that passes a single tileset and
// still wants its body on the fourth line ends it with two of them, as the "gid below the first
// tileset" case does.
std::string tmx(const std::string& body, const std::string& map_open = kMapOpen, const std::string& tilesets = kTilesets) {
  return map_open + "\n" + tilesets + body + "</map>\n";
}

// A layer "ground" on line 4 with its <data> on line 5.
std::string layer(const std::string& data_attributes, const std::string& data_text, const std::string& layer_attributes = "") {
  // Both attribute strings are pasted straight behind what precedes them, so a non-empty one must
  // start with a space, as in ` encoding="csv"`. The size is fixed at 3 × 2 to match kMapOpen, so
  // maps of another size write their layer by hand.
  return R"(<layer id="1" name="ground" width="3" height="2")" + layer_attributes + ">\n<data" + data_attributes + ">" +
         data_text + "</data>\n</layer>\n";
}

// Without a resolver an external tileset is refused, so maps read this way must embed their
// tilesets. The name "t.tmx" is the prefix of the messages the tests compare.
Result<TileMap> read(const std::string& text) { return read_tmx(text, "t.tmx", nullptr); }

// Looks at top-level layers only. A wrong index or a layer of another kind throws, from `at` or
// `std::get`, instead of reading the wrong memory. The reference points into `map`, so the map has
// to outlive it.
const TileLayer& tile_layer(const TileMap& map, std::size_t i) { return std::get<TileLayer>(map.layers.at(i).kind); }

// Every flag, both tilesets, an empty cell.
const std::vector<std::uint32_t> kCells = {1, 0x80000002u, 0x40000003u, 0x20000004u, 0, 0xE0000006u};

// Writes the same six cells in each form and expects identical numbers back, flip flags included.
// The flags sit in the top bits: 0x80000002 is tile 2 with the highest bit set, written 2147483650
// in the XML and csv forms, and 0xE0000006 is tile 6 with the top three bits set, written
// 3758096390.
TEST(TmxReader, ReadsTheSameCellsInEveryEncoding) {
  // The newlines between the elements are deliberate: white space among the <tile> elements must
  // not count as cells. The empty cell comes out here as gid="0", while the second row of the
  // table leaves the attribute out.
  std::string xml_tiles = "\n";
  for (std::uint32_t c : kCells) xml_tiles += "<tile gid=\"" + std::to_string(c) + "\"/>\n";
  // Four bytes a cell, so 24 bytes for the 3 × 2 layer; the base64 rows all start from these
  // bytes.
  const auto bytes = fixture::cell_bytes(kCells);
  // The first string only labels a failure. Beyond the encodings, the rows hold variations a
  // reader has to accept: line breaks and indentation around base64, an empty compression
  // attribute meaning none, and csv with spaces, CRLF and a comma after the last value.
  const std::vector<std::pair<std::string, std::string>> encodings = {
      {"xml", layer("", xml_tiles)},
      {"xml, empty cells without gid", layer("", R"(<tile gid="1"/><tile gid="2147483650"/><tile gid="1073741827"/><tile gid="536870916"/><tile/><tile gid="3758096390"/>)")},
      {"csv", layer(R"( encoding="csv")", "\n1,2147483650,1073741827,\n536870916,0,3758096390\n")},
      {"csv, trailing comma", layer(R"( encoding="csv")", "1, 2147483650, 1073741827,\r\n 536870916, 0, 3758096390,")},
      {"base64", layer(R"( encoding="base64")", "\n   " + fixture::base64(bytes) + "\n  ")},
      {"base64, empty compression", layer(R"( encoding="base64" compression="")", fixture::base64(bytes))},
      {"base64 zlib", layer(R"( encoding="base64" compression="zlib")", "\n" + fixture::base64(fixture::compress(bytes, false)) + "\n")},
      {"base64 gzip", layer(R"( encoding="base64" compression="gzip")", "\n" + fixture::base64(fixture::compress(bytes, true)) + "\n")},
  };
  // An ASSERT leaves the whole test at the first encoding that cannot be read, while an EXPECT
  // lets the remaining ones run.
  for (const auto& [name, body] : encodings) {
    auto map = read(tmx(body));
    ASSERT_TRUE(map.ok()) << name << ": " << map.message();
    ASSERT_EQ(map->layers.size(), 1u) << name;
    EXPECT_EQ(tile_layer(*map, 0).cells, kCells) << name;
    // Column 2, row 1 is index 1 × 3 + 2 = 5, the last cell. A reader or accessor that swapped
    // rows and columns, or stripped the flags, would not give 0xE0000006.
    EXPECT_EQ(tile_layer(*map, 0).cell(2, 1), 0xE0000006u) << name;
  }
}

// One value and no comma is a whole csv layer of one cell, as a trailing comma is no cell.
TEST(TmxReader, ReadsAOneCellCsvLayer) {
  // The default tilesets are still added behind this tag, so gid 5, the first tile of "b", is a
  // known id. The tag has no renderorder and no nextobjectid, which shows that both may be left
  // out.
  const std::string map_open = R"(<map version="1.0" orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">)";
  // Counting commas would give 0 cells for "5" and 1 for "5,", yet both hold one. The white space
  // around the value must not turn into a cell either.
  for (const std::string data : {"5", " 5\n", "5,", "\n5,\n"}) {
    // Written out instead of calling layer(), whose size of 3 × 2 would not match this 1 × 1 map.
    const std::string body = "<layer name=\"one\" width=\"1\" height=\"1\"><data encoding=\"csv\">" + data + "</data></layer>\n";
    auto map = read(tmx(body, map_open));
    ASSERT_TRUE(map.ok()) << "'" << data << "': " << map.message();
    EXPECT_EQ(tile_layer(*map, 0).cells, std::vector<std::uint32_t>{5}) << "'" << data << "'";
  }
}

TEST(TmxReader, ReadsTheMapsOwnAttributesAndEveryRenderOrder) {
  // The empty text in the last row stands for a map without the attribute, which must read as
  // right-down.
  const std::vector<std::pair<std::string, RenderOrder>> orders = {
      {"right-down", RenderOrder::RightDown}, {"right-up", RenderOrder::RightUp},
      {"left-down", RenderOrder::LeftDown},   {"left-up", RenderOrder::LeftUp},
      {"", RenderOrder::RightDown}};
  for (const auto& [text, order] : orders) {
    // An empty string leaves the whole attribute out instead of writing renderorder="", so the
    // last row tests the default and not an empty value.
    const std::string attribute = text.empty() ? "" : " renderorder=\"" + text + "\"";
    // With an empty body the map has tilesets but no layers, and that still reads without an
    // error. Width, height and the two tile sizes all differ, so a mix-up between any two of them
    // shows.
    auto map = read(tmx("", R"(<map version="1.0" orientation="orthogonal")" + attribute +
                                R"( width="30" height="20" tilewidth="32" tileheight="16" backgroundcolor="#336699">)"));
    ASSERT_TRUE(map.ok()) << text << ": " << map.message();
    EXPECT_EQ(map->render_order, order) << text;
    EXPECT_EQ(map->version, "1.0");
    EXPECT_EQ(map->width, 30);
    EXPECT_EQ(map->height, 20);
    EXPECT_EQ(map->tile_width, 32);
    EXPECT_EQ(map->tile_height, 16);
    // The tag has no nextobjectid, and a missing one reads as 0.
    EXPECT_EQ(map->next_object_id, 0);
    // Six hex digits give red, green and blue; the alpha is filled in as 0xFF, opaque.
    EXPECT_EQ(map->background, (Color{0x33, 0x66, 0x99, 0xFF}));
  }
}

// Puts one property list on the map and again on a layer and expects the same values from both.
// The text is joined by hand because tmx() would place the body after the tilesets, while the
// map's own properties belong before them.
TEST(TmxReader, ReadsPropertiesOfEveryType) {
  const std::string body = R"(<properties>
 <property name="s" value="text"/>
 <property name="multi">line one
line two</property>
 <property name="i" type="int" value="-42"/>
 <property name="f" type="float" value="2.5e1"/>
 <property name="b" type="bool" value="true"/>
 <property name="c" type="color" value="#80ff0001"/>
 <property name="unset colour" type="color" value=""/>
 <property name="sound" type="file" value="../sounds/a.ogg"/>
 <property name="target" type="object" value="3"/>
 <property name="spawn" type="class" propertytype="Spawn">
  <properties>
   <property name="count" type="int" value="2"/>
   <property name="box" type="class" propertytype="Box"><properties><property name="w" type="float" value="1.5"/></properties></property>
  </properties>
 </property>
</properties>
)";
  // The same properties on the map (before its tilesets, as Tiled writes it) and on a layer.
  auto map = read(std::string(kMapOpen) + "\n" + body + kTilesets +
                  R"(<layer name="ground" width="3" height="2">)" + body + R"(<data encoding="csv">0,0,0,0,0,0</data></layer></map>)");
  ASSERT_TRUE(map.ok()) << map.message();
  // The braced list needs both pointers to have one type. `map` is not const, so its properties
  // would give a Properties*, while tile_layer() returns a const reference; as_const makes both
  // const.
  for (const Properties* properties : {&std::as_const(map->properties), &tile_layer(*map, 0).properties}) {
    // Ten counts the outer list only. The properties inside "spawn" and "box" belong to their
    // class values and must not leak into it.
    ASSERT_EQ(properties->size(), 10u);
    // find_property returns null for a name that is not there and this dereferences without a
    // check, so use it only for names the body defines. The missing name is tested directly below.
    const auto value = [&](const char* name) -> const PropertyValue& { return find_property(*properties, name)->value; };
    EXPECT_EQ(std::get<std::string>(value("s")), "text");
    // "multi" has no value attribute: its value is the text of the element, with the line break
    // kept.
    EXPECT_EQ(std::get<std::string>(value("multi")), "line one\nline two");
    EXPECT_EQ(std::get<std::int64_t>(value("i")), -42);
    EXPECT_DOUBLE_EQ(std::get<double>(value("f")), 25.0);
    EXPECT_EQ(std::get<bool>(value("b")), true);
    // The text puts alpha first and Color puts it last: #80ff0001 splits into alpha 80, red FF,
    // green 00 and blue 01.
    EXPECT_EQ(std::get<Color>(value("c")), (Color{0xFF, 0x00, 0x01, 0x80}));
    // An empty value is a colour left unset and reads as all zeros, fully transparent. It is not
    // an error, unlike a malformed one such as '#12'.
    EXPECT_EQ(std::get<Color>(value("unset colour")), (Color{0, 0, 0, 0}));
    // A file property is kept as written, "../" included. The rule that a path may not leave the
    // map's folder applies to tileset sources, not to this value.
    EXPECT_EQ(std::get<FileRef>(value("sound")).path, "../sounds/a.ogg");
    EXPECT_EQ(std::get<ObjectRef>(value("target")).id, 3u);
    // The class name comes from the propertytype attribute, and the members are a property list of
    // their own. "box" inside "spawn" shows that this nests: a class value can hold another.
    const auto& spawn = std::get<ClassValue>(value("spawn"));
    EXPECT_EQ(spawn.type, "Spawn");
    ASSERT_EQ(spawn.members.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(find_property(spawn.members, "count")->value), 2);
    const auto& box = std::get<ClassValue>(find_property(spawn.members, "box")->value);
    EXPECT_EQ(box.type, "Box");
    EXPECT_DOUBLE_EQ(std::get<double>(find_property(box.members, "w")->value), 1.5);
    EXPECT_EQ(find_property(*properties, "missing"), nullptr);
  }
}

// Reads three kinds of tileset: one with its full layout written out, one whose columns and tile
// count must be worked out from the image, and one that has a separate image for each tile. The
// gid ranges are 1 to 6, 7 to 14, and 20 with 25.
TEST(TmxReader, ReadsTilesetsWithTheirLayoutTilesAndDerivedCounts) {
  const std::string tilesets =
      R"(<tileset firstgid="1" name="walls" class="Solid" tilewidth="16" tileheight="24" spacing="2" margin="1" tilecount="6" columns="3">
 <tileoffset x="-8" y="4"/>
 <image source="walls.png" trans="ff00ff" width="55" height="53"/>
 <properties><property name="solid" type="bool" value="true"/></properties>
 <tile id="4" type="Door"><properties><property name="locked" type="bool" value="false"/></properties></tile>
 <tile id="1">
  <animation><frame tileid="1" duration="100"/><frame tileid="2" duration="250"/></animation>
  <objectgroup draworder="index"><object id="1" x="2" y="3" width="12" height="20"/></objectgroup>
 </tile>
</tileset>
<tileset firstgid="7" name="old" tilewidth="16" tileheight="16" spacing="1" margin="2">
 <image source="old.png" width="71" height="37"/>
</tileset>
<tileset firstgid="20" name="things" tilewidth="64" tileheight="64" tilecount="2" columns="0">
 <tile id="0"><image source="box.png" width="32" height="32"/></tile>
 <tile id="5" x="4" y="8" width="16" height="20"><image source="sheet.png" width="64" height="64"/></tile>
</tileset>
)";
  // The layer uses the lowest and highest gid of each tileset. An id in no tileset is an error, so
  // the map reads only if the derived count of "old" reaches 14 (7 + 8 - 1) and tile 5 of "things"
  // is known as 25 (20 + 5).
  auto map = read(tmx(layer(R"( encoding="csv")", "1,6,7,14,20,25"), kMapOpen, tilesets));
  ASSERT_TRUE(map.ok()) << map.message();
  ASSERT_EQ(map->tilesets.size(), 3u);

  const Tileset& walls = map->tilesets[0];
  EXPECT_EQ(walls.name, "walls");
  // The tileset gives this as `class` and the tile below as `type`; both spellings end up in the
  // `type` field.
  EXPECT_EQ(walls.type, "Solid");
  // Empty because the tileset is written inside the map; an external one keeps its source here.
  EXPECT_EQ(walls.source, "");
  EXPECT_EQ(walls.first_gid, 1u);
  EXPECT_EQ(walls.tile_width, 16);
  EXPECT_EQ(walls.tile_height, 24);
  EXPECT_EQ(walls.spacing, 2);
  EXPECT_EQ(walls.margin, 1);
  EXPECT_EQ(walls.tile_count, 6u);
  EXPECT_EQ(walls.columns, 3);
  EXPECT_EQ(walls.tile_offset.x, -8);
  EXPECT_EQ(walls.tile_offset.y, 4);
  ASSERT_TRUE(walls.image.has_value());
  EXPECT_EQ(walls.image->source, "walls.png");
  EXPECT_EQ(walls.image->width, 55);
  // `trans` is written without the leading '#', and must be read all the same, as an opaque
  // colour.
  EXPECT_EQ(walls.image->transparent, (Color{0xFF, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(std::get<bool>(walls.properties.at(0).value), true);
  // Only tiles that have an element of their own get an entry, two here, although the tileset has
  // six.
  ASSERT_EQ(walls.tiles.size(), 2u);
  EXPECT_EQ(walls.tiles[0].id, 1u);  // sorted by id
  ASSERT_EQ(walls.tiles[0].animation.size(), 2u);
  EXPECT_EQ(walls.tiles[0].animation[1].tile_id, 2u);
  EXPECT_EQ(walls.tiles[0].animation[1].duration_ms, 250);
  ASSERT_EQ(walls.tiles[0].collision.size(), 1u);
  EXPECT_EQ(walls.tiles[0].collision[0].height, 20);
  // The lookup takes the id inside the tileset, not a gid: this is tile 4, which a layer would
  // call gid 5. It returns a pointer, so the check for null has to come before the uses below.
  const TilesetTile* door = walls.find_tile(4);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->type, "Door");
  EXPECT_EQ(std::get<bool>(find_property(door->properties, "locked")->value), false);
  // Tile 4 in 3 columns is column 1, row 1. Each step is the tile size plus the spacing and starts
  // at the margin: x = 1 + 1 × (16 + 2) = 19 and y = 1 + 1 × (24 + 2) = 27.
  EXPECT_EQ(walls.source_rect(4), (TileRect{19, 27, 16, 24}));

  // No columns, no tilecount: (71 - 4 + 1) / 17 = 4 columns, (37 - 4 + 1) / 17 = 2 rows.
  const Tileset& old = map->tilesets[1];
  // Four tiles take 4 × 16 + 3 × 1 = 67 pixels, because no gap follows the last one. Adding one
  // spacing to the usable width makes 68, which divides evenly by 17; without it the result would
  // be 3 columns.
  EXPECT_EQ(old.columns, 4);
  EXPECT_EQ(old.tile_count, 8u);

  const Tileset& things = map->tilesets[2];
  // A tileset of single images has no sheet, so code that draws it must take the image from the
  // tile.
  EXPECT_FALSE(things.image.has_value());
  EXPECT_TRUE(things.has_tile(5));
  // Ids may have gaps here. A tilecount of 2 says how many tiles there are, not that the ids are 0
  // and 1, so a range check against the count would accept 1 and refuse 5.
  EXPECT_FALSE(things.has_tile(1));
  // This tile names a part of its image, and the rectangle is that part, not the full 64 × 64.
  EXPECT_EQ(things.source_rect(5), (TileRect{4, 8, 16, 20}));
  EXPECT_EQ(things.find_tile(0)->image->source, "box.png");

  // Both are the last gid of their tileset: 14 - 7 is tile 7 of eight, and 25 - 20 is tile 5.
  EXPECT_EQ(map->tileset_for(14)->name, "old");
  EXPECT_EQ(map->tileset_for(25)->name, "things");
}

TEST(TmxReader, ReadsExternalTilesetsThroughTheResolver) {
  // Stands in for the files beside the map. The keys are normalised paths, so a source handed over
  // as written, with its "./" and "..", would not be found.
  const std::map<std::string, std::string> files = {
      {"tilesets/ground.tsx",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       R"(<tileset version="1.10" tiledversion="1.10.2" name="ground" tilewidth="8" tileheight="8" tilecount="4" columns="2">
 <image source="../images/ground.png" width="16" height="16"/>
 <tile id="3"><properties><property name="floor" value="true"/></properties></tile>
</tileset>
)"},
      {"broken.tsx", "<tileset name=\"broken\" tilewidth=\"8\" tileheight=\"8\">\n<image source=\"x.png\" width=\"oops\"/>\n</tileset>\n"},
      {"not-a-tileset.tsx", "<map/>"},
  };
  // Records each path the resolver is asked for, so the test can check its normalised form and
  // also that a refused source never gets this far.
  std::vector<std::string> asked;
  const TilesetResolver resolver = [&](const std::string& path) -> Result<std::string> {
    asked.push_back(path);
    const auto it = files.find(path);
    // The reader puts its own place in front of this message and keeps the code, which the
    // "missing.tsx" case checks.
    if (it == files.end()) return Error{ErrorCode::IoError, "no such file"};
    return it->second;
  };
  // The firstgid stands in the map and not in the .tsx file, so one file can serve several
  // tilesets with different gids.
  const auto external = [](const std::string& source, int first_gid = 1) {
    return R"(<tileset firstgid=")" + std::to_string(first_gid) + R"(" source=")" + source + "\"/>\n";
  };

  // Names the same file twice, once in a roundabout way: "." is dropped, "tilesets" is undone by
  // "..", and "tilesets/ground.tsx" remains. The layer uses gid 5, the first tile of the second
  // copy.
  auto map = read_tmx(tmx(layer(R"( encoding="csv")", "1,2,3,4,0,5"), kMapOpen,
                          external("./tilesets/../tilesets/ground.tsx") + external("tilesets/ground.tsx", 5)),
                      "maps/t.tmx", resolver);
  ASSERT_TRUE(map.ok()) << map.message();
  // Asked twice for one path: the reader calls the resolver for each reference and does not
  // remember an earlier answer. A caller whose reads are costly has to cache them itself.
  EXPECT_EQ(asked, (std::vector<std::string>{"tilesets/ground.tsx", "tilesets/ground.tsx"}));
  ASSERT_EQ(map->tilesets.size(), 2u);
  const Tileset& ground = map->tilesets[0];
  // `source` stays as the map wrote it, while `base_dir` is the folder of the normalised path. The
  // image source below is also left as written, so it has to be joined with `base_dir` to find the
  // picture.
  EXPECT_EQ(ground.source, "./tilesets/../tilesets/ground.tsx");
  EXPECT_EQ(ground.base_dir, "tilesets");
  EXPECT_EQ(ground.name, "ground");
  EXPECT_EQ(ground.first_gid, 1u);
  EXPECT_EQ(ground.image->source, "../images/ground.png");
  // The property has no type, so it is a string: the text "true", not a bool.
  EXPECT_EQ(std::get<std::string>(find_property(ground.find_tile(3)->properties, "floor")->value), "true");
  EXPECT_EQ(map->tilesets[1].first_gid, 5u);

  struct Case {
    std::string tilesets;
    ErrorCode code;
    std::string message;
  };
  // Errors about the reference name the map and the line of its <tileset>. Errors inside a tileset
  // that was read name that file instead, joined to the map's folder: "maps/broken.tsx:2" comes
  // from "maps/t.tmx" and "broken.tsx". A refused path is InvalidArgument, and a failed lookup
  // keeps the resolver's code.
  const std::vector<Case> failures = {
      {external("../secret.tsx"), ErrorCode::InvalidArgument, "maps/t.tmx:2: tileset source '../secret.tsx' leaves the map's folder"},
      {external("tilesets/../../secret.tsx"), ErrorCode::InvalidArgument, "maps/t.tmx:2: tileset source 'tilesets/../../secret.tsx' leaves the map's folder"},
      {external("/etc/passwd"), ErrorCode::InvalidArgument, "maps/t.tmx:2: tileset source '/etc/passwd' is an absolute path"},
      {external("missing.tsx"), ErrorCode::IoError, "maps/t.tmx:2: tileset 'missing.tsx': no such file"},
      {external("broken.tsx"), ErrorCode::ParseError, "maps/broken.tsx:2: tileset 'broken': width 'oops' is not a whole number of 0 or more"},
      {external("not-a-tileset.tsx"), ErrorCode::ParseError, "maps/not-a-tileset.tsx:1: the root element is <map>, not <tileset>"},
  };
  for (const Case& c : failures) {
    // Empties the record of the previous case; otherwise paths asked for earlier would count
    // against this one.
    asked.clear();
    auto failed = read_tmx(tmx("", kMapOpen, c.tilesets), "maps/t.tmx", resolver);
    ASSERT_FALSE(failed.ok()) << c.tilesets;
    EXPECT_EQ(failed.message(), c.message);
    EXPECT_EQ(failed.code(), c.code) << c.message;
    // Among these cases InvalidArgument marks a refused path. The order matters as much as the
    // error: the refusal must come before the resolver could open anything.
    if (c.code == ErrorCode::InvalidArgument) {
      EXPECT_TRUE(asked.empty()) << "an escaping source reached the resolver";
    }
  }
  // The source itself is acceptable, so the error can only come from the missing resolver.
  auto no_resolver = read_tmx(tmx("", kMapOpen, external("tilesets/ground.tsx")), "t.tmx", nullptr);
  EXPECT_EQ(no_resolver.message(), "t.tmx:2: tileset 'tilesets/ground.tsx': external tilesets need a resolver");
}

TEST(TmxReader, TilesetSourcesAreNormalisedInsideTheMapsFolder) {
  // Backslashes count as separators and come out as "/". For "sub/./deep/../b.tsx" the parts are
  // sub, deep (removed again by ".."), then b.tsx, which leaves "sub/b.tsx".
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {"a.tsx", "a.tsx"}, {"./a.tsx", "a.tsx"}, {"sub//b.tsx", "sub/b.tsx"},
      {"sub/../a.tsx", "a.tsx"}, {"sub\\b.tsx", "sub/b.tsx"}, {"sub/./deep/../b.tsx", "sub/b.tsx"}};
  for (const auto& [source, path] : accepted) {
    auto got = normalise_tileset_source(source);
    ASSERT_TRUE(got.ok()) << source << ": " << got.message();
    EXPECT_EQ(*got, path) << source;
  }
  // A ".." is refused when no component is left for it to remove: in "sub/../../a.tsx" the first
  // one takes away "sub" and the second has nothing. "sub/.." stays inside the folder but leaves
  // an empty path, hence its own message. Drive letters, server paths and file: addresses count as
  // absolute. Messages quote the source unchanged, backslashes included.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"", "a tileset source is empty"},
      {"../a.tsx", "tileset source '../a.tsx' leaves the map's folder"},
      {"sub/../../a.tsx", "tileset source 'sub/../../a.tsx' leaves the map's folder"},
      {"..\\a.tsx", "tileset source '..\\a.tsx' leaves the map's folder"},
      {"/abs/a.tsx", "tileset source '/abs/a.tsx' is an absolute path"},
      {"\\\\server\\a.tsx", "tileset source '\\\\server\\a.tsx' is an absolute path"},
      {"C:/maps/a.tsx", "tileset source 'C:/maps/a.tsx' is an absolute path"},
      {"file:///a.tsx", "tileset source 'file:///a.tsx' is an absolute path"},
      {"sub/..", "tileset source 'sub/..' names no file"},
  };
  for (const auto& [source, message] : refused) {
    auto got = normalise_tileset_source(source);
    ASSERT_FALSE(got.ok()) << source;
    EXPECT_EQ(got.message(), message);
  }
}

// Reads one layer of each kind, nested groups included, and checks that attributes left out get
// their defaults and that file order is kept, since it is the drawing order.
TEST(TmxReader, ReadsLayersObjectsAndGroupsInDrawOrder) {
  const std::string body = R"(<layer id="3" name="top" class="Deco" width="3" height="2" opacity="0.25" visible="0" offsetx="4.5" offsety="-2" parallaxx="0.5" tintcolor="#ff0000">
<data encoding="csv">0,0,0,0,0,0</data>
</layer>
<objectgroup id="4" name="things" color="#a0a0a4" draworder="index" opacity="0.5">
 <object id="1" name="box" type="Crate" x="10" y="20.5" width="30" height="40" rotation="45"/>
 <object id="2" name="round" class="Ball" x="1" y="2" width="3" height="4"><ellipse/></object>
 <object id="3" name="spot" x="5" y="6"><point/></object>
 <object id="4" name="zone" x="10" y="10"><polygon points="0,0 16,-8.5 32,0"/></object>
 <object id="5" name="path" x="0" y="0" visible="0"><polyline points="-3,120 87,91"/></object>
 <object id="6" name="tree" gid="2147483654" x="8" y="16" width="8" height="8"/>
 <object id="7" name="sign" x="0" y="0" width="40" height="10"><text wrap="1" color="#ff000000">Hello, map</text></object>
 <object id="8" name="pill" x="0" y="0" width="10" height="20"><capsule/></object>
 <object id="9"><properties><property name="hp" type="int" value="7"/></properties></object>
</objectgroup>
<group id="5" name="stack" offsetx="1" opacity="0.5">
 <imagelayer id="6" name="sky" x="3" y="4" repeatx="1"><image source="sky.png" width="64" height="32"/></imagelayer>
 <group id="7" name="inner"><layer id="8" name="deep" width="3" height="2"><data encoding="csv">1,0,0,0,0,6</data></layer></group>
</group>
)";
  auto map = read(tmx(body));
  ASSERT_TRUE(map.ok()) << map.message();
  // A group counts as one layer at this level; what it holds is reached through its own `layers`.
  ASSERT_EQ(map->layers.size(), 3u);

  const TileLayer& top = tile_layer(*map, 0);
  EXPECT_EQ(top.id, 3);
  EXPECT_EQ(top.name, "top");
  EXPECT_EQ(top.type, "Deco");
  EXPECT_FALSE(top.visible);
  EXPECT_DOUBLE_EQ(top.opacity, 0.25);
  EXPECT_DOUBLE_EQ(top.offset_x, 4.5);
  EXPECT_DOUBLE_EQ(top.offset_y, -2);
  EXPECT_DOUBLE_EQ(top.parallax_x, 0.5);
  // Only parallaxx is given. A missing factor is 1, meaning the layer moves with the map, and not
  // 0.
  EXPECT_DOUBLE_EQ(top.parallax_y, 1);
  EXPECT_EQ(top.tint, (Color{255, 0, 0, 255}));

  const auto& things = std::get<ObjectGroup>(map->layers[1].kind);
  EXPECT_EQ(things.draw_order, DrawOrder::Index);
  EXPECT_EQ(things.color, (Color{0xa0, 0xa0, 0xa4, 0xFF}));
  EXPECT_DOUBLE_EQ(things.opacity, 0.5);
  ASSERT_EQ(things.objects.size(), 9u);
  const auto& o = things.objects;
  // An object with neither a shape element nor a gid is a rectangle; the other shapes are told by
  // their child element.
  EXPECT_EQ(o[0].shape, ObjectShape::Rectangle);
  EXPECT_EQ(o[0].type, "Crate");
  EXPECT_DOUBLE_EQ(o[0].y, 20.5);
  EXPECT_DOUBLE_EQ(o[0].width, 30);
  EXPECT_DOUBLE_EQ(o[0].rotation, 45);
  EXPECT_EQ(o[1].shape, ObjectShape::Ellipse);
  EXPECT_EQ(o[1].type, "Ball");
  EXPECT_EQ(o[2].shape, ObjectShape::Point);
  EXPECT_EQ(o[3].shape, ObjectShape::Polygon);
  // The points stay relative to the object. This one stands at 10,10, yet its first point is still
  // 0,0, so a caller has to add the position itself.
  EXPECT_EQ(o[3].points, (std::vector<Point>{{0, 0}, {16, -8.5}, {32, 0}}));
  EXPECT_EQ(o[4].shape, ObjectShape::Polyline);
  EXPECT_EQ(o[4].points, (std::vector<Point>{{-3, 120}, {87, 91}}));
  EXPECT_FALSE(o[4].visible);
  // 2147483654 is 0x80000000 + 6: the flip flag stays in the gid of a tile object just as in a
  // layer's cells, and must be masked off before the tile is looked up.
  EXPECT_EQ(o[5].gid, 0x80000006u);
  EXPECT_EQ(o[6].shape, ObjectShape::Text);
  EXPECT_EQ(o[6].text, "Hello, map");
  EXPECT_EQ(o[7].shape, ObjectShape::Capsule);
  // This object has nothing but an id and a property, so the remaining attributes must all be
  // optional.
  EXPECT_EQ(std::get<std::int64_t>(o[8].properties.at(0).value), 7);

  const auto& stack = std::get<GroupLayer>(map->layers[2].kind);
  ASSERT_EQ(stack.layers.size(), 2u);
  const auto& sky = std::get<ImageLayer>(stack.layers[0].kind);
  EXPECT_EQ(sky.image.source, "sky.png");
  EXPECT_EQ(sky.image.width, 64);
  EXPECT_DOUBLE_EQ(sky.offset_x, 3);  // the x/y of files before offsetx/offsety
  EXPECT_TRUE(sky.repeat_x);
  EXPECT_FALSE(sky.repeat_y);
  // "deep" sits two groups down: stack holds "sky" and then "inner", and "inner" holds this layer.
  const auto& deep = std::get<TileLayer>(std::get<GroupLayer>(stack.layers[1].kind).layers.at(0).kind);
  EXPECT_EQ(deep.cells, (std::vector<std::uint32_t>{1, 0, 0, 0, 0, 6}));

  // Flattens the tree to the layers that can be drawn: top, things, sky and deep. The two groups
  // get no entry of their own and only pass on their settings.
  const auto composed = compose_layers(*map);
  ASSERT_EQ(composed.size(), 4u);
  EXPECT_EQ(composed[3].layer->base().name, "deep");
  // "deep" sets neither value itself. The offset is the 1 of "stack" plus nothing from "inner",
  // and the opacity is 0.5 × 1 × 1.
  EXPECT_DOUBLE_EQ(composed[3].offset_x, 1);
  EXPECT_DOUBLE_EQ(composed[3].opacity, 0.5);
}

// Each case is a whole map text with the code and the full message expected for it. Unsupported is
// for valid Tiled features the reader does not take, or a layer past its size limit; ParseError is
// for input that is damaged or contradicts itself.
TEST(TmxReader, DamagedAndUnsupportedMapsEndInAnErrorNamingTheFileAndThePlace) {
  const auto bytes = fixture::cell_bytes(kCells);
  std::vector<std::uint8_t> zlib = fixture::compress(bytes, false), gzip = fixture::compress(bytes, true);
  // A zlib stream ends in a checksum of four bytes, so cutting three leaves the compressed cells
  // whole. The case passes only if the reader insists on the complete stream and does not stop
  // once it has 24 bytes.
  const std::string truncated_zlib = fixture::base64({zlib.begin(), zlib.end() - 3});
  const std::string truncated_gzip = fixture::base64({gzip.begin(), gzip.begin() + gzip.size() / 2});
  // Seven cells are 28 bytes, one cell more than the layer takes. Inflation stops at the limit, so
  // the message can only say "more than 24 bytes" and not how many there were.
  const std::string seven_cells = fixture::base64(fixture::compress(fixture::cell_bytes({1, 1, 1, 1, 1, 1, 1}), false));
  // Uncompressed and one cell short: 5 × 4 = 20 bytes, a size the message can state exactly.
  const std::string five_cells = fixture::base64(fixture::cell_bytes({1, 1, 1, 1, 1}));
  const std::string csv = R"( encoding="csv")";
  // Left open and ending in a space, so that a case can append one more attribute and the closing
  // bracket.
  const std::string map_with = R"(<map version="1.10" orientation="orthogonal" width="3" height="2" tilewidth="8" tileheight="8" )";
  // 20000 × 20000 cells of 4 bytes are 1600000000 bytes. The map has no tilesets, which does not
  // matter because the size check fails before any tile id is looked up.
  const std::string big_map = R"(<map orientation="orthogonal" width="20000" height="20000" tilewidth="8" tileheight="8">)";
  const std::string tiny_zlib = fixture::base64(fixture::compress(bytes, false));
  // Ends in a newline, so behind the default tilesets the group is on the fourth line of the map
  // text and its first object on the fifth.
  const std::string objects_open = "<objectgroup name=\"things\">\n";

  struct Case {
    std::string name;
    std::string text;
    ErrorCode code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"bad XML", "<map orientation=\"orthogonal\">\n<layer>\n</map>", ErrorCode::ParseError,
       "t.tmx:3: not well-formed XML (Start-end tags mismatch)"},
      {"empty file", "", ErrorCode::ParseError, "t.tmx:1: not well-formed XML (No document element found)"},
      {"another root", "<tileset name=\"a\"/>", ErrorCode::ParseError, "t.tmx:1: the root element is <tileset>, not <map>"},
      {"isometric", "<map orientation=\"isometric\" width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>", ErrorCode::Unsupported,
       "t.tmx:1: orientation 'isometric' is not supported (only orthogonal maps are)"},
      {"hexagonal", "<map orientation=\"hexagonal\" width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
       ErrorCode::Unsupported, "t.tmx:1: orientation 'hexagonal' is not supported (only orthogonal maps are)"},
      {"no orientation", "<map width=\"3\"/>", ErrorCode::ParseError, "t.tmx:1: <map> needs the attribute orientation"},
      {"infinite", tmx("", map_with + R"(infinite="1">)"), ErrorCode::Unsupported, "t.tmx:1: infinite maps are not supported"},
      {"unknown render order", tmx("", map_with + R"(renderorder="down-left">)"), ErrorCode::ParseError,
       "t.tmx:1: unknown renderorder 'down-left'"},
      {"no width", "<map orientation=\"orthogonal\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>", ErrorCode::ParseError,
       "t.tmx:1: <map> needs the attribute width"},
      {"zero width", "<map orientation=\"orthogonal\" width=\"0\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
       ErrorCode::ParseError, "t.tmx:1: width '0' is not a whole number of 1 or more"},
      {"bad base64", tmx(layer(R"( encoding="base64")", "AAAAAAA!AAAA")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': bad base64 data: '!' at character 7"},
      {"truncated zlib", tmx(layer(R"( encoding="base64" compression="zlib")", truncated_zlib)), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': zlib data is damaged or truncated"},
      {"truncated gzip", tmx(layer(R"( encoding="base64" compression="gzip")", truncated_gzip)), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': gzip data is damaged or truncated"},
      {"zstd", tmx(layer(R"( encoding="base64" compression="zstd")", "KLUv/SAYwQAA")), ErrorCode::Unsupported,
       "t.tmx:5: layer 'ground': zstd compression is not supported"},
      {"unknown compression", tmx(layer(R"( encoding="base64" compression="lz4")", "AAAA")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': unknown compression 'lz4'"},
      {"compressed csv", tmx(layer(R"( encoding="csv" compression="zlib")", "0,0,0,0,0,0")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': compression 'zlib' needs base64 encoding"},
      {"unknown encoding", tmx(layer(R"( encoding="hex")", "00")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': unknown encoding 'hex'"},
      {"csv cells missing", tmx(layer(csv, "1,2,3,\n4,5")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': the data holds 5 cells; the layer has 6 (3 × 2)"},
      {"csv cells too many", tmx(layer(csv, "1,2,3,\n4,5,6,\n1")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': the data holds 7 cells; the layer has 6 (3 × 2)"},
      {"csv value not a number", tmx(layer(csv, "\n1,2,3,\n4,x,6\n")), ErrorCode::ParseError,
       "t.tmx:7: layer 'ground': csv value 'x' (cell 4) is not a tile id"},
      {"csv value negative", tmx(layer(csv, "-1,2,3,4,5,6")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': csv value '-1' (cell 0) is not a tile id"},
      {"csv value past 32 bits", tmx(layer(csv, "1,2,3,4,5,4294967296")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': csv value '4294967296' (cell 5) is not a tile id"},
      {"xml cells missing", tmx(layer("", "<tile/><tile/><tile/><tile/><tile/>")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': the data holds 5 cells; the layer has 6 (3 × 2)"},
      {"xml gid not a number", tmx(layer("", "\n<tile/><tile/><tile/>\n<tile/><tile gid=\"x\"/><tile/>")), ErrorCode::ParseError,
       "t.tmx:7: layer 'ground': gid 'x' is not a whole number from 0 to 4294967295"},
      {"base64 bytes missing", tmx(layer(R"( encoding="base64")", five_cells)), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': the data decodes to 20 bytes; the layer needs 24 (3 × 2 cells of 4 bytes)"},
      {"zlib bytes too many", tmx(layer(R"( encoding="base64" compression="zlib")", seven_cells)), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': the data decodes to more than 24 bytes; the layer needs 24 (3 × 2 cells of 4 bytes)"},
      {"gid past every tileset", tmx(layer(csv, "1,2,7,0,0,0")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': cell 2 (column 2, row 0): tile id 7 is in no tileset"},
      {"flipped gid past every tileset", tmx(layer(csv, "0,0,0,0,6,3221225479")), ErrorCode::ParseError,
       "t.tmx:5: layer 'ground': cell 5 (column 2, row 1): tile id 7 is in no tileset"},
      {"gid below the first tileset",
       tmx(layer(csv, "1,0,0,0,0,0"), kMapOpen, R"(<tileset firstgid="2" name="c" tilewidth="8" tileheight="8" tilecount="1" columns="1"/>)" "\n\n"),
       ErrorCode::ParseError, "t.tmx:5: layer 'ground': cell 0 (column 0, row 0): tile id 1 is in no tileset"},
      {"layer of another size", tmx("<layer name=\"ground\" width=\"4\" height=\"2\">\n<data encoding=\"csv\">0,0,0,0,0,0,0,0</data></layer>\n"), ErrorCode::ParseError,
       "t.tmx:4: layer 'ground': the layer is 4 × 2 tiles; the map is 3 × 2"},
      {"layer without data", tmx("<layer name=\"ground\" width=\"3\" height=\"2\"/>\n"), ErrorCode::ParseError,
       "t.tmx:4: layer 'ground': the layer has no <data>"},
      {"chunked data", tmx(layer(csv, "<chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">0</chunk>")), ErrorCode::Unsupported,
       "t.tmx:5: layer 'ground': chunked layer data (infinite maps) is not supported"},
      {"opacity not a number", tmx(layer(csv, "0,0,0,0,0,0", R"( opacity="half")")), ErrorCode::ParseError,
       "t.tmx:4: layer 'ground': opacity 'half' is not a number"},
      {"visible not 0 or 1", tmx(layer(csv, "0,0,0,0,0,0", R"( visible="yes")")), ErrorCode::ParseError,
       "t.tmx:4: layer 'ground': visible 'yes' is not 0 or 1"},
      {"tint not a colour", tmx(layer(csv, "0,0,0,0,0,0", R"( tintcolor="red")")), ErrorCode::ParseError,
       "t.tmx:4: layer 'ground': tintcolor 'red' is not a colour (#AARRGGBB or #RRGGBB)"},
      {"tileset without firstgid", tmx("", kMapOpen, "<tileset name=\"a\" tilewidth=\"8\" tileheight=\"8\"/>\n"),
       ErrorCode::ParseError, "t.tmx:2: tileset 'a': <tileset> needs the attribute firstgid"},
      {"firstgid 0", tmx("", kMapOpen, "<tileset firstgid=\"0\" name=\"a\" tilewidth=\"8\" tileheight=\"8\"/>\n"),
       ErrorCode::ParseError, "t.tmx:2: tileset 'a': firstgid 0 is not a tile id (1 to 268435455)"},
      {"firstgids out of order",
       tmx("", kMapOpen, std::string(kTilesets).replace(std::string(kTilesets).find("firstgid=\"5\""), 12, "firstgid=\"1\"")),
       ErrorCode::ParseError, "t.tmx:3: tileset firstgid 1 is not above the previous tileset's (1)"},
      {"tileset without tile size", tmx("", kMapOpen, "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\"/>\n"),
       ErrorCode::ParseError, "t.tmx:2: tileset 'a': <tileset> needs the attribute tileheight"},
      {"tile twice",
       tmx("", kMapOpen, "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\" tileheight=\"8\">\n<tile id=\"2\"/><tile id=\"2\"/></tileset>\n"),
       ErrorCode::ParseError, "t.tmx:2: tileset 'a': tile 2 appears twice"},
      {"embedded image",
       tmx("", kMapOpen, "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\" tileheight=\"8\">\n<image format=\"png\"><data encoding=\"base64\">iVBO</data></image></tileset>\n"),
       ErrorCode::Unsupported, "t.tmx:3: tileset 'a': embedded images are not supported"},
      {"object template", tmx(objects_open + " <object id=\"1\" template=\"tree.tx\" x=\"1\" y=\"2\"/>\n</objectgroup>\n"),
       ErrorCode::Unsupported, "t.tmx:5: object group 'things' object 1: object templates are not supported"},
      {"polygon points broken", tmx(objects_open + " <object id=\"1\">\n<polygon points=\"0,0 5\"/></object>\n</objectgroup>\n"),
       ErrorCode::ParseError, "t.tmx:6: object group 'things' object 1: polygon points '0,0 5' are not x,y pairs"},
      {"object x not a number", tmx(objects_open + " <object id=\"2\" x=\"1,5\"/>\n</objectgroup>\n"), ErrorCode::ParseError,
       "t.tmx:5: object group 'things' object 2: x '1,5' is not a number"},
      {"tile object past every tileset", tmx(objects_open + " <object id=\"3\" gid=\"9\"/>\n</objectgroup>\n"),
       ErrorCode::ParseError, "t.tmx:4: object group 'things' object 3: tile id 9 is in no tileset"},
      {"unknown draw order", tmx("<objectgroup name=\"things\" draworder=\"random\"/>\n"), ErrorCode::ParseError,
       "t.tmx:4: object group 'things': unknown draworder 'random'"},
      {"int property not a number",
       tmx("<layer name=\"ground\" width=\"3\" height=\"2\">\n<properties><property name=\"n\" type=\"int\" value=\"five\"/></properties>\n</layer>\n"),
       ErrorCode::ParseError, "t.tmx:5: layer 'ground' property 'n': int value 'five' is not a whole number"},
      {"bool property not a bool",
       tmx("<properties>\n<property name=\"on\" type=\"bool\" value=\"yes\"/>\n</properties>\n"), ErrorCode::ParseError,
       "t.tmx:5: map property 'on': bool value 'yes' is not true or false"},
      {"colour property not a colour",
       tmx("<properties>\n<property name=\"tint\" type=\"color\" value=\"#12\"/>\n</properties>\n"), ErrorCode::ParseError,
       "t.tmx:5: map property 'tint': color value '#12' is not a colour (#AARRGGBB)"},
      {"object property not an id",
       tmx("<properties>\n<property name=\"who\" type=\"object\" value=\"-1\"/>\n</properties>\n"), ErrorCode::ParseError,
       "t.tmx:5: map property 'who': object value '-1' is not an object id"},
      {"list property", tmx("<properties>\n<property name=\"items\" type=\"list\"><item type=\"int\" value=\"1\"/></property>\n</properties>\n"),
       ErrorCode::Unsupported, "t.tmx:5: map property 'items': list properties are not supported"},
      {"unknown property type", tmx("<properties>\n<property name=\"v\" type=\"vector\" value=\"1,2\"/>\n</properties>\n"),
       ErrorCode::ParseError, "t.tmx:5: map property 'v': unknown property type 'vector'"},
      {"property without a name", tmx("<properties>\n<property value=\"1\"/>\n</properties>\n"), ErrorCode::ParseError,
       "t.tmx:5: map: a property needs a name"},
      {"layer too large for the reader",
       R"(<map orientation="orthogonal" width="100000" height="100000" tilewidth="8" tileheight="8">)"
       "\n<layer name=\"huge\" width=\"100000\" height=\"100000\">\n<data encoding=\"csv\">0</data></layer></map>",
       ErrorCode::Unsupported, "t.tmx:3: layer 'huge': a layer of 100000 × 100000 cells is larger than the reader takes (536870911 cells)"},
      // The header asks for 1.6 GB of cells; the 25 bytes of zlib data cannot give more than
      // about 26 kB, and that is all the reader sets aside before it knows.
      {"header far larger than the data",
       big_map + "\n\n\n<layer name=\"big\" width=\"20000\" height=\"20000\">\n<data encoding=\"base64\" compression=\"zlib\">" + tiny_zlib + "</data></layer></map>",
       ErrorCode::ParseError, "t.tmx:5: layer 'big': the data decodes to 24 bytes; the layer needs 1600000000 (20000 × 20000 cells of 4 bytes)"},
  };
  for (const Case& c : cases) {
    // Read without a resolver, so the cases here can fail only on the text itself. External
    // tilesets have their own failure cases in the resolver test.
    auto map = read(c.text);
    ASSERT_FALSE(map.ok()) << c.name;
    // Compares the whole message, not a part of it, so a change of wording, line or layer name in
    // the reader has to be repeated in the table.
    EXPECT_EQ(map.message(), c.message) << c.name;
    EXPECT_EQ(map.code(), c.code) << c.name;
  }
}

}  // namespace
