// Checks of the kept content files in assets/Orvanta-samples/content/ — what the scene and the receiver
// shader rely on, independent of how the generator draws:
//   - normal maps decode to unit vectors facing the viewer, and lean the way the drawing's relief does
//     (the receiver reads +y as the top of the image: a flipped green channel lights every bump from the
//     wrong side); they are exactly flat where their colour map is transparent;
//   - the stone ground and the floor tile continue across their wrap seams as smoothly as anywhere inside;
//   - the manifest names every file with its real size, the atlas frames and regions where the scene
//     expects them, and the frames hold their pictures (a sprite light's frame must be black at its edges);
//   - the tile map reads back as the scene needs it (sizes, tilesets, layers, the closed frame, the
//     object points), and its tiles are placed as what they show (a wall's end where the wall stops);
//   - the skeleton reads back with its bone chain and animations, its attachments' setup bounds are the
//     stated ones, its regions lie apart on the page, and its feet stand on the ground while it walks;
//   - the splash logo is light on the dark splash colour, and its data URI carries exactly its bytes;
//   - the font is TrueType-flavoured and has an outline for every character the labels use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "tools/gen_content/spine_pose.h"
#include "tools/gen_content/tile_set.h"

namespace {

using orvanta::content::TileKind;

const std::string kDir = ORVANTA_CONTENT_DIR;

struct Png {
  int width = 0;
  int height = 0;
  int channels = 0;  // as stored in the file
  std::vector<std::uint8_t> rgba;

