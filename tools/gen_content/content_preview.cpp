// orvanta-content-preview — pictures of the kept content as the scene puts it together, for looking at
// while drawing: the skeleton in its setup pose and at frames of its animations (plain and lit through
// its normal map), the tile map with both layers, and the splash logo on the splash screen's colour.
//
// Usage: orvanta-content-preview CONTENT_DIR OUTPUT_DIR
//
// Writes into OUTPUT_DIR: skeleton_setup.png (plain above, lit below; the stated bounds as a frame,
// the ground as a line), skeleton_walk.png, skeleton_jump.png and skeleton_gungrab.png (eight frames
// each, lit), map.png (960 × 960) and splash.png (three times the logo's size). Not a test: nothing is
// checked here.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <zlib.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "tools/gen_content/image.h"
#include "tools/gen_content/spine_pose.h"

namespace {

using namespace orvanta::content;

// Composes decoded images and posed bones into PNGs by sampling source pictures at the position
// behind each output pixel. Pictures are held as straight-alpha RGBA doubles, and the skeleton,
// tile map and splash all read them through the same bilinear sampler and mix colour by alpha over
// what is already on the canvas. The skeleton and atlas must parse and both atlas pages must load
// before anything is drawn, since each skeleton picture needs all four. The map and the logo come
// afterwards and stand apart: if their inputs fail to load, that picture is left out and the run
// still ends with 0.
struct Picture {
  int width = 0, height = 0;
  std::vector<double> rgba;  // [0, 1]
  bool load(const std::string& path) {
    int c = 0;
    // The last argument forces four channels whatever the file holds, so indexing by 4 is right
    // even for an RGB image; c only receives the file's own count.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &c, 4);
    if (data == nullptr) return false;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0.0);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = data[i] / 255.0;
    stbi_image_free(data);
    return true;
  }
  // Bilinear sample at pixel coordinates (pixel centres at +0.5).
  void sample(double x, double y, double out[4]) const {
    // Moves pixel centres onto whole numbers: x = 2.5 becomes 2.0 and reads pixel 2 alone, while
    // 2.75 becomes 2.25 and mixes pixel 2 at 0.75 with pixel 3 at 0.25.
    x -= 0.5;
    y -= 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    for (int c = 0; c < 4; ++c) out[c] = 0.0;
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        // Clamping repeats the border pixels, so a sample within half a pixel of the edge, or
        // beyond it, stays inside the array.
        const int sx = std::clamp(x0 + dx, 0, width - 1);
        const int sy = std::clamp(y0 + dy, 0, height - 1);
        const double w = (dx ? fx : 1.0 - fx) * (dy ? fy : 1.0 - fy);
        for (int c = 0; c < 4; ++c) out[c] += w * rgba[(static_cast<std::size_t>(sy) * width + sx) * 4 + c];
      }
    }
  }
};

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string, not
// an error.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Draws the skeleton posed by `world` into `canvas` at `scale` pixels per unit, skeleton point
// (origin_x, origin_y) at canvas pixel (ox, oy); lit through the normal page when `lit`.
void draw_skeleton(Image& canvas, const Skeleton& s, const AtlasPage& atlas, const Picture& colour,
                   const Picture& normals, const std::vector<WorldBone>& world, double scale, double ox, double oy,
                   bool lit) {
  const double lx = -0.45, ly = 0.55, lz = 0.7;  // light from the upper left, in front
  // Slots are painted in list order, so a later slot covers an earlier one. A slot without a
  // region attachment or an atlas rectangle draws nothing.
  for (const SkeletonSlot& slot : s.slots) {
    const RegionAttachment* a = s.attachment(slot.name, slot.attachment);
    if (a == nullptr) continue;
    const AtlasRegionRect* r = atlas.region(a->name);
    if (r == nullptr) continue;
    // Bones are looked up by index, so `world` must come from a pose of this same skeleton.
    const WorldBone& b = world[static_cast<std::size_t>(slot.bone)];
    const auto k = attachment_corners(b, *a);
    // The two edges from corner 0 span the attachment. Each canvas pixel is later expressed as
    // k[0] + u·e1 + v·e2, which handles rotated and sheared quads alike.
    const glm::dvec2 e1 = k[1] - k[0];
    const glm::dvec2 e2 = k[3] - k[0];
    const double det = e1.x * e2.y - e1.y * e2.x;
    // Angle of the attachment's lower edge, used to turn the page's normals along with the bone.
    const double turn = std::atan2(e1.y, e1.x);
    double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    for (const glm::dvec2& p : k) {
      minx = std::min(minx, ox + p.x * scale);
      maxx = std::max(maxx, ox + p.x * scale);
      // Skeleton y grows upwards and canvas y downwards, hence the subtraction here and its
      // inverse in the pixel loop.
      miny = std::min(miny, oy - p.y * scale);
      maxy = std::max(maxy, oy - p.y * scale);
    }
    for (int py = std::max(0, static_cast<int>(miny)); py < std::min(canvas.height, static_cast<int>(maxy) + 1); ++py) {
      for (int px = std::max(0, static_cast<int>(minx)); px < std::min(canvas.width, static_cast<int>(maxx) + 1);
           ++px) {
        const double wx = (px + 0.5 - ox) / scale - k[0].x;
        const double wy = (oy - (py + 0.5)) / scale - k[0].y;
        // Cramer's rule for u and v. The half-open test below drops pixels of the bounding box
        // that lie outside the quad.
        const double u = (wx * e2.y - wy * e2.x) / det;
        const double v = (e1.x * wy - e1.y * wx) / det;
        if (u < 0.0 || u >= 1.0 || v < 0.0 || v >= 1.0) continue;
        double c[4];
        // v runs up from corner 0 while page rows run down, so v is flipped: v near 0 reads the
        // bottom row of the region.
        colour.sample(r->x + u * r->width, r->y + (1.0 - v) * r->height, c);
        if (c[3] <= 0.0) continue;
        double shade = 1.0;
        if (lit) {
          double n[4];
          normals.sample(r->x + u * r->width, r->y + (1.0 - v) * r->height, n);
          const double nx0 = n[0] * 2.0 - 1.0, ny0 = n[1] * 2.0 - 1.0, nz = n[2] * 2.0 - 1.0;
          const double nx = nx0 * std::cos(turn) - ny0 * std::sin(turn);
          const double ny = nx0 * std::sin(turn) + ny0 * std::cos(turn);
          // Ambient 0.3 plus diffuse 0.8. A normal facing the viewer, (0, 0, 1), gives 0.3 + 0.8 ×
          // 0.7 = 0.86; one turned away from the light keeps 0.3.
          shade = 0.3 + 0.8 * std::max(0.0, nx * lx + ny * ly + nz * lz);
        }
        for (int ch = 0; ch < 3; ++ch) {
          double& dst = canvas.at(px, py, ch);
          dst = dst * (1.0 - c[3]) + c[ch] * shade * c[3];
        }
      }
    }
  }
}

