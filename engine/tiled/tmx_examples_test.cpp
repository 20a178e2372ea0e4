// Real maps as the Tiled editor writes them (the shared example maps, read where they lie; the
// test skips when that folder is absent) and the demonstration's own map: they read without error
// and with the figures the files hold, counted independently of the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tiled/tile_gid.h"
#include "engine/tiled/tmx_reader.h"

namespace {

using namespace orvanta::tiled;
using orvanta::Error;
using orvanta::ErrorCode;
using orvanta::Result;
namespace fs = std::filesystem;

// The environment variable is read at run time and takes precedence over the path built in through
// the macro of the same name; the name inside the string literal is not expanded.
fs::path examples_folder() {
  const char* from_environment = std::getenv("ORVANTA_TMX_EXAMPLES");
  return from_environment != nullptr ? fs::path(from_environment) : fs::path(ORVANTA_TMX_EXAMPLES);
}

Result<std::string> read_file(const fs::path& path) {
  // Binary mode hands over the bytes as stored, without newline translation on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{ErrorCode::IoError, "cannot read " + path.string()};
  std::ostringstream text;
  // An empty file inserts nothing and sets the failbit of text, yet str() still returns an empty
  // string, so emptiness is left for the reader to judge.
  text << in.rdbuf();
  return text.str();
}

// Reads a map, its external tilesets from beside it.
Result<TileMap> read_map(const fs::path& path) {
  auto text = read_file(path);
  if (!text) return text.error();
  // The folder is captured by value, so the resolver holds no reference to path. The name it
  // receives is joined to the map's folder, which is what tileset sources are relative to; a
  // failed read comes back to the reader as an error.
  const TilesetResolver beside = [folder = path.parent_path()](const std::string& p) { return read_file(folder / p); };
  return read_tmx(*text, path.filename().string(), beside);
}

// Figures for one layer that together pin its content: the counts show how many cells are used and
// flipped, the sum changes whenever a single cell does, and the sampled cell catches a shift in
// position that would leave the sum unchanged.
struct LayerFigures {
  std::string name;
  std::size_t filled;    // cells with a tile
  std::size_t flipped;   // cells with any flip flag
  std::uint32_t sum;     // of the raw values, modulo 2^32
  std::size_t cell;      // one cell ...
  std::uint32_t value;   // ... and its raw value
};

// What one map should hold. tile_layers follows the order of the layers in the file, since the two
// lists are compared index by index.
struct Example {
  std::string file;
  int width, height, tile_width, tile_height;
  std::size_t tilesets, object_groups;
  std::vector<LayerFigures> tile_layers;
};

TEST(TmxExamples, RealMapsReadWithTheFiguresTheyHold) {
  const fs::path folder = examples_folder();
  // Without the folder the test is skipped rather than failed, so a machine lacking the examples
  // can still run the rest.
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << "no example maps at " << folder << " (set ORVANTA_TMX_EXAMPLES to their folder)";
  }
  // Raw values keep their flags: 2147483703 is 2^31 + 55, tile 55 flipped horizontally, and
  // 1610613107 is 0x60000000 + 371, tile 371 flipped vertically and diagonally. Desert's 1600
  // filled cells are its whole 40 × 40 grid.
  const std::vector<Example> examples = {
      {"desert.tmx", 40, 40, 32, 32, 1, 0, {{"Ground", 1600, 0, 47054, 0, 30}}},
      {"sewers.tmx", 50, 50, 24, 24, 1, 0, {{"Bottom", 2500, 0, 68261, 2499, 28}, {"Top", 30, 0, 916, 36, 54}}},
      {"perspective_walls.tmx", 32, 32, 31, 31, 1, 0,
       {{"Walls", 77, 0, 704, 358, 5}, {"Walls level 2", 1, 0, 3, 437, 3}, {"Walls level 3", 1, 0, 3, 404, 3}}},
      {"orthogonal-outside.tmx", 45, 31, 16, 16, 1, 1,
       {{"Ground", 1395, 3, 2147706166u, 460, 2147483703u}, {"Fringe", 190, 48, 39757, 428, 2147483811u}}},
      {"forest/forest.tmx", 40, 16, 16, 16, 1, 4, {{"platforms", 22, 0, 22, 263, 1}}},
      {"rpg/island.tmx", 58, 47, 16, 16, 1, 1,
       {{"Ground", 2726, 4, 2147988575u, 1066, 1610613107u}, {"Fringe", 81, 0, 41483, 628, 554}, {"Over", 69, 0, 40929, 1138, 476}}},
  };
  for (const Example& e : examples) {
    // Adds the file name to each failure message from this pass of the loop, as most of the checks
    // below do not name it.
    SCOPED_TRACE(e.file);
    auto map = read_map(folder / e.file);
    // A failed ASSERT leaves the whole test, so the maps after this one are not read; the EXPECT
    // checks carry on.
    ASSERT_TRUE(map.ok()) << map.message();
    EXPECT_EQ(map->width, e.width);
    EXPECT_EQ(map->height, e.height);
    EXPECT_EQ(map->tile_width, e.tile_width);
    EXPECT_EQ(map->tile_height, e.tile_height);
    EXPECT_EQ(map->tilesets.size(), e.tilesets);
    std::vector<const TileLayer*> tile_layers;
    std::size_t object_groups = 0;
    // Looks at the top level only: layers inside a group would count neither as tile layers nor as
    // object groups.
    for (const Layer& layer : map->layers) {
      if (const auto* t = std::get_if<TileLayer>(&layer.kind)) tile_layers.push_back(t);
      if (std::holds_alternative<ObjectGroup>(layer.kind)) ++object_groups;
    }
    EXPECT_EQ(object_groups, e.object_groups);
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(tile_layers.size(), e.tile_layers.size());
    for (std::size_t i = 0; i < tile_layers.size(); ++i) {
      const TileLayer& got = *tile_layers[i];
      const LayerFigures& want = e.tile_layers[i];
      EXPECT_EQ(got.name, want.name);
      // Guards the sampled cell further down, which is read without a bounds check. The cast comes
      // first so that the product is computed in std::size_t.
      ASSERT_EQ(got.cells.size(), static_cast<std::size_t>(e.width) * e.height) << want.name;
      std::size_t filled = 0, flipped = 0;
      for (std::uint32_t c : got.cells) {
        // The comparison adds 0 or 1. The id is tested without its flags, so a cell with flags but
        // id 0 would still count as empty.
        filled += split_gid(c).id != 0;
        flipped += (c & kGidFlagMask) != 0;
      }
      EXPECT_EQ(filled, want.filled) << want.name;
      EXPECT_EQ(flipped, want.flipped) << want.name;
      // The std::uint32_t start value sets the type of the running total, which therefore wraps
      // modulo 2^32 as the expected sums do. An int start would accumulate in a signed type.
      EXPECT_EQ(std::accumulate(got.cells.begin(), got.cells.end(), std::uint32_t{0}), want.sum) << want.name;
      EXPECT_EQ(got.cells[want.cell], want.value) << want.name;
    }
  }
}