  const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Png load(const std::string& name) {
  Png png;
  const std::string path = kDir + "/" + name;
  stbi_uc* data = stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 4);
  if (data == nullptr) {
    ADD_FAILURE() << "cannot read " << path << ": " << stbi_failure_reason();
    return png;
  }
  png.rgba.assign(data, data + static_cast<std::size_t>(png.width) * png.height * 4);
  stbi_image_free(data);
  return png;
}

std::vector<std::uint8_t> read_file(const std::string& name) {
  std::ifstream in(kDir + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Normal {
  double x, y, z;
};
Normal decode(const std::uint8_t* t) {
  return {t[0] / 255.0 * 2.0 - 1.0, t[1] / 255.0 * 2.0 - 1.0, t[2] / 255.0 * 2.0 - 1.0};
}

// ---------------------------------------------------------------------------------------------
// Normal maps

struct NormalMapCase {
  const char* name;
  const char* normals;
  const char* colour;
  // How the drawing's relief shows in the colour map: along the gecko's outline coverage rises
  // inwards; on the stone ground the mortar is darker than the stones. Either way the surface falls
  // towards lower values, so the normals must lean down the gradient of this signal.
  enum Signal { alpha, luminance } signal;
  double min_gradient;  // only pixels where the signal changes this much per pixel take part
  double min_agreeing;  // share of those pixels whose normal leans down the gradient
};
void PrintTo(const NormalMapCase& c, std::ostream* os) { *os << c.normals; }

const NormalMapCase kNormalMaps[] = {
    {"stone_ground", "wall7_resized_n.png", "wall7_resized.png", NormalMapCase::luminance, 12.0, 0.75},
    {"gecko", "gecko_n.png", "gecko.png", NormalMapCase::alpha, 40.0, 0.95},
    {"barrier_tiles", "barriers_n.png", "barriers.png", NormalMapCase::alpha, 40.0, 0.9},
    // The raptor's parts also end where a neighbouring part takes over; there the relief runs on across
    // the cut and does not follow the alpha, so fewer pixels agree than along a plain outline.
    {"raptor", "raptorhalf_n.png", "raptorhalf.png", NormalMapCase::alpha, 40.0, 0.88},
};

class NormalMapTest : public testing::TestWithParam<NormalMapCase> {};

TEST_P(NormalMapTest, DecodesToUnitVectorsFacingTheViewer) {
  const Png n = load(GetParam().normals);
  ASSERT_FALSE(n.rgba.empty());
  EXPECT_EQ(n.channels, 3) << "the shader reads only rgb: normal maps carry no alpha";
  double worst = 0.0;
  int facing_away = 0;
  for (int y = 0; y < n.height; ++y) {
    for (int x = 0; x < n.width; ++x) {
      const Normal v = decode(n.at(x, y));
      worst = std::max(worst, std::abs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 1.0));
      if (v.z <= 0.0) ++facing_away;
    }
  }
  // 8-bit steps of 2/255 per component move the length by at most about 0.007.
  EXPECT_LT(worst, 0.01);
  EXPECT_EQ(facing_away, 0);
}

TEST_P(NormalMapTest, LeansTheWayTheDrawingsReliefFalls) {
  const NormalMapCase& c = GetParam();
  const Png n = load(c.normals);
  const Png colour = load(c.colour);
  ASSERT_EQ(n.width, colour.width);
  ASSERT_EQ(n.height, colour.height);
  auto signal = [&](int x, int y) {
    const std::uint8_t* p = colour.at(x, y);
    return c.signal == NormalMapCase::alpha ? p[3] : 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  };
  int considered = 0;
  int agreeing = 0;
  for (int y = 1; y + 1 < n.height; ++y) {
    for (int x = 1; x + 1 < n.width; ++x) {
      const double gx = (signal(x + 1, y) - signal(x - 1, y)) * 0.5;
      const double g_down = (signal(x, y + 1) - signal(x, y - 1)) * 0.5;
      if (std::sqrt(gx * gx + g_down * g_down) < c.min_gradient) continue;
      const Normal v = decode(n.at(x, y));
      // Flat texels lean nowhere (the gecko's transparent surroundings are flat on purpose).
      if (std::sqrt(v.x * v.x + v.y * v.y) < 0.1) continue;
      // Down the gradient, in the normal map's frame (+y towards the top of the image).
      const double lean = -gx * v.x + g_down * v.y;
      ++considered;
      if (lean > 0.0) ++agreeing;
    }
  }
  ASSERT_GT(considered, 500);
  EXPECT_GE(static_cast<double>(agreeing) / considered, c.min_agreeing)
      << agreeing << " of " << considered << " pixels lean down the relief";
}

INSTANTIATE_TEST_SUITE_P(ContentNormalMaps, NormalMapTest, testing::ValuesIn(kNormalMaps),
                         [](const testing::TestParamInfo<NormalMapCase>& info) {
                           return std::string(info.param.name);
                         });

struct CutOutCase {
  const char* name;
  const char* colour;
  const char* normals;
  double min_opaque;  // share of the picture that is opaque
};
void PrintTo(const CutOutCase& c, std::ostream* os) { *os << c.colour; }

const CutOutCase kCutOuts[] = {
    {"gecko", "gecko.png", "gecko_n.png", 1.0 / 8.0},
    {"barrier_tiles", "barriers.png", "barriers_n.png", 0.4},
    {"raptor", "raptorhalf.png", "raptorhalf_n.png", 0.15},
};

class CutOutNormalMapTest : public testing::TestWithParam<CutOutCase> {};

// Filtering and the receiver read the normal map where the colour map is transparent too: there it must
// be flat, or a lit halo would show round every cut-out.
TEST_P(CutOutNormalMapTest, IsExactlyFlatWhereTransparentAndShapedWhereOpaque) {
  const Png colour = load(GetParam().colour);
  const Png n = load(GetParam().normals);
  ASSERT_EQ(colour.channels, 4);
  ASSERT_EQ(n.width, colour.width);
  ASSERT_EQ(n.height, colour.height);
  int transparent_not_flat = 0;
  int opaque = 0;
  int opaque_shaped = 0;
  for (int y = 0; y < n.height; ++y) {
    for (int x = 0; x < n.width; ++x) {
      const std::uint8_t* t = n.at(x, y);
      const bool flat = t[0] == 128 && t[1] == 128 && t[2] == 255;
      const std::uint8_t a = colour.at(x, y)[3];
      if (a == 0 && !flat) ++transparent_not_flat;
      if (a == 255) {
        ++opaque;
        if (!flat) ++opaque_shaped;
      }
    }
  }
  EXPECT_EQ(transparent_not_flat, 0);
  // The drawing covers a good part of the picture, and its relief is everywhere.
  EXPECT_GT(opaque, colour.width * colour.height * GetParam().min_opaque);
  EXPECT_GT(opaque_shaped, opaque * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(ContentCutOuts, CutOutNormalMapTest, testing::ValuesIn(kCutOuts),
                         [](const testing::TestParamInfo<CutOutCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Seamless textures

// Mean absolute channel difference between column (or row) a and b of an image.
double line_difference(const Png& p, bool columns, int a, int b) {
  const int n = columns ? p.height : p.width;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* pa = columns ? p.at(a, i) : p.at(i, a);
    const std::uint8_t* pb = columns ? p.at(b, i) : p.at(i, b);
    for (int c = 0; c < 3; ++c) sum += std::abs(pa[c] - pb[c]);
  }
  return sum / (3.0 * n);
}

TEST(RepeatedTextures, ContinueAcrossTheirWrapSeamsAsSmoothlyAsInside) {
  for (const char* name : {"wall7_resized.png", "wall7_resized_n.png", "ground.png"}) {
    const Png p = load(name);
    ASSERT_FALSE(p.rgba.empty()) << name;
    for (bool columns : {true, false}) {
      const int size = columns ? p.width : p.height;
      std::vector<double> inside;
      for (int i = 0; i + 1 < size; ++i) inside.push_back(line_difference(p, columns, i, i + 1));
      std::sort(inside.begin(), inside.end());
      const double seam = line_difference(p, columns, size - 1, 0);
      const double typical = inside[inside.size() / 2];
      const double high = inside[inside.size() * 95 / 100];
      EXPECT_LE(seam, high) << name << (columns ? ": left/right" : ": top/bottom") << " seam " << seam
                            << " against a median neighbour difference of " << typical;
      // Also a seam built to look right across one line only (a cross-fade of the last columns)
      // shows up two lines in: the wrapped neighbours must differ as the inside ones do.
      const double seam2 = line_difference(p, columns, size - 2, 1);
      std::vector<double> inside2;
      for (int i = 0; i + 3 < size; ++i) inside2.push_back(line_difference(p, columns, i, i + 3));
      std::sort(inside2.begin(), inside2.end());
      EXPECT_LE(seam2, inside2[inside2.size() * 95 / 100]) << name;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Manifest and pictures

struct Expected {
  const char* file;
  int width;
  int height;
  int channels;
};
// The sizes the scene's sprite frames and receivers are built on.
const Expected kExpectedImages[] = {
    {"wall7_resized.png", 512, 512, 3}, {"wall7_resized_n.png", 512, 512, 3}, {"gecko.png", 619, 642, 4},
    {"gecko_n.png", 619, 642, 3},       {"light-sprites.png", 512, 1024, 4},  {"woodbox.png", 256, 256, 3},
    {"whiterect.png", 64, 64, 3},       {"barriers.png", 192, 192, 4},        {"barriers_n.png", 192, 192, 3},
    {"ground.png", 32, 32, 3},          {"splash-logo.png", 140, 200, 4},     {"raptorhalf.png", 1024, 512, 4},
    {"raptorhalf_n.png", 1024, 512, 3},
};

struct Frame {
  std::string name;
  int x, y, width, height;
};
const Frame kExpectedFrames[] = {
    {"unityspritelight", 0, 0, 326, 326},
    {"Cocos_Logo", 326, 0, 150, 150},
    {"lighttag", 326, 150, 150, 150},
};

nlohmann::json load_manifest() {
  const std::vector<std::uint8_t> bytes = read_file("content.json");
  return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

TEST(Manifest, ListsEveryImageWithItsRealSizeAndTheAtlasFrames) {
  const nlohmann::json m = load_manifest();
  ASSERT_FALSE(m.is_discarded()) << "content.json is not JSON";
  ASSERT_TRUE(m["images"].is_array());
  for (const Expected& e : kExpectedImages) {
    SCOPED_TRACE(e.file);
    const auto it = std::find_if(m["images"].begin(), m["images"].end(),
                                 [&](const nlohmann::json& j) { return j.value("file", "") == e.file; });
    ASSERT_NE(it, m["images"].end()) << "missing from the manifest";
    EXPECT_EQ((*it)["width"], e.width);
    EXPECT_EQ((*it)["height"], e.height);
    EXPECT_EQ((*it)["channels"], e.channels == 4 ? "RGBA" : "RGB");
    int w = 0, h = 0, c = 0;
    ASSERT_EQ(stbi_info((kDir + "/" + e.file).c_str(), &w, &h, &c), 1);
    EXPECT_EQ(w, e.width);
    EXPECT_EQ(h, e.height);
    EXPECT_EQ(c, e.channels);
    // A colour map and its normal map name each other.
    if (it->contains("normal_map")) {
      const std::string n = (*it)["normal_map"];
      const auto back = std::find_if(m["images"].begin(), m["images"].end(),
                                     [&](const nlohmann::json& j) { return j.value("file", "") == n; });
      ASSERT_NE(back, m["images"].end());
      EXPECT_EQ((*back)["normal_map_of"], e.file);
    }
  }
  const auto atlas = std::find_if(m["images"].begin(), m["images"].end(),
                                  [](const nlohmann::json& j) { return j.value("file", "") == "light-sprites.png"; });
  ASSERT_NE(atlas, m["images"].end());
  const nlohmann::json& frames = (*atlas)["frames"];
  ASSERT_EQ(frames.size(), std::size(kExpectedFrames));
  for (std::size_t i = 0; i < std::size(kExpectedFrames); ++i) {
    const Frame& f = kExpectedFrames[i];
    EXPECT_EQ(frames[i]["name"], f.name);
    EXPECT_EQ(frames[i]["x"], f.x);
    EXPECT_EQ(frames[i]["y"], f.y);
    EXPECT_EQ(frames[i]["width"], f.width);
    EXPECT_EQ(frames[i]["height"], f.height);
  }
  // The other files: present, and what they refer to is in the folder.
  ASSERT_TRUE(m["files"].is_array());
  for (const char* file : {"map.tmx", "raptorhalf.atlas", "raptorhalf.json", "splash-logo.base64.txt"}) {
    SCOPED_TRACE(file);
    const auto it = std::find_if(m["files"].begin(), m["files"].end(),
                                 [&](const nlohmann::json& j) { return j.value("file", "") == file; });
    ASSERT_NE(it, m["files"].end()) << "missing from the manifest";
    EXPECT_FALSE(read_file(file).empty());
    for (const nlohmann::json& r : (*it)["refers_to"]) EXPECT_FALSE(read_file(r.get<std::string>()).empty()) << r;
  }
  ASSERT_TRUE(m["fonts"].is_array());
  EXPECT_EQ(m["fonts"][0]["file"], "smilesans_mini.ttf");
}

bool in_frame(const Frame& f, int x, int y) { return x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height; }

TEST(LightSprites, FramesHoldTheirPicturesAndNothingElseGivesLight) {
  const Png atlas = load("light-sprites.png");
  ASSERT_EQ(atlas.width, 512);
  ASSERT_EQ(atlas.height, 1024);
  const Frame& burst = kExpectedFrames[0];
  const Frame& logo = kExpectedFrames[1];
  const Frame& tag = kExpectedFrames[2];

  // Outside the frames: transparent (a sprite light gives nothing where alpha is 0).
  int stray = 0;
  for (int y = 0; y < atlas.height; ++y) {
    for (int x = 0; x < atlas.width; ++x) {
      const bool framed = in_frame(burst, x, y) || in_frame(logo, x, y) || in_frame(tag, x, y);
      if (!framed && atlas.at(x, y)[3] != 0) ++stray;
      if (framed && atlas.at(x, y)[3] != 255) ++stray;
    }
  }
  EXPECT_EQ(stray, 0);

  // Starburst: white at the centre, black along the whole frame border (no visible square of
  // light), grey (no tint) everywhere, and rays: around a circle 60 px out, light varies strongly.
  const std::uint8_t* centre = atlas.at(burst.x + burst.width / 2, burst.y + burst.height / 2);
  EXPECT_GE(centre[0], 250);
  int border_lit = 0;
  int tinted = 0;
  for (int y = burst.y; y < burst.y + burst.height; ++y) {
    for (int x = burst.x; x < burst.x + burst.width; ++x) {
      const std::uint8_t* p = atlas.at(x, y);
      if (p[0] != p[1] || p[1] != p[2]) ++tinted;
      const bool border =
          x == burst.x || y == burst.y || x == burst.x + burst.width - 1 || y == burst.y + burst.height - 1;
      if (border && p[0] > 1) ++border_lit;
    }
  }
  EXPECT_EQ(border_lit, 0);
  EXPECT_EQ(tinted, 0);
  int darkest = 255, brightest = 0;
  for (int i = 0; i < 720; ++i) {
    const double a = i * (6.283185307179586 / 720.0);
    const int x = burst.x + burst.width / 2 + static_cast<int>(std::lround(60.0 * std::cos(a)));
    const int y = burst.y + burst.height / 2 + static_cast<int>(std::lround(60.0 * std::sin(a)));
    darkest = std::min<int>(darkest, atlas.at(x, y)[0]);
    brightest = std::max<int>(brightest, atlas.at(x, y)[0]);
  }
  EXPECT_GT(brightest - darkest, 80) << "no rays: the glow is the same all round";

  // Logo: on white (its corners), with strong colour in it.
  for (auto [x, y] : std::array<std::array<int, 2>, 4>{
           {{0, 0}, {logo.width - 1, 0}, {0, logo.height - 1}, {logo.width - 1, logo.height - 1}}}) {
    const std::uint8_t* p = atlas.at(logo.x + x, logo.y + y);
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
  }
  int saturated = 0;
  for (int y = logo.y; y < logo.y + logo.height; ++y) {
    for (int x = logo.x; x < logo.x + logo.width; ++x) {
      const std::uint8_t* p = atlas.at(x, y);
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 120) ++saturated;
    }
  }
  EXPECT_GT(saturated, logo.width * logo.height / 10);

  // Sun tag: slate blue at the corners, white at the centre.
  const std::uint8_t* corner = atlas.at(tag.x, tag.y);
  EXPECT_EQ(corner[0], 106);
  EXPECT_EQ(corner[1], 90);
  EXPECT_EQ(corner[2], 205);
  const std::uint8_t* sun = atlas.at(tag.x + tag.width / 2, tag.y + tag.height / 2);
  EXPECT_EQ(sun[0] + sun[1] + sun[2], 3 * 255);
}

TEST(WhiteRect, IsPureOpaqueWhite) {
  // Obstacles and markers tint it: any grey would darken every tint.
  const Png p = load("whiterect.png");
  ASSERT_FALSE(p.rgba.empty());
  EXPECT_TRUE(std::all_of(p.rgba.begin(), p.rgba.end(), [](std::uint8_t v) { return v == 255; }));
}

// ---------------------------------------------------------------------------------------------
// Barrier tiles and the tile map

std::vector<std::uint8_t> decode_base64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto at = kAlphabet.find(c);
    if (at == std::string::npos) continue;  // whitespace round TMX data
    acc = (acc << 6) | static_cast<std::uint32_t>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

constexpr int kMap = 30;

// A layer's gids as stored (flip flags included), or empty when it does not decode to 900 of them.
std::vector<std::uint32_t> layer_gids(const pugi::xml_node& layer) {
  const pugi::xml_node data = layer.child("data");
  EXPECT_STREQ(data.attribute("encoding").value(), "base64");
  EXPECT_STREQ(data.attribute("compression").value(), "zlib");
  const std::vector<std::uint8_t> packed = decode_base64(data.text().as_string());
  std::vector<std::uint8_t> raw(kMap * kMap * 4 + 16);
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      size != kMap * kMap * 4) {
    ADD_FAILURE() << "layer " << layer.attribute("name").value() << " does not inflate to 900 little-endian gids";
    return {};
  }
  std::vector<std::uint32_t> gids(kMap * kMap);
  for (std::size_t i = 0; i < gids.size(); ++i) {
    gids[i] = raw[4 * i] | (raw[4 * i + 1] << 8) | (raw[4 * i + 2] << 16) |
              (static_cast<std::uint32_t>(raw[4 * i + 3]) << 24);
  }
  return gids;
}

std::string property(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node p : node.child("properties").children("property")) {
    if (std::string(p.attribute("name").value()) == name) return p.attribute("value").value();
  }
  return {};
}

struct TileMap {
  pugi::xml_document doc;
  std::vector<std::uint32_t> floor, barrier;
  std::uint32_t at(int x, int y) const { return barrier[static_cast<std::size_t>(y * kMap + x)]; }
};

const TileMap& tile_map() {
  static const TileMap* map = [] {
    auto* m = new TileMap;
    if (!m->doc.load_file((kDir + "/map.tmx").c_str())) ADD_FAILURE() << "map.tmx is not XML";
    for (pugi::xml_node layer : m->doc.child("map").children("layer")) {
      const std::string name = layer.attribute("name").value();
      (name == "floor" ? m->floor : m->barrier) = layer_gids(layer);
    }
    return m;
  }();
  return *map;
}

TEST(TileMap, ReadsBackWithTheSizesTilesetsLayersAndObjectsTheSceneUses) {
  const TileMap& t = tile_map();
  const pugi::xml_node map = t.doc.child("map");
  ASSERT_TRUE(map);
  EXPECT_STREQ(map.attribute("version").value(), "1.0");
  EXPECT_STREQ(map.attribute("orientation").value(), "orthogonal");
  EXPECT_STREQ(map.attribute("renderorder").value(), "right-down");
  for (const char* a : {"width", "height"}) EXPECT_EQ(map.attribute(a).as_int(), 30) << a;
  for (const char* a : {"tilewidth", "tileheight"}) EXPECT_EQ(map.attribute(a).as_int(), 32) << a;
  EXPECT_EQ(map.attribute("nextobjectid").as_int(), 3);

  struct TilesetCase {
    const char* name;
    int firstgid, count, columns;
    const char* image;
    int size;
    const char* property;
  };
  const TilesetCase tilesets[] = {{"barriers", 1, 36, 6, "barriers.png", 192, "barrier"},
                                  {"ground", 37, 1, 1, "ground.png", 32, "floor"}};
  pugi::xml_node ts = map.child("tileset");
  for (const TilesetCase& c : tilesets) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ts);
    EXPECT_STREQ(ts.attribute("name").value(), c.name);
    EXPECT_EQ(ts.attribute("firstgid").as_int(), c.firstgid);
    EXPECT_EQ(ts.attribute("tilewidth").as_int(), 32);
    EXPECT_EQ(ts.attribute("tileheight").as_int(), 32);
    EXPECT_EQ(ts.attribute("tilecount").as_int(), c.count);
    EXPECT_EQ(ts.attribute("columns").as_int(), c.columns);
    const pugi::xml_node image = ts.child("image");
    EXPECT_STREQ(image.attribute("source").value(), c.image);
    EXPECT_EQ(image.attribute("width").as_int(), c.size);
    EXPECT_EQ(image.attribute("height").as_int(), c.size);
    int w = 0, h = 0, channels = 0;
    ASSERT_EQ(stbi_info((kDir + "/" + c.image).c_str(), &w, &h, &channels), 1);
    EXPECT_EQ(w, c.size);
    EXPECT_EQ(h, c.size);
    std::vector<bool> marked(static_cast<std::size_t>(c.count), false);
    for (pugi::xml_node tile : ts.children("tile")) {
      const int id = tile.attribute("id").as_int(-1);
      ASSERT_TRUE(id >= 0 && id < c.count) << id;
      if (property(tile, c.property) == "true") marked[static_cast<std::size_t>(id)] = true;
    }
    EXPECT_EQ(std::count(marked.begin(), marked.end(), true), c.count) << "tiles without " << c.property << " = true";
    ts = ts.next_sibling("tileset");
  }

  std::vector<std::string> layers;
  for (pugi::xml_node layer : map.children("layer")) {
    layers.push_back(layer.attribute("name").value());
    EXPECT_EQ(layer.attribute("width").as_int(), 30);
    EXPECT_EQ(layer.attribute("height").as_int(), 30);
    EXPECT_EQ(property(layer, layers.back().c_str()), "true") << layers.back();
  }
  EXPECT_EQ(layers, (std::vector<std::string>{"floor", "barrier"}));
  ASSERT_EQ(t.floor.size(), 900u);
  ASSERT_EQ(t.barrier.size(), 900u);
  EXPECT_TRUE(std::all_of(t.floor.begin(), t.floor.end(), [](std::uint32_t g) { return g == 37u; }));
  // Gids 1 … 36, no flip flags (they would sit in the top bits).
  EXPECT_TRUE(std::all_of(t.barrier.begin(), t.barrier.end(), [](std::uint32_t g) { return g <= 36u; }));
  EXPECT_EQ(std::count_if(t.barrier.begin(), t.barrier.end(), [](std::uint32_t g) { return g != 0u; }), 463);
  int frame_gaps = 0;
  for (int y = 0; y < kMap; ++y) {
    for (int x = 0; x < kMap; ++x) {
      const bool frame = y <= 1 || y == kMap - 1 || x == 0 || x == kMap - 1;
      if (frame && t.at(x, y) == 0u) ++frame_gaps;
    }
  }
  EXPECT_EQ(frame_gaps, 0) << "the frame is not closed";

  const pugi::xml_node players = map.child("objectgroup");
  EXPECT_STREQ(players.attribute("name").value(), "players");
  EXPECT_STREQ(players.attribute("visible").value(), "0");
  struct ObjectCase {
    int id;
    const char* name;
    int x, y;
  };
  const ObjectCase objects[] = {{1, "SpawnPoint", 143, 914}, {2, "SuccessPoint", 655, 80}};
  pugi::xml_node o = players.child("object");
  for (const ObjectCase& c : objects) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(o);
    EXPECT_EQ(o.attribute("id").as_int(), c.id);
    EXPECT_STREQ(o.attribute("name").value(), c.name);
    EXPECT_EQ(o.attribute("x").as_int(), c.x);
    EXPECT_EQ(o.attribute("y").as_int(), c.y);
    EXPECT_TRUE(o.child("ellipse"));
    EXPECT_FALSE(o.attribute("width"));
    EXPECT_FALSE(o.attribute("height"));
    o = o.next_sibling("object");
  }
  EXPECT_FALSE(o) << "more objects than the two points";
}

TileKind kind_of(std::uint32_t gid) { return orvanta::content::kTiles[gid - 1].kind; }
bool is_brick(TileKind k) { return k != TileKind::block && k != TileKind::boulder && k != TileKind::rubble; }

TEST(TileMap, PlacesTilesAsWhatTheyShowAndLeavesAWayFromSpawnToSuccess) {
  const TileMap& t = tile_map();
  ASSERT_EQ(t.barrier.size(), 900u);
  auto wall = [&](int x, int y) {
    return t.at(x, y) != 0u && kind_of(t.at(x, y)) != TileKind::boulder && kind_of(t.at(x, y)) != TileKind::rubble;
  };
  auto brick = [&](int x, int y) { return t.at(x, y) != 0u && is_brick(kind_of(t.at(x, y))); };
  int wrong = 0;
  for (int y = 0; y < kMap; ++y) {
    for (int x = 0; x < kMap; ++x) {
      const std::uint32_t g = t.at(x, y);
      const bool frame = y <= 1 || y == kMap - 1 || x == 0 || x == kMap - 1;
      if (frame) {
        if (kind_of(g) != TileKind::block) ++wrong;
        continue;
      }
      if (g == 0u) continue;
      bool ok = true;
      // A wall's middle continues both ways, an end only one way: the way the picture is open must
      // be free of wall, the way it is closed must hold one.
      switch (kind_of(g)) {
        case TileKind::block: ok = false; break;  // blocks belong to the frame
        case TileKind::brick_across: ok = wall(x - 1, y) && wall(x + 1, y); break;
        case TileKind::brick_across_west: ok = !wall(x - 1, y) && wall(x + 1, y); break;
        case TileKind::brick_across_east: ok = wall(x - 1, y) && !wall(x + 1, y); break;
        case TileKind::brick_down: ok = wall(x, y - 1) && wall(x, y + 1); break;
        case TileKind::brick_down_north: ok = !wall(x, y - 1) && wall(x, y + 1); break;
        case TileKind::brick_down_south: ok = wall(x, y - 1) && !wall(x, y + 1); break;
        case TileKind::brick_junction:
          ok = (brick(x - 1, y) || brick(x + 1, y)) && (brick(x, y - 1) || brick(x, y + 1));
          break;
        case TileKind::brick_pillar:
          ok = !brick(x - 1, y) && !brick(x + 1, y) && !brick(x, y - 1) && !brick(x, y + 1);
          break;
        default: break;
      }
      if (!ok) {
        ++wrong;
        ADD_FAILURE() << "cell (" << x << ", " << y << ") holds gid " << g << " that its neighbours contradict";
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  // The object points lie in empty cells, and every empty cell can be reached from the spawn point.
  const std::array<int, 2> spawn{143 / 32, 914 / 32};
  const std::array<int, 2> success{655 / 32, 80 / 32};
  ASSERT_EQ(t.at(spawn[0], spawn[1]), 0u);
  ASSERT_EQ(t.at(success[0], success[1]), 0u);
  std::vector<bool> seen(900, false);
  std::vector<std::array<int, 2>> stack = {spawn};
  seen[static_cast<std::size_t>(spawn[1] * kMap + spawn[0])] = true;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    for (auto [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      const std::size_t i = static_cast<std::size_t>(ny * kMap + nx);
      if (t.at(nx, ny) != 0u || seen[i]) continue;
      seen[i] = true;
      stack.push_back({nx, ny});
    }
  }
  EXPECT_TRUE(seen[static_cast<std::size_t>(success[1] * kMap + success[0])]) << "no way from spawn to success";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 437) << "empty cells walled off from the spawn point";
}

TEST(BarrierTiles, WallsFillTheirTilesAndEndsOpenTowardsTheirEnd) {
  const Png p = load("barriers.png");
  ASSERT_EQ(p.width, 192);
  ASSERT_EQ(p.height, 192);
  // Openness of each border of a tile: how many of its 32 pixels are fully transparent.
  enum Side { west, east, north, south };
  auto open = [&](int id, Side side) {
    const int ox = (id % 6) * 32, oy = (id / 6) * 32;
    int n = 0;
    for (int i = 0; i < 32; ++i) {
      const int x = side == west ? 0 : side == east ? 31 : i;
      const int y = side == north ? 0 : side == south ? 31 : i;
      if (p.at(ox + x, oy + y)[3] == 0) ++n;
    }
    return n;
  };
  for (int id = 0; id < 36; ++id) {
    SCOPED_TRACE("tile " + std::to_string(id));
    const TileKind k = orvanta::content::kTiles[id].kind;
    const int ox = (id % 6) * 32, oy = (id / 6) * 32;
    int opaque = 0, covered = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        opaque += p.at(ox + x, oy + y)[3] == 255;
        covered += p.at(ox + x, oy + y)[3] > 0;
      }
    }
    const bool fills = k == TileKind::block || k == TileKind::brick_across || k == TileKind::brick_down ||
                       k == TileKind::brick_junction;
    if (fills) {
      EXPECT_EQ(opaque, 1024) << "a wall tile must meet its neighbours without a gap";
      continue;
    }
    EXPECT_GT(covered, 1024 / 5) << "hardly anything drawn";
    EXPECT_LT(opaque, 1024) << "no transparency round a free-standing piece";
    // Which borders an end piece closes (the wall goes on) and opens (the wall stops).
    struct Ends {
      TileKind kind;
      Side closed, opened;
    };
    const Ends ends[] = {{TileKind::brick_across_west, east, west},
                         {TileKind::brick_across_east, west, east},
                         {TileKind::brick_down_north, south, north},
                         {TileKind::brick_down_south, north, south}};
    for (const Ends& e : ends) {
      if (k != e.kind) continue;
      EXPECT_EQ(open(id, e.closed), 0);
      EXPECT_GE(open(id, e.opened), 16);
    }
    // Rocks and their shadows stand clear of every border (else they would be cut off beside an
    // empty cell); a pillar's broken brickwork touches its border here and there at most.
    if (k == TileKind::boulder || k == TileKind::rubble || k == TileKind::brick_pillar) {
      const int clear = k == TileKind::brick_pillar ? 20 : 32;
      for (Side s : {west, east, north, south})
        EXPECT_GE(open(id, s), clear) << "a free-standing piece reaches its border";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Skeleton

using orvanta::content::AtlasPage;
using orvanta::content::Skeleton;
using orvanta::content::WorldBone;

struct SkeletonFiles {
  Skeleton skeleton;
  AtlasPage atlas;
  Png page;
};

const SkeletonFiles& skeleton_files() {
  static const SkeletonFiles* files = [] {
    auto* f = new SkeletonFiles;
    std::string error;
    const std::vector<std::uint8_t> json = read_file("raptorhalf.json");
    if (!orvanta::content::parse_skeleton({json.begin(), json.end()}, f->skeleton, error)) ADD_FAILURE() << error;
    const std::vector<std::uint8_t> atlas = read_file("raptorhalf.atlas");
    if (!orvanta::content::parse_atlas({atlas.begin(), atlas.end()}, f->atlas, error)) ADD_FAILURE() << error;
    f->page = load("raptorhalf.png");
    return f;
  }();
  return *files;
}

// The skeleton's stated bounds; the scene's node takes its size and anchor from them.
constexpr double kBoundsX = -805.67, kBoundsY = -75.08, kBoundsWidth = 1223.73, kBoundsHeight = 1056.91;

TEST(Skeleton, HasTheBoneChainSkinAndAnimationsTheSceneUses) {
  const Skeleton& s = skeleton_files().skeleton;
  EXPECT_EQ(s.spine, "3.8.99");
  EXPECT_DOUBLE_EQ(s.x, kBoundsX);
  EXPECT_DOUBLE_EQ(s.y, kBoundsY);
  EXPECT_DOUBLE_EQ(s.width, kBoundsWidth);
  EXPECT_DOUBLE_EQ(s.height, kBoundsHeight);
  // The socket's bone path root/hip/torso1/torso2/neck/head: each the parent of the next.
  const char* chain[] = {"root", "hip", "torso1", "torso2", "neck", "head"};
  int parent = -1;
  for (const char* name : chain) {
    const int b = s.bone(name);
    ASSERT_GE(b, 0) << name;
    EXPECT_EQ(s.bones[static_cast<std::size_t>(b)].parent, parent) << name;
    parent = b;
  }
  EXPECT_NE(std::find(s.skins.begin(), s.skins.end(), "default"), s.skins.end());
  for (const char* name : {"walk", "Jump", "empty", "gungrab"}) EXPECT_NE(s.animation(name), nullptr) << name;
  ASSERT_NE(s.animation("empty"), nullptr);
  EXPECT_TRUE(s.animation("empty")->bones.empty());

  // Every slot shows an attachment of the default skin, and each names a region of the page.
  const AtlasPage& atlas = skeleton_files().atlas;
  for (const auto& slot : s.slots) {
    SCOPED_TRACE(slot.name);
    const auto* a = s.attachment(slot.name, slot.attachment);
    ASSERT_NE(a, nullptr) << "no attachment " << slot.attachment;
    EXPECT_NE(atlas.region(a->name), nullptr) << "no region " << a->name;
  }
  EXPECT_GE(s.slots.size(), 10u);

  // walk: about a second, and every timeline ends where it starts, so that the loop has no jump.
  const auto* walk = s.animation("walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_NEAR(walk->duration, 1.0, 0.2);
  int moving = 0;
  for (const auto& t : walk->bones) {
    SCOPED_TRACE(s.bones[static_cast<std::size_t>(t.bone)].name);
    if (!t.rotate.empty()) {
      EXPECT_EQ(t.rotate.front().time, 0.0);
      EXPECT_EQ(t.rotate.back().time, walk->duration);
      EXPECT_NEAR(t.rotate.front().angle, t.rotate.back().angle, 1e-9);
      double lo = 1e9, hi = -1e9;
      for (const auto& k : t.rotate) {
        lo = std::min(lo, k.angle);
        hi = std::max(hi, k.angle);
      }
      if (hi - lo > 2.0) ++moving;
    }
    if (!t.translate.empty()) {
      EXPECT_NEAR(t.translate.front().x, t.translate.back().x, 1e-9);
      EXPECT_NEAR(t.translate.front().y, t.translate.back().y, 1e-9);
    }
  }
  // Legs, hip, tail, neck and head all take part.
  EXPECT_GE(moving, 10);
}

TEST(Skeleton, SetupPoseAttachmentsSpanTheStatedBounds) {
  const Skeleton& s = skeleton_files().skeleton;
  const std::vector<WorldBone> world = orvanta::content::pose(s, nullptr, 0.0);
  double lo_x = 1e9, lo_y = 1e9, hi_x = -1e9, hi_y = -1e9;
  for (const auto& slot : s.slots) {
    const auto* a = s.attachment(slot.name, slot.attachment);
    ASSERT_NE(a, nullptr);
    for (const auto& p : orvanta::content::attachment_corners(world[static_cast<std::size_t>(slot.bone)], *a)) {
      lo_x = std::min(lo_x, p.x);
      lo_y = std::min(lo_y, p.y);
      hi_x = std::max(hi_x, p.x);
      hi_y = std::max(hi_y, p.y);
    }
  }
  EXPECT_NEAR(lo_x, kBoundsX, 2.0);
  EXPECT_NEAR(lo_y, kBoundsY, 2.0);
  EXPECT_NEAR(hi_x, kBoundsX + kBoundsWidth, 2.0);
  EXPECT_NEAR(hi_y, kBoundsY + kBoundsHeight, 2.0);
}

TEST(SkeletonAtlas, RegionsLieApartOnThePageAndHoldTheirParts) {
  const SkeletonFiles& f = skeleton_files();
  const AtlasPage& atlas = f.atlas;
  EXPECT_EQ(atlas.image, "raptorhalf.png");
  EXPECT_EQ(atlas.width, 1024);
  EXPECT_EQ(atlas.height, 512);
  EXPECT_EQ(atlas.width, f.page.width);
  EXPECT_EQ(atlas.height, f.page.height);
  EXPECT_EQ(atlas.format, "RGBA8888");
  EXPECT_EQ(atlas.filter, "Linear,Linear");
  EXPECT_EQ(atlas.repeat, "none");
  ASSERT_FALSE(atlas.regions.empty());
  for (std::size_t i = 0; i < atlas.regions.size(); ++i) {
    const auto& r = atlas.regions[i];
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.rotate);
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= atlas.width &&
                r.y + r.height <= atlas.height)
        << "outside the page";
    for (std::size_t j = 0; j < i; ++j) {
      const auto& o = atlas.regions[j];
      const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y || o.y + o.height <= r.y;
      EXPECT_TRUE(apart) << "overlaps " << o.name;
    }
    // The part is there, and its outermost pixels are clear, so that linear filtering at the
    // region's edge never draws in a neighbour.
    int opaque = 0, edge = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
      for (int x = r.x; x < r.x + r.width; ++x) {
        const std::uint8_t a = f.page.at(x, y)[3];
        opaque += a == 255;
        const bool border = x == r.x || y == r.y || x == r.x + r.width - 1 || y == r.y + r.height - 1;
        if (border && a != 0) ++edge;
      }
    }
    EXPECT_GT(opaque, r.width * r.height / 8);
    EXPECT_EQ(edge, 0);
  }
  // Attachments show their regions undistorted.
  for (const auto& a : f.skeleton.attachments) {
    const auto* r = atlas.region(a.name);
    ASSERT_NE(r, nullptr) << a.name;
    EXPECT_NEAR(a.width / r->width, a.height / r->height, 0.02) << a.name;
  }
  // The manifest lists the same regions.
  const nlohmann::json m = load_manifest();
  const auto page = std::find_if(m["images"].begin(), m["images"].end(),
                                 [](const nlohmann::json& j) { return j.value("file", "") == "raptorhalf.png"; });
  ASSERT_NE(page, m["images"].end());
  ASSERT_EQ((*page)["regions"].size(), atlas.regions.size());
  for (std::size_t i = 0; i < atlas.regions.size(); ++i) {
    const nlohmann::json& j = (*page)["regions"][i];
    EXPECT_EQ(j["name"], atlas.regions[i].name);
    EXPECT_EQ(j["x"], atlas.regions[i].x);
    EXPECT_EQ(j["y"], atlas.regions[i].y);
    EXPECT_EQ(j["width"], atlas.regions[i].width);
    EXPECT_EQ(j["height"], atlas.regions[i].height);
  }
}

// The lowest opaque point of a slot's attachment in the given pose, in skeleton units.
double lowest_opaque(const SkeletonFiles& f, const std::vector<WorldBone>& world, const char* slot_name) {
  const Skeleton& s = f.skeleton;
  for (const auto& slot : s.slots) {
    if (slot.name != slot_name) continue;
    const auto* a = s.attachment(slot.name, slot.attachment);
    const auto* r = f.atlas.region(a->name);
    double low = 1e9;
    for (int y = 0; y < r->height; ++y) {
      for (int x = 0; x < r->width; ++x) {
        if (f.page.at(r->x + x, r->y + y)[3] < 128) continue;
        const auto p = orvanta::content::attachment_point(world[static_cast<std::size_t>(slot.bone)], *a,
                                                          (x + 0.5) / r->width, 1.0 - (y + 0.5) / r->height);
        low = std::min(low, p.y);
      }
    }
    return low;
  }
  ADD_FAILURE() << "no slot " << slot_name;
  return 0.0;
}

TEST(Skeleton, WalkKeepsAFootOnTheGroundAndLiftsEachFootInTurn) {
  const SkeletonFiles& f = skeleton_files();
  const Skeleton& s = f.skeleton;
  const auto* walk = s.animation("walk");
  ASSERT_NE(walk, nullptr);
  const std::vector<WorldBone> rest = orvanta::content::pose(s, nullptr, 0.0);
  const double ground = std::min(lowest_opaque(f, rest, "front_foot"), lowest_opaque(f, rest, "back_foot"));
  double front_lift = 0.0, back_lift = 0.0, worst_float = 0.0, worst_sink = 0.0;
  double head_lo = 1e9, head_hi = -1e9;
  const int head = s.bone("head");
  for (int i = 0; i < 48; ++i) {
    const std::vector<WorldBone> w = orvanta::content::pose(s, walk, walk->duration * i / 48.0);
    const double front = lowest_opaque(f, w, "front_foot") - ground;
    const double back = lowest_opaque(f, w, "back_foot") - ground;
    front_lift = std::max(front_lift, front);
    back_lift = std::max(back_lift, back);
    worst_float = std::max(worst_float, std::min(front, back));
    worst_sink = std::min(worst_sink, std::min(front, back));
    head_lo = std::min(head_lo, w[static_cast<std::size_t>(head)].y);
    head_hi = std::max(head_hi, w[static_cast<std::size_t>(head)].y);
  }
  EXPECT_LT(worst_float, 8.0) << "both feet off the ground";
  EXPECT_GT(worst_sink, -8.0) << "a foot sinks into the ground";
  EXPECT_GT(front_lift, 40.0) << "the front foot never steps";
  EXPECT_GT(back_lift, 40.0) << "the back foot never steps";
  // The head bone carries the lights of the socket: it must bob with the walk.
  EXPECT_GT(head_hi - head_lo, 5.0);
}

TEST(Skeleton, JumpLeavesTheGroundAndComesBack) {
  const SkeletonFiles& f = skeleton_files();
  const Skeleton& s = f.skeleton;
  const auto* jump = s.animation("Jump");
  ASSERT_NE(jump, nullptr);
  const std::vector<WorldBone> rest = orvanta::content::pose(s, nullptr, 0.0);
  const double ground = std::min(lowest_opaque(f, rest, "front_foot"), lowest_opaque(f, rest, "back_foot"));
  double highest = 0.0;
  for (int i = 0; i <= 24; ++i) {
    const std::vector<WorldBone> w = orvanta::content::pose(s, jump, jump->duration * i / 24.0);
    highest = std::max(highest, std::min(lowest_opaque(f, w, "front_foot"), lowest_opaque(f, w, "back_foot")) - ground);
  }
  EXPECT_GT(highest, 60.0);
  const std::vector<WorldBone> end = orvanta::content::pose(s, jump, jump->duration);
  EXPECT_NEAR(std::min(lowest_opaque(f, end, "front_foot"), lowest_opaque(f, end, "back_foot")), ground, 2.0);
}

// ---------------------------------------------------------------------------------------------
// Splash logo

TEST(SplashLogo, IsLightAndColourfulOnTheSplashColourWithClearMargins) {
  const Png p = load("splash-logo.png");
  ASSERT_EQ(p.width, 140);
  ASSERT_EQ(p.height, 200);
  ASSERT_EQ(p.channels, 4);
  int margin = 0;
  int light_word = 0;
  int red = 0, green = 0, blue = 0, warm = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::uint8_t* t = p.at(x, y);
      if ((x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) && t[3] != 0) ++margin;
      // As seen on the splash screen's (4, 9, 10).
      const double a = t[3] / 255.0;
      const double r = t[0] * a + 4 * (1 - a), g = t[1] * a + 9 * (1 - a), b = t[2] * a + 10 * (1 - a);
      if (y >= 140) {
        if (0.299 * r + 0.587 * g + 0.114 * b > 180.0) ++light_word;
        continue;
      }
      red += r > 200 && g < 130 && b < 130;
      green += g > 180 && r < 130 && b < 170;
      blue += b > 200 && r < 130;
      warm += r > 230 && g > 150 && b < 120;
    }
  }
  EXPECT_EQ(margin, 0) << "the logo touches its border";
  EXPECT_GT(light_word, 300) << "the word does not stand out from the dark background";
  // The mark: three coloured rays and a warm bulb.
  EXPECT_GT(red, 100);
  EXPECT_GT(green, 100);
  EXPECT_GT(blue, 100);
  EXPECT_GT(warm, 300);
}

TEST(SplashLogo, DataUriCarriesExactlyThePngBytes) {
  const std::vector<std::uint8_t> text = read_file("splash-logo.base64.txt");
  const std::string uri(text.begin(), text.end());
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(uri.compare(0, prefix.size(), prefix), 0);
  const std::string payload = uri.substr(prefix.size());
  EXPECT_EQ(payload.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos)
      << "line breaks or other characters in the URI";
  EXPECT_EQ(payload.size() % 4, 0u);
  EXPECT_EQ(decode_base64(payload), read_file("splash-logo.png"));
}

// ---------------------------------------------------------------------------------------------
// Font

struct Coverage {
  const char* what;
  const char* utf8;
};
const Coverage kFontCoverage[] = {
    {"title", "Orvanta"},
    {"subtitle", "可编辑光照系统"},
    {"extra Chinese", "器"},
    {"em dash", "\u2014"},
    {"digits", "0123456789"},
    {"letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
    {"punctuation", "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
};

std::vector<int> code_points(const char* s) {
  std::vector<int> out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p != 0;) {
    int cp = *p;
    int extra = 0;
    if (cp >= 0xF0) {
      cp &= 0x07;
      extra = 3;
    } else if (cp >= 0xE0) {
      cp &= 0x0F;
      extra = 2;
    } else if (cp >= 0xC0) {
      cp &= 0x1F;
      extra = 1;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    out.push_back(cp);
  }
  return out;
}

TEST(Font, IsTrueTypeWithAnOutlineForEveryCharacterOfTheLabels) {
  const std::vector<std::uint8_t> ttf = read_file("smilesans_mini.ttf");
  ASSERT_GT(ttf.size(), 12u);
  // A single TrueType font (not a collection, not CFF-flavoured OpenType).
  EXPECT_EQ(ttf[0], 0x00);
  EXPECT_EQ(ttf[1], 0x01);
  EXPECT_EQ(ttf[2], 0x00);
  EXPECT_EQ(ttf[3], 0x00);
  const unsigned char* data = ttf.data();
  EXPECT_NE(stbtt__find_table(const_cast<unsigned char*>(data), 0, "glyf"), 0u);
  EXPECT_EQ(stbtt__find_table(const_cast<unsigned char*>(data), 0, "CFF "), 0u);

  stbtt_fontinfo font{};
  ASSERT_EQ(stbtt_GetNumberOfFonts(data), 1);
  ASSERT_NE(stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0)), 0);
  for (const Coverage& c : kFontCoverage) {
    for (int cp : code_points(c.utf8)) {
      const int glyph = stbtt_FindGlyphIndex(&font, cp);
      EXPECT_NE(glyph, 0) << c.what << ": no glyph for U+" << std::hex << cp;
      EXPECT_FALSE(glyph != 0 && stbtt_IsGlyphEmpty(&font, glyph))
          << c.what << ": empty glyph for U+" << std::hex << cp;
    }
  }
  // The space has a glyph with an advance and no outline.
  const int space = stbtt_FindGlyphIndex(&font, ' ');
  ASSERT_NE(space, 0);
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font, space, &advance, &bearing);
  EXPECT_GT(advance, 0);
}

}  // namespace