void frame_line(Image& img, double x0, double y0, double x1, double y1, glm::dvec3 colour) {
  // One step more than the longer extent leaves no gaps along the line, and keeps the divisor
  // above zero when both ends coincide.
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i) {
    const int x = static_cast<int>(x0 + (x1 - x0) * i / steps);
    const int y = static_cast<int>(y0 + (y1 - y0) * i / steps);
    if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.set_rgb(x, y, colour);
  }
}

void fill(Image& img, glm::dvec3 c) {
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) img.set_rgb(x, y, c);
  }
}

// Reads one layer's tile numbers: base64 text to bytes, zlib inflation, then four little-endian
// bytes per cell.
std::vector<std::uint32_t> layer_gids(const pugi::xml_node& layer) {
  std::string text = layer.child("data").text().as_string();
  std::string b64;
  for (char ch : text) {
    if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') b64 += ch;
  }
  std::vector<std::uint8_t> packed;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char ch : b64) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(table, ch);
    if (ch == '=' || at == nullptr) break;
    // Each character adds six bits, and a byte leaves as soon as eight are waiting. "QUJD" gives
    // 16, 20, 9, 3 and so the bytes 65, 66, 67. Older bits shifted up in acc do no harm, as the
    // cast keeps the low eight.
    acc = (acc << 6) | static_cast<std::uint32_t>(at - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      packed.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  // Room for 30 × 30 cells of four bytes; a larger map needs this raised together with the sizes
  // in main().
  std::vector<std::uint8_t> raw(900 * 4);
  // Passed in as the buffer's capacity, and set by uncompress to the number of bytes written.
  uLongf size = raw.size();
  uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
  std::vector<std::uint32_t> gids(size / 4);
  for (std::size_t i = 0; i < gids.size(); ++i) {
    // The top byte is cast before shifting because it would otherwise be promoted to a signed int,
    // where 24 places reach the sign bit.
    gids[i] = raw[i * 4] | (raw[i * 4 + 1] << 8) | (raw[i * 4 + 2] << 16) |
              (static_cast<std::uint32_t>(raw[i * 4 + 3]) << 24);
  }
  return gids;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvanta-content-preview CONTENT_DIR OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path in = argv[1];
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);

  Skeleton s;
  AtlasPage atlas;
  std::string error;
  if (!parse_skeleton(read(in / "raptorhalf.json"), s, error) ||
      !parse_atlas(read(in / "raptorhalf.atlas"), atlas, error)) {
    std::fprintf(stderr, "orvanta-content-preview: %s\n", error.c_str());
    return 1;
  }
  Picture colour;
  Picture normals;
  if (!colour.load((in / "raptorhalf.png").string()) || !normals.load((in / "raptorhalf_n.png").string())) {
    std::fprintf(stderr, "orvanta-content-preview: cannot read the atlas pages\n");
    return 1;
  }

  // Setup pose, at the atlas' own scale.
  const double scale = 0.5;
  const int margin = 30;
  const int w = static_cast<int>(s.width * scale) + 2 * margin;
  const int h = static_cast<int>(s.height * scale) + 2 * margin;
  Image setup(w, 2 * h, 3);
  fill(setup, rgb8(92, 96, 100));
  const std::vector<WorldBone> rest = pose(s, nullptr, 0.0);
  for (int half = 0; half < 2; ++half) {
    // Chosen so that the left bound s.x lands on the margin; oy likewise puts the top bound one
    // margin below the start of its half.
    const double ox = margin - s.x * scale;
    const double oy = half * h + margin + (s.y + s.height) * scale;
    draw_skeleton(setup, s, atlas, colour, normals, rest, scale, ox, oy, half == 1);
    const double l = ox + s.x * scale, r = ox + (s.x + s.width) * scale;
    const double t = oy - (s.y + s.height) * scale, b = oy - s.y * scale;
    frame_line(setup, l, t, r, t, rgb8(255, 220, 0));
    frame_line(setup, l, b, r, b, rgb8(255, 220, 0));
    frame_line(setup, l, t, l, b, rgb8(255, 220, 0));
    frame_line(setup, r, t, r, b, rgb8(255, 220, 0));
    frame_line(setup, l, oy + 68.0 * scale, r, oy + 68.0 * scale, rgb8(40, 40, 40));
  }
  write_png(out / "skeleton_setup.png", setup);

  for (const char* name : {"walk", "Jump", "gungrab"}) {
    const SkeletonAnimation* a = s.animation(name);
    if (a == nullptr) continue;
    constexpr int kFrames = 8;
    const double fs = 0.3;
    const int fw = static_cast<int>(s.width * fs) + 10;
    const int fh = static_cast<int>((s.height + 260.0) * fs) + 10;
    Image strip(fw * (kFrames / 2), fh * 2, 3);
    fill(strip, rgb8(92, 96, 100));
    for (int f = 0; f < kFrames; ++f) {
      // Samples at 0/8 to 7/8 of the duration. The end itself is not shown; in a looping animation
      // it would repeat the first frame.
      const double t = a->duration * f / kFrames;
      const double ox = (f % (kFrames / 2)) * fw + 5 - s.x * fs;
      // The 260 units of headroom above the stated bounds are also counted in fh, so both must
      // change together. Frames fill two rows of four: f = 5 falls in column 1, row 1.
      const double oy = (f / (kFrames / 2)) * fh + 5 + (s.y + s.height + 260.0) * fs;
      // Drawn before the skeleton so that the feet cover the line.
      frame_line(strip, ox - 400 * fs, oy + 68.0 * fs, ox + 400 * fs, oy + 68.0 * fs, rgb8(40, 40, 40));
      draw_skeleton(strip, s, atlas, colour, normals, pose(s, a, t), fs, ox, oy, true);
    }
    std::string file = std::string("skeleton_") + name + ".png";
    // Animation names keep their case for the lookup, but "Jump" is saved as skeleton_jump.png.
    // The unsigned char parameter matters because tolower is undefined for negative values.
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    write_png(out / file, strip);
  }

  // The tile map.
  pugi::xml_document map;
  Picture barriers;
  Picture ground;
  if (map.load_file((in / "map.tmx").c_str()) && barriers.load((in / "barriers.png").string()) &&
      ground.load((in / "ground.png").string())) {
    Image m(960, 960, 3);
    // Layers are blended in document order, so the later one lies on top.
    for (pugi::xml_node layer : map.child("map").children("layer")) {
      const std::vector<std::uint32_t> gids = layer_gids(layer);
      for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 960; ++x) {
          // Row-major cell index: pixel (100, 70) is column 3, row 2, hence 2 × 30 + 3 = 63.
          const std::size_t cell = static_cast<std::size_t>((y / 32) * 30 + x / 32);
          if (cell >= gids.size() || gids[cell] == 0) continue;
          const std::uint32_t gid = gids[cell];
          // Numbers 1 to 36 are the 6 × 6 barrier tiles; from 37 on the single ground tile is
          // used. Number 8 becomes id 7: column 1, row 1.
          const Picture& p = gid >= 37 ? ground : barriers;
          const int id = gid >= 37 ? 0 : static_cast<int>(gid) - 1;
          double c[4];
          // The +0.5 hits pixel centres exactly, so the bilinear sampler never mixes in a
          // neighbouring tile.
          p.sample((id % 6) * 32 + x % 32 + 0.5, (id / 6) * 32 + y % 32 + 0.5, c);
          for (int ch = 0; ch < 3; ++ch) m.at(x, y, ch) = m.at(x, y, ch) * (1.0 - c[3]) + c[ch] * c[3];
        }
      }
    }
    write_png(out / "map.png", m);
  }

  Picture logo;
  if (logo.load((in / "splash-logo.png").string())) {
    Image splash(logo.width * 3, logo.height * 3, 3);
    fill(splash, rgb8(4, 9, 10));
    for (int y = 0; y < splash.height; ++y) {
      for (int x = 0; x < splash.width; ++x) {
        double c[4];
        // Maps the centre of each enlarged pixel back into the logo: x = 4 gives 1.5, exactly logo
        // pixel 1, and its neighbours blend towards the next pixels.
        logo.sample((x + 0.5) / 3.0, (y + 0.5) / 3.0, c);
        for (int ch = 0; ch < 3; ++ch) splash.at(x, y, ch) = splash.at(x, y, ch) * (1.0 - c[3]) + c[ch] * c[3];
      }
    }
    write_png(out / "splash.png", splash);
  }
  return 0;
}