TEST(TmxExamples, ExampleTilesetsKeepTheirLayoutTilesAndObjects) {
  const fs::path folder = examples_folder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << "no example maps at " << folder << " (set ORVANTA_TMX_EXAMPLES to their folder)";
  }
  // External, with margin and spacing.
  auto desert = read_map(folder / "desert.tmx");
  ASSERT_TRUE(desert.ok()) << desert.message();
  // A reference into the map held by desert, which has to stay alive while d is used; at() throws
  // if no tileset was read.
  const Tileset& d = desert->tilesets.at(0);
  EXPECT_EQ(d.source, "desert.tsx");
  EXPECT_EQ(d.name, "Desert");
  EXPECT_EQ(d.margin, 1);
  EXPECT_EQ(d.spacing, 1);
  // Comparing an optional with a value is false when it is empty, so this also checks that the
  // count is known.
  EXPECT_EQ(d.tile_count, 48u);
  EXPECT_EQ(d.columns, 8);
  EXPECT_EQ(d.source_rect(47), (TileRect{232, 166, 32, 32}));

  // External, with a tile offset, per-tile properties, no tile count and an image of unknown size.
  auto walls = read_map(folder / "perspective_walls.tmx");
  ASSERT_TRUE(walls.ok()) << walls.message();
  const Tileset& w = walls->tilesets.at(0);
  EXPECT_EQ(w.tile_offset.x, -32);
  // With the count unknown, has_tile accepts every local id for this set.
  EXPECT_FALSE(w.tile_count.has_value());
  ASSERT_NE(w.find_tile(15), nullptr);
  // The value is the text "true", not a bool. std::get throws when the variant holds another type,
  // so the type is checked along with the value.
  EXPECT_EQ(std::get<std::string>(find_property(w.find_tile(15)->properties, "pickup")->value), "true");

  // An image collection with gaps, animated tiles, tile objects.
  auto forest = read_map(folder / "forest/forest.tmx");
  ASSERT_TRUE(forest.ok()) << forest.message();
  const Tileset& f = forest->tilesets.at(0);
  // No image on the set itself is what makes it a collection: has_tile and source_rect then go by
  // its tile elements.
  EXPECT_FALSE(f.image.has_value());
  EXPECT_EQ(f.tiles.size(), 7u);
  // Local id 13 in a set of 7 tiles shows that ids are not positions, so the tile is fetched by id
  // and not by index.
  EXPECT_EQ(f.find_tile(13)->animation.size(), 2u);
  // An origin other than (0, 0) can only come from the tile's own sub-rectangle, since the other
  // branches for a collection start at 0.
  EXPECT_EQ(f.source_rect(6), (TileRect{521, 114, 160, 208}));
  const auto& bg0 = std::get<ObjectGroup>(forest->layers.at(0).kind);
  EXPECT_EQ(bg0.name, "bg0");
  EXPECT_DOUBLE_EQ(bg0.parallax_x, 0.12);
  EXPECT_EQ(bg0.objects.at(0).gid, 7u);

  // Every object shape, a flipped tile object and typed properties.
  auto outside = read_map(folder / "orthogonal-outside.tmx");
  ASSERT_TRUE(outside.ok()) << outside.message();
  EXPECT_EQ(std::get<Color>(find_property(outside->properties, "enemyTint")->value), (Color{0xa3, 0x36, 0x36, 0xff}));
  // Index 2 counts all layers from the bottom, so the object group comes after the two tile
  // layers, Ground and Fringe.
  const auto& objects = std::get<ObjectGroup>(outside->layers.at(2).kind).objects;
  ASSERT_EQ(objects.size(), 29u);
  EXPECT_EQ(objects[0].type, "Location");
  EXPECT_EQ(std::get<std::int64_t>(find_property(objects[0].properties, "spawncount")->value), 5);
  EXPECT_EQ(objects[1].shape, ObjectShape::Ellipse);
  EXPECT_EQ(std::get<FileRef>(find_property(objects[1].properties, "script")->value).path, "chest-discovered.lua");
  EXPECT_EQ(objects[2].shape, ObjectShape::Polygon);
  EXPECT_EQ(objects[2].points.size(), 16u);
  EXPECT_EQ(std::get<bool>(find_property(objects[2].properties, "static")->value), true);
  EXPECT_EQ(objects[3].shape, ObjectShape::Polyline);
  // Points are relative to the object's own position, so a negative coordinate is valid.
  EXPECT_EQ(objects[3].points.front(), (Point{-3, 120}));
  // The object keeps its raw gid, flags included, so it has to be split before the id can be
  // compared.
  EXPECT_EQ(split_gid(objects[7].gid), (TileGid{282, true, false, false}));
  EXPECT_EQ(objects.back().shape, ObjectShape::Point);
  EXPECT_EQ(objects.back().name, "player-start");

  auto sewers = read_map(folder / "sewers.tmx");
  ASSERT_TRUE(sewers.ok()) << sewers.message();
  EXPECT_DOUBLE_EQ(std::get<TileLayer>(sewers->layers.at(1).kind).opacity, 0.49);
  EXPECT_EQ(sewers->tilesets.at(0).image->transparent, (Color{0xff, 0x00, 0xff, 0xff}));
  EXPECT_EQ(sewers->tilesets.at(0).tile_count, 72u);  // 8 columns × 9 whole rows of the 192 × 217 image
}

