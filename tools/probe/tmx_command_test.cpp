// orvanta-probe tmx run as the user runs it: a small map with an external tileset beside it
// prints as the JSON document the command promises; a damaged map ends with exit status 2 and
// the reader's message on standard error.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/probe/probe_tool_run.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using orvanta::probe_testing::ToolRun;

// A folder of its own per test, as ctest runs them side by side.
fs::path test_folder() {
  const fs::path dir = orvanta::probe_testing::test_file(ORVANTA_TMX_TOOL_OUTPUT_DIR, "");
  // Creating a folder that already exists is not an error here, which matters because each test
  // calls this once itself and run_probe calls it again.
  fs::create_directories(dir);
  return dir;
}

ToolRun run_probe(const fs::path& map) {
  return orvanta::probe_testing::run_probe(test_folder(), "tmx '" + map.string() + "'");
}

constexpr const char* kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="left-up" width="2" height="2" tilewidth="16" tileheight="8" nextobjectid="4">
 <tileset firstgid="1" source="tiles/props.tsx"/>
 <tileset firstgid="7" name="floor" tilewidth="16" tileheight="8" spacing="2" margin="1" tilecount="3" columns="3">
  <image source="floor.png" width="54" height="10"/>
 </tileset>
 <layer id="1" name="ground" width="2" height="2" opacity="0.5" visible="0">
  <properties>
   <property name="speed" type="float" value="1.5"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tint" type="color" value="#ff102030"/>
  </properties>
  <data encoding="csv">
7,2147483656,
1073741831,3758096393
</data>
 </layer>
 <objectgroup id="2" name="things">
  <object id="1" name="door" x="4" y="6.5" width="16" height="8" rotation="90"/>
  <object id="2" name="zone" x="1" y="2"><polygon points="0,0 8,0 4,-6"/></object>
  <object id="3" name="crate" gid="2" x="0" y="16" width="16" height="8"/>
 </objectgroup>
</map>
)";

// Six tiles (32/16 columns by 48/16 rows) take gids 1 to 6, so floor can start at 7 without
// overlap.
constexpr const char* kTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="props" tilewidth="16" tileheight="16" tilecount="6" columns="2">
 <image source="props.png" width="32" height="48"/>
</tileset>
)";

TEST(TmxTool, PrintsTheMapAsRead) {
  const fs::path dir = test_folder();
  fs::create_directories(dir / "tiles");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the tool runs.
  std::ofstream(dir / "map.tmx", std::ios::binary) << kMap;
  std::ofstream(dir / "tiles/props.tsx", std::ios::binary) << kTileset;

  const ToolRun run = run_probe(dir / "map.tmx");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // With exceptions off, bad JSON gives a discarded value, so the next assertion can show the raw
  // output instead of the parser throwing.
  const json got = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(got.is_discarded()) << run.out;
  // Comparison ignores the order of object keys but not of arrays. Gids keep their flip bits, and
  // attributes absent from the map appear as defaults, such as rotation 0 or visible true.
  const json expected = json::parse(R"({
    "orientation": "orthogonal", "renderorder": "left-up", "width": 2, "height": 2,
    "tilewidth": 16, "tileheight": 8, "nextobjectid": 4,
    "tilesets": [
      {"name": "props", "firstgid": 1, "tilecount": 6, "columns": 2, "tilewidth": 16, "tileheight": 16,
       "spacing": 0, "margin": 0, "image": "props.png", "imagewidth": 32, "imageheight": 48},
      {"name": "floor", "firstgid": 7, "tilecount": 3, "columns": 3, "tilewidth": 16, "tileheight": 8,
       "spacing": 2, "margin": 1, "image": "floor.png", "imagewidth": 54, "imageheight": 10}],
    "layers": [
      {"type": "tile", "name": "ground", "width": 2, "height": 2, "visible": false, "opacity": 0.5,
       "properties": {"speed": 1.5, "solid": true, "tint": "#ff102030"},
       "gids": [7, 2147483656, 1073741831, 3758096393]},
      {"type": "objects", "name": "things", "visible": true, "objects": [
        {"id": 1, "name": "door", "x": 4, "y": 6.5, "width": 16, "height": 8, "rotation": 90, "shape": "rectangle"},
        {"id": 2, "name": "zone", "x": 1, "y": 2, "width": 0, "height": 0, "rotation": 0, "shape": "polygon",
         "points": [[0, 0], [8, 0], [4, -6]]},
        {"id": 3, "name": "crate", "x": 0, "y": 16, "width": 16, "height": 8, "rotation": 0, "shape": "rectangle", "gid": 2}]}]
  })");
  EXPECT_EQ(got, expected) << got.dump(1);
}

TEST(TmxTool, ADamagedMapEndsWithStatus2AndTheReason) {
  const fs::path dir = test_folder();
  fs::create_directories(dir / "tiles");
  std::ofstream(dir / "tiles/props.tsx", std::ios::binary) << kTileset;
  std::string damaged = kMap;
  // 1073741899 is 2^30 + 75, so the flip flag must be stripped before the lookup; the highest tile
  // id in use is 9.
  damaged.replace(damaged.find("1073741831"), 10, "1073741899");  // tile id 75: in no tileset
  std::ofstream(dir / "damaged.tmx", std::ios::binary) << damaged;
  std::string escaping = kMap;
  // 15 is the length of tiles/props.tsx, so the quotes around it stay.
  escaping.replace(escaping.find("tiles/props.tsx"), 15, "../../props.tsx");
  std::ofstream(dir / "escaping.tmx", std::ios::binary) << escaping;

  const ToolRun run = run_probe(dir / "damaged.tmx");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orvanta-probe: " + (dir / "damaged.tmx").string() +
                         ":13: layer 'ground': cell 2 (column 0, row 1): tile id 75 is in no tileset\n");

  const ToolRun escaped = run_probe(dir / "escaping.tmx");
  EXPECT_EQ(escaped.status, 2);
  // The test never creates that tileset, so this text also shows that the path itself is refused,
  // not a failed read.
  EXPECT_EQ(escaped.err, "orvanta-probe: " + (dir / "escaping.tmx").string() +
                             ":3: tileset source '../../props.tsx' leaves the map's folder\n");

  // Neither test writes absent.tmx; with no text to point into, the message carries no line
  // number.
  const ToolRun missing = run_probe(dir / "absent.tmx");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "orvanta-probe: cannot read " + (dir / "absent.tmx").string() + "\n");
}

}  // namespace
