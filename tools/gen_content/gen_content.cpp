// orvanta-gen-content — draws the demonstration's own images, map and skeleton and writes them with
// their manifest.
//
// Usage: orvanta-gen-content OUTPUT_DIR
//
// Writes into OUTPUT_DIR (created if missing), all PNG with 8 bits per channel:
//   wall7_resized.png    512 × 512 RGB    stone ground, the area backgrounds; tiles seamlessly
//   wall7_resized_n.png  512 × 512 RGB    its normal map
//   gecko.png            619 × 642 RGBA   a gecko seen from above, on transparency
//   gecko_n.png          619 × 642 RGB    its normal map; (128, 128, 255) wherever gecko.png has alpha 0
//   light-sprites.png    512 × 1024 RGBA  the sprite-light atlas: three opaque frames, the rest transparent
//   woodbox.png          256 × 256 RGB    a wooden crate, lighting baked in
//   whiterect.png        64 × 64 RGB      plain white
//   barriers.png         192 × 192 RGBA   the barrier tile set: 6 × 6 tiles of 32 × 32 (tile_set.h)
//   barriers_n.png       192 × 192 RGB    its normal map, each tile's relief its own
//   ground.png           32 × 32 RGB      the floor tile; tiles seamlessly
//   map.tmx                               the tile map (tile_map.h) over barriers.png and ground.png
//   splash-logo.png      140 × 200 RGBA   the orvanta logo of the splash screen, on transparency
//   splash-logo.base64.txt                "data:image/png;base64," and splash-logo.png, no line break
//   raptorhalf.png       1024 × 512 RGBA  the skeletal character's parts packed into one atlas page
//   raptorhalf_n.png     1024 × 512 RGB   their normal maps in the same layout
//   raptorhalf.atlas                      the page's regions (Spine atlas text, 3.8 layout)
//   raptorhalf.json                       the skeleton (Spine JSON 3.8.99; raptor.h)
//   content.json                          the manifest: every file of the content folder, its size and
//                                         role, each colour map's normal map, the atlas frames and
//                                         regions; the bundle packer reads it
//
// The manifest also lists smilesans_mini.ttf, which subset_font.py makes (this program does not).
// Output is a pure function of this program, byte for byte (see content_math.h); stb_image_write's PNG
// encoder adds no time stamp, zlib at a fixed level compresses the same bytes alike. Nothing is read,
// and nothing is written outside OUTPUT_DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/gen_content/drawings.h"
#include "tools/gen_content/raptor.h"
#include "tools/gen_content/text_encoding.h"
#include "tools/gen_content/tile_map.h"
#include "tools/gen_content/tile_set.h"

namespace {

using namespace orvanta::content;

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

struct Entry {
  std::string file;
  const Image* image;
  std::string frame;       // sprite frame name, empty for normal maps and atlases
  std::string normal_map;  // file of this colour map's normal map, or empty
  std::string normal_map_of;
  std::string role;
  std::string layout;  // manifest lines describing the frames, tiles or regions inside, or empty
};

// A file of the folder that is not an image.
struct TextFile {
  std::string file;
  std::string format;
  std::vector<std::string> refers_to;
  std::string role;
  std::string text;
};

std::string rect_list(const char* key, const std::vector<std::string>& rows) {
  std::string j = std::string("      \"") + key + "\": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) j += "        " + rows[i] + (i + 1 < rows.size() ? ",\n" : "\n");
  return j + "      ],\n";
}

std::string rect(const std::string& name, int x, int y, int w, int h) {
  return "{\"name\": " + quoted(name) + ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
         ", \"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) + "}";
}

