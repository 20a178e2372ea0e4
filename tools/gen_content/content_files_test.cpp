// Checks of the kept content files in assets/Orvanta-samples/content/ — what the scene and the receiver
// shader rely on, independent of how the generator draws:
//   - normal maps decode to unit vectors facing the viewer, and lean the way the drawing's relief does
//     (the receiver reads +y as the top of the image: a flipped green channel lights every bump from the
//     wrong side);
//   - the stone ground continues across its wrap seams as smoothly as anywhere inside;
//   - the manifest names every image with its real size, the atlas frames where the scene expects them,
//     and the frames hold their pictures (a sprite light's frame must be black at its edges);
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

namespace {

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
    const char* normals;
    const char* colour;
    // How the drawing's relief shows in the colour map: along the gecko's outline coverage rises
    // inwards; on the stone ground the mortar is darker than the stones. Either way the surface falls
    // towards lower values, so the normals must lean down the gradient of this signal.
    enum Signal { alpha, luminance } signal;
    double min_gradient;   // only pixels where the signal changes this much per pixel take part
    double min_agreeing;   // share of those pixels whose normal leans down the gradient
};
void PrintTo(const NormalMapCase& c, std::ostream* os) { *os << c.normals; }

const NormalMapCase kNormalMaps[] = {
    {"wall7_resized_n.png", "wall7_resized.png", NormalMapCase::luminance, 12.0, 0.75},
    {"gecko_n.png", "gecko.png", NormalMapCase::alpha, 40.0, 0.95},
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
    ASSERT_GT(considered, 1000);
    EXPECT_GE(static_cast<double>(agreeing) / considered, c.min_agreeing)
        << agreeing << " of " << considered << " pixels lean down the relief";
}

INSTANTIATE_TEST_SUITE_P(ContentNormalMaps, NormalMapTest, testing::ValuesIn(kNormalMaps),
                         [](const testing::TestParamInfo<NormalMapCase>& info) {
                             return info.param.signal == NormalMapCase::alpha ? std::string("gecko")
                                                                              : std::string("stone_ground");
                         });

TEST(GeckoNormalMap, IsExactlyFlatWhereTheGeckoIsTransparentAndShapedWhereItIsOpaque) {
    const Png colour = load("gecko.png");
    const Png n = load("gecko_n.png");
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
    // The gecko covers a good part of the picture, and its relief is everywhere.
    EXPECT_GT(opaque, colour.width * colour.height / 8);
    EXPECT_GT(opaque_shaped, opaque * 9 / 10);
}

// ---------------------------------------------------------------------------------------------
// Seamless stone ground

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

TEST(StoneGround, ContinuesAcrossItsWrapSeamsAsSmoothlyAsInside) {
    for (const char* name : {"wall7_resized.png", "wall7_resized_n.png"}) {
        const Png p = load(name);
        ASSERT_EQ(p.width, 512);
        ASSERT_EQ(p.height, 512);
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
    {"wall7_resized.png", 512, 512, 3},   {"wall7_resized_n.png", 512, 512, 3},
    {"gecko.png", 619, 642, 4},           {"gecko_n.png", 619, 642, 3},
    {"light-sprites.png", 512, 1024, 4},  {"woodbox.png", 256, 256, 3},
    {"whiterect.png", 64, 64, 3},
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
            const bool border = x == burst.x || y == burst.y || x == burst.x + burst.width - 1 || y == burst.y + burst.height - 1;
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
    for (auto [x, y] : std::array<std::array<int, 2>, 4>{{{0, 0}, {logo.width - 1, 0}, {0, logo.height - 1}, {logo.width - 1, logo.height - 1}}}) {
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
        if (cp >= 0xF0) { cp &= 0x07; extra = 3; }
        else if (cp >= 0xE0) { cp &= 0x0F; extra = 2; }
        else if (cp >= 0xC0) { cp &= 0x1F; extra = 1; }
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
            EXPECT_FALSE(glyph != 0 && stbtt_IsGlyphEmpty(&font, glyph)) << c.what << ": empty glyph for U+" << std::hex << cp;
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