TEST(TmxExamples, TheDemonstrationMapReads) {
  // There is no skip here: if the demonstration map cannot be read, the test fails.
  auto map = read_map(ORVANTA_SAMPLE_MAP);
  ASSERT_TRUE(map.ok()) << map.message();
  EXPECT_EQ(map->version, "1.0");
  EXPECT_EQ(map->render_order, RenderOrder::RightDown);
  EXPECT_EQ(map->width, 30);
  EXPECT_EQ(map->height, 30);
  EXPECT_EQ(map->tile_width, 32);
  // The next free object id, one above the highest id in the players group below, which is 2.
  EXPECT_EQ(map->next_object_id, 3);
  ASSERT_EQ(map->tilesets.size(), 2u);
  const Tileset& barriers = map->tilesets[0];
  EXPECT_EQ(barriers.name, "barriers");
  EXPECT_EQ(barriers.tile_count, 36u);
  EXPECT_EQ(barriers.columns, 6);
  EXPECT_EQ(barriers.image->source, "barriers.png");
  ASSERT_EQ(barriers.tiles.size(), 36u);
  for (const TilesetTile& t : barriers.tiles) {
    EXPECT_EQ(std::get<std::string>(find_property(t.properties, "barrier")->value), "true") << t.id;
  }
  // In a first set that starts at 1, 36 tiles take ids 1 to 36, so the second can begin at 37
  // without a gap.
  EXPECT_EQ(map->tilesets[1].first_gid, 37u);
  EXPECT_EQ(map->tilesets[1].image->source, "ground.png");

  ASSERT_EQ(map->layers.size(), 3u);
  const auto& floor = std::get<TileLayer>(map->layers[0].kind);
  EXPECT_EQ(floor.name, "floor");
  // All 30 * 30 = 900 cells hold 37, the second set's local tile 0. Comparing raw values also
  // rules out flip flags.
  EXPECT_EQ(floor.cells, std::vector<std::uint32_t>(900, 37));
  const auto& barrier = std::get<TileLayer>(map->layers[1].kind);
  EXPECT_EQ(barrier.name, "barrier");
  std::size_t filled = 0;
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 30; ++col) {
      const std::uint32_t c = barrier.cell(col, row);
      // Each flag is worth at least 0x10000000, so a limit of 36 excludes them as well as the
      // tiles of the second set.
      EXPECT_LE(c, 36u) << "barrier tiles only, no flags";
      filled += c != 0;
      // The frame is two rows thick at the top and one cell thick on the other sides: 3 * 30 + 27
      // * 2 = 144 cells, leaving 319 of the 463 filled ones inside it.
      if (row <= 1 || row == 29 || col == 0 || col == 29) {
        EXPECT_NE(c, 0u) << "the frame at " << col << ", " << row;
      }
    }
  }
  EXPECT_EQ(filled, 463u);
  const auto& players = std::get<ObjectGroup>(map->layers[2].kind);
  // A hidden layer is still read in full; visibility is only recorded, so its objects can be
  // checked as usual.
  EXPECT_FALSE(players.visible);
  ASSERT_EQ(players.objects.size(), 2u);
  EXPECT_EQ(players.objects[0].name, "SpawnPoint");
  EXPECT_EQ(players.objects[0].shape, ObjectShape::Ellipse);
  EXPECT_DOUBLE_EQ(players.objects[0].x, 143);
  EXPECT_DOUBLE_EQ(players.objects[0].y, 914);
  EXPECT_EQ(players.objects[1].id, 2u);
  EXPECT_DOUBLE_EQ(players.objects[1].x, 655);
  EXPECT_DOUBLE_EQ(players.objects[1].width, 0);
}

}  // namespace