std::string manifest(const std::vector<Entry>& entries, const std::vector<TextFile>& files) {
  std::string j = "{\n  \"generator\": \"orvanta-gen-content\",\n  \"images\": [\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    j += "    {\n";
    j += "      \"file\": " + quoted(e.file) + ",\n";
    j += "      \"width\": " + std::to_string(e.image->width) + ",\n";
    j += "      \"height\": " + std::to_string(e.image->height) + ",\n";
    j += "      \"channels\": " + quoted(e.image->channels == 4 ? "RGBA" : "RGB") + ",\n";
    if (!e.frame.empty()) j += "      \"frame\": " + quoted(e.frame) + ",\n";
    if (!e.normal_map.empty()) j += "      \"normal_map\": " + quoted(e.normal_map) + ",\n";
    if (!e.normal_map_of.empty()) j += "      \"normal_map_of\": " + quoted(e.normal_map_of) + ",\n";
    j += e.layout;
    j += "      \"role\": " + quoted(e.role) + "\n";
    j += i + 1 < entries.size() ? "    },\n" : "    }\n";
  }
  j += "  ],\n  \"files\": [\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TextFile& f = files[i];
    j += "    {\n";
    j += "      \"file\": " + quoted(f.file) + ",\n";
    j += "      \"format\": " + quoted(f.format) + ",\n";
    j += "      \"refers_to\": [";
    for (std::size_t r = 0; r < f.refers_to.size(); ++r) j += (r ? ", " : "") + quoted(f.refers_to[r]);
    j += "],\n";
    j += "      \"role\": " + quoted(f.role) + "\n";
    j += i + 1 < files.size() ? "    },\n" : "    }\n";
  }
  j += "  ],\n";
  j += "  \"fonts\": [\n";
  j += "    {\n";
  j += "      \"file\": \"smilesans_mini.ttf\",\n";
  j += "      \"font\": \"smilesans_mini\",\n";
  j += "      \"outlines\": \"TrueType\",\n";
  j += "      \"made_by\": \"tools/gen_content/subset_font.py\",\n";
  j += "      \"source\": \"FONT-SOURCE.md\",\n";
  j += "      \"role\": \"font of the two large labels of the opening area\"\n";
  j += "    }\n";
  j += "  ]\n}\n";
  return j;
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) {
    std::fprintf(stderr, "orvanta-gen-content: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanta-gen-content OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "orvanta-gen-content: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }

  const ColourAndNormals ground = draw_stone_ground();
  const ColourAndNormals gecko = draw_gecko();
  const Image atlas = draw_light_sprites();
  const Image box = draw_wood_box();
  const Image white = draw_white_rect();
  const ColourAndNormals barriers = draw_barrier_tiles();
  const Image floor_tile = draw_ground_tile();
  const Image logo = draw_splash_logo();
  const Raptor raptor = draw_raptor();
  if (!raptor.error.empty()) {
    std::fprintf(stderr, "orvanta-gen-content: raptor: %s\n", raptor.error.c_str());
    return 1;
  }

  std::vector<std::string> frames;
  for (const FrameRect& r : kLightSpriteFrames) frames.push_back(rect(r.name, r.x, r.y, r.width, r.height));
  const std::string tiles = "      \"tiles\": {\"columns\": " + std::to_string(kTileColumns) +
                            ", \"rows\": " + std::to_string(kTileCount / kTileColumns) +
                            ", \"width\": " + std::to_string(kTileSize) + ", \"height\": " + std::to_string(kTileSize) +
                            ", \"first_gid\": 1},\n";
  std::vector<std::string> regions;
  for (const AtlasRegion& r : raptor.regions) regions.push_back(rect(r.name, r.x, r.y, r.width, r.height));

  const std::vector<Entry> entries = {
      {"wall7_resized.png", &ground.colour, "wall7_resized", "wall7_resized_n.png", "",
       "stone ground: irregular cobbles in mortar; background of every area, repeated; tiles seamlessly", ""},
      {"wall7_resized_n.png", &ground.normals, "", "", "wall7_resized.png", "normal map of the stone ground", ""},
      {"gecko.png", &gecko.colour, "gecko", "gecko_n.png", "",
       "a green and yellow gecko seen from above, on transparency", ""},
      {"gecko_n.png", &gecko.normals, "", "", "gecko.png",
       "normal map of the gecko; flat (128, 128, 255) wherever the gecko is transparent", ""},
      {"light-sprites.png", &atlas, "", "", "", "atlas of the sprite lights; outside the frames transparent black",
       rect_list("frames", frames)},
      {"woodbox.png", &box, "woodbox", "", "", "a wooden crate seen from the front: the look of one obstacle", ""},
      {"whiterect.png", &white, "whiterect", "", "",
       "plain white: obstacles, the socket marker, backgrounds and markers of the controls", ""},
      {"barriers.png", &barriers.colour, "barriers", "barriers_n.png", "",
       "tileset image of the map's barrier tiles: stone blocks of the outer wall, brick walls with their ends "
       "and junctions, boulders and rubble; rocks on transparency",
       tiles},
      {"barriers_n.png", &barriers.normals, "", "", "barriers.png",
       "normal map of the barrier tiles, each tile's relief its own; flat wherever the tiles are transparent", tiles},
      {"ground.png", &floor_tile, "ground", "", "",
       "tileset image of the map's floor: trodden earth with grit, pebbles and a little grass; tiles seamlessly", ""},
      {"splash-logo.png", &logo, "", "", "",
       "logo of the splash screen: the orvanta light mark above the word orvanta, on transparency, for the dark "
       "splash background (4, 9, 10)",
       ""},
      {"raptorhalf.png", &raptor.atlas.colour, "", "raptorhalf_n.png", "",
       "atlas page of the skeletal character, a two-legged raptor: its parts packed, on transparency; parts at half "
       "the skeleton's scale",
       rect_list("regions", regions)},
      {"raptorhalf_n.png", &raptor.atlas.normals, "", "", "raptorhalf.png",
       "normal map of the skeletal character's parts, in the atlas page's layout; flat wherever the page is "
       "transparent",
       ""},
  };
  for (const Entry& e : entries) {
    const std::string error = write_png(out / e.file, *e.image);
    if (!error.empty()) {
      std::fprintf(stderr, "orvanta-gen-content: %s\n", error.c_str());
      return 1;
    }
  }

  // The data URI embeds the PNG exactly as written.
  std::ifstream png(out / "splash-logo.png", std::ios::binary);
  const std::vector<std::uint8_t> logo_bytes{std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>()};
  const std::vector<TextFile> files = {
      {"map.tmx",
       "TMX 1.0 (XML)",
       {"barriers.png", "ground.png"},
       "the tile map: 30 × 30 tiles of 32 × 32; layers floor and barrier, object group players",
       tile_map_tmx()},
      {"raptorhalf.atlas",
       "Spine atlas text (3.8 layout)",
       {"raptorhalf.png"},
       "regions of the skeletal character's atlas page",
       raptor.atlas_text},
      {"raptorhalf.json",
       "Spine skeleton JSON 3.8.99",
       {"raptorhalf.atlas"},
       "the skeletal character: bones, slots, region attachments, skin default; animations walk, Jump, empty, "
       "gungrab",
       raptor.skeleton_json},
      {"splash-logo.base64.txt",
       "data URI",
       {"splash-logo.png"},
       "splash-logo.png as one line data:image/png;base64,... with no line break; the project settings embed it",
       "data:image/png;base64," + base64(logo_bytes)},
  };
  for (const TextFile& f : files) {
    if (!write_text(out / f.file, f.text)) return 1;
  }
  return write_text(out / "content.json", manifest(entries, files)) ? 0 : 1;
}
