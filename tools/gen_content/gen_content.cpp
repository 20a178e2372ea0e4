// orvanta-gen-content — draws the demonstration's own images and writes them with their manifest.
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
//   content.json                          the manifest: every file of the content folder, its size and
//                                         role, each colour map's normal map, the atlas frames; the
//                                         bundle packer reads it
//
// The manifest also lists smilesans_mini.ttf, which subset_font.py makes (this program does not).
// Output is a pure function of this program, byte for byte (see content_math.h); stb_image_write's PNG
// encoder adds no time stamp. Nothing is read, and nothing is written outside OUTPUT_DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "drawings.h"

namespace {

using namespace orvanta::content;

struct Entry {
    std::string file;
    const Image* image;
    std::string frame;       // sprite frame name, empty for normal maps and atlases
    std::string normal_map;  // file of this colour map's normal map, or empty
    std::string normal_map_of;
    std::string role;
};

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string manifest(const std::vector<Entry>& entries) {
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
        if (e.file == "light-sprites.png") {
            j += "      \"frames\": [\n";
            for (std::size_t f = 0; f < std::size(kLightSpriteFrames); ++f) {
                const FrameRect& r = kLightSpriteFrames[f];
                j += "        {\"name\": " + quoted(r.name) + ", \"x\": " + std::to_string(r.x) +
                     ", \"y\": " + std::to_string(r.y) + ", \"width\": " + std::to_string(r.width) +
                     ", \"height\": " + std::to_string(r.height) + "}";
                j += f + 1 < std::size(kLightSpriteFrames) ? ",\n" : "\n";
            }
            j += "      ],\n";
        }
        j += "      \"role\": " + quoted(e.role) + "\n";
        j += i + 1 < entries.size() ? "    },\n" : "    }\n";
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

    const std::vector<Entry> entries = {
        {"wall7_resized.png", &ground.colour, "wall7_resized", "wall7_resized_n.png", "",
         "stone ground: irregular cobbles in mortar; background of every area, repeated; tiles seamlessly"},
        {"wall7_resized_n.png", &ground.normals, "", "", "wall7_resized.png", "normal map of the stone ground"},
        {"gecko.png", &gecko.colour, "gecko", "gecko_n.png", "",
         "a green and yellow gecko seen from above, on transparency"},
        {"gecko_n.png", &gecko.normals, "", "", "gecko.png",
         "normal map of the gecko; flat (128, 128, 255) wherever the gecko is transparent"},
        {"light-sprites.png", &atlas, "", "", "",
         "atlas of the sprite lights; outside the frames transparent black"},
        {"woodbox.png", &box, "woodbox", "", "", "a wooden crate seen from the front: the look of one obstacle"},
        {"whiterect.png", &white, "whiterect", "", "",
         "plain white: obstacles, the socket marker, backgrounds and markers of the controls"},
    };
    for (const Entry& e : entries) {
        const std::string error = write_png(out / e.file, *e.image);
        if (!error.empty()) {
            std::fprintf(stderr, "orvanta-gen-content: %s\n", error.c_str());
            return 1;
        }
    }
    std::ofstream json(out / "content.json", std::ios::binary | std::ios::trunc);
    json << manifest(entries);
    if (!json) {
        std::fprintf(stderr, "orvanta-gen-content: cannot write %s\n", (out / "content.json").string().c_str());
        return 1;
    }
    return 0;
}
