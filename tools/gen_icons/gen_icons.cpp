// orvanta-gen-icons — draws the orvanta icon and writes every icon file the shell needs.
//
// Usage: orvanta-gen-icons OUTPUT_DIR
//
// Writes into OUTPUT_DIR (created if missing):
//   32x32.png, 128x128.png, 128x128@2x.png  installer icons (RGBA PNG, 32, 128 and 256 px)
//   icon.ico                                application icon group: 32, 16, 24, 48, 64, 256 px, in that
//                                           order, 32 bits per pixel; 32-bit DIBs with an AND mask below
//                                           256 px, PNG for 256 px (the form resource compilers and
//                                           Windows Vista onwards accept)
//   icon.icns                               macOS icon family: icp4, icp5, icp6, ic07, ic08, ic09 (16, 32,
//                                           64, 128, 256 and 512 px, all PNG)
//   window_icon.inc                         the 32 x 32 window icon, RGBA, rows top to bottom, as the
//                                           body of a C array of 4,096 byte values
//
// The artwork: a warm light disc in the upper left of a dark rounded square lights the floor with a
// soft falloff; a small four-sided obstacle to its lower right, its light-facing sides catching a rim
// of light, casts a shadow with a penumbra towards the far corner. Every size is drawn from the same
// scene description rather than scaled from another size, anti-aliased with 8 x 8 samples per pixel;
// outside the rounded square the icon is fully transparent.
//
// Reproducibility: the output is a pure function of this program, byte for byte. Drawing uses only
// +, -, *, / and sqrt, which IEEE 754 rounds exactly, and no libm transcendental whose last bit may
// differ between C libraries; the build turns floating-point contraction off. stb_image_write's PNG
// encoder writes no time stamp or other varying chunk.
//
// Not done here: no file is read, nothing is resized from external artwork, and nothing is written
// outside OUTPUT_DIR.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Geometry and colour helpers

// Points are glm::dvec2, colours glm::dvec3 (.r, .g, .b). glm's +, -, * by a scalar, glm::dot,
// glm::length, glm::clamp, glm::smoothstep and glm::mix (a·(1 − t) + b·t) use only +, -, *, / and
// sqrt, in the order the same arithmetic written out would.

// The z component of the cross product of a and b taken as 3D vectors with z = 0.
constexpr double cross(glm::dvec2 a, glm::dvec2 b) { return a.x * b.y - a.y * b.x; }

constexpr double clamp01(double v) { return glm::clamp(v, 0.0, 1.0); }

// Light added over a surface without ever passing white.
constexpr glm::dvec3 screen(glm::dvec3 base, glm::dvec3 light) {
  auto one = [](double b, double l) { return 1.0 - (1.0 - b) * (1.0 - clamp01(l)); };
  return {one(base.r, light.r), one(base.g, light.g), one(base.b, light.b)};
}

// ---------------------------------------------------------------------------------------------
// The scene, in unit coordinates: (0, 0) is the top-left corner of the icon, (1, 1) the bottom
// right, y grows downwards.

constexpr glm::dvec2 kLightCentre{0.335, 0.345};
constexpr double kLightCoreRadius = 0.105;   // the bright emitter disc that is drawn
constexpr double kLightSourceRadius = 0.08;  // the disc the penumbra is computed for
constexpr double kLightReach = 1.25;         // distance at which the floor light has faded out

// Corners of the obstacle, a convex quadrilateral, clockwise on screen. Fixed literals rather than a
// rotated square so that no sine or cosine enters the picture.
constexpr std::array<glm::dvec2, 4> kObstacle{{
    {0.565, 0.495},
    {0.770, 0.570},
    {0.700, 0.775},
    {0.495, 0.700},
}};

constexpr glm::dvec3 kFloorTop{0.090, 0.105, 0.185};
constexpr glm::dvec3 kFloorBottom{0.040, 0.046, 0.095};
constexpr glm::dvec3 kTileRim{0.230, 0.270, 0.420};
constexpr glm::dvec3 kLightNear{1.000, 0.860, 0.560};  // tint where the light is strong
constexpr glm::dvec3 kLightFar{0.960, 0.420, 0.170};   // and where it is weak
constexpr glm::dvec3 kCoreHot{1.000, 0.985, 0.925};
constexpr glm::dvec3 kCoreEdge{1.000, 0.850, 0.540};
constexpr glm::dvec3 kObstacleFill{0.180, 0.205, 0.330};
constexpr glm::dvec3 kObstacleRim{1.000, 0.820, 0.520};

// Tile geometry in pixels: a whole-pixel margin keeps the straight sides crisp at every size.
struct Tile {
  double size = 0.0;
  double margin = 0.0;
  double corner_radius = 0.0;
  double rim_width = 0.0;
};

Tile tile_for(int size) {
  Tile t;
  t.size = size;
  t.margin = static_cast<double>((size + 16) / 32);
  const double side = t.size - 2.0 * t.margin;
  t.corner_radius = 0.22 * side;
  t.rim_width = std::max(1.0, t.size / 64.0);
  return t;
}

// Signed distance in pixels from p (pixels) to the tile's outline: negative inside.
double tile_distance(const Tile& t, glm::dvec2 p) {
  const double half = t.size * 0.5;
  const double inner = half - t.margin - t.corner_radius;
  const double qx = std::abs(p.x - half) - inner;
  const double qy = std::abs(p.y - half) - inner;
  const double ox = std::max(qx, 0.0);
  const double oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - t.corner_radius;
}

// Floor light at distance r from the light's centre: an inverse-square-like falloff kept finite at
// the centre and faded to exactly zero at kLightReach, plus a short bloom just outside the core.
double floor_light(double r) {
  const double t = clamp01(r / kLightReach);
  const double fade = (1.0 - t) * (1.0 - t);
  const double bloom = 0.35 * (1.0 - glm::smoothstep(kLightCoreRadius, 2.2 * kLightCoreRadius, r));
  return 1.05 * fade / (1.0 + 6.0 * r * r) + bloom;
}

double obstacle_orientation() {
  double area = 0.0;
  for (std::size_t i = 0; i < kObstacle.size(); ++i) area += cross(kObstacle[i], kObstacle[(i + 1) % kObstacle.size()]);
  return area > 0.0 ? 1.0 : -1.0;
}

bool inside_obstacle(glm::dvec2 p) {
  const double orientation = obstacle_orientation();
  for (std::size_t i = 0; i < kObstacle.size(); ++i) {
    const glm::dvec2 a = kObstacle[i];
    const glm::dvec2 b = kObstacle[(i + 1) % kObstacle.size()];
    if (cross(b - a, p - a) * orientation < 0.0) return false;
  }
  return true;
}

// Fraction of the light disc seen from p past the obstacle. The obstacle is looked at in the frame
// of the ray from p to the light (along, across), clipped to the part between p and the light, and
// projected onto the line through the light perpendicular to the ray; the hidden share of the disc
// is then the share of its width that the projection covers, with a smoothstep standing in for the
// disc's round profile.
double light_visibility(glm::dvec2 p) {
  const glm::dvec2 to_light = kLightCentre - p;
  const double distance = glm::length(to_light);
  if (distance < 1e-9) return 1.0;
  const glm::dvec2 along = to_light * (1.0 / distance);
  const glm::dvec2 across{-along.y, along.x};

  std::array<glm::dvec2, kObstacle.size()> local{};
  for (std::size_t i = 0; i < kObstacle.size(); ++i) {
    const glm::dvec2 v = kObstacle[i] - p;
    local[i] = {glm::dot(v, along), glm::dot(v, across)};
  }

  // Clip to near <= along <= distance (Sutherland-Hodgman against two lines).
  constexpr double near = 1e-6;
  std::array<glm::dvec2, 2 * kObstacle.size() + 2> clipped_a{};
  std::array<glm::dvec2, 2 * kObstacle.size() + 2> clipped_b{};
  std::size_t count_a = local.size();
  std::copy(local.begin(), local.end(), clipped_a.begin());
  auto clip = [](const auto& in, std::size_t n, auto& out, double limit, double sign) {
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const glm::dvec2 a = in[i];
      const glm::dvec2 b = in[(i + 1) % n];
      const double da = (a.x - limit) * sign;
      const double db = (b.x - limit) * sign;
      if (da >= 0.0) out[m++] = a;
      if ((da >= 0.0) != (db >= 0.0)) out[m++] = a + (b - a) * (da / (da - db));
    }
    return m;
  };
  std::size_t count_b = clip(clipped_a, count_a, clipped_b, near, 1.0);
  count_a = clip(clipped_b, count_b, clipped_a, distance, -1.0);
  if (count_a == 0) return 1.0;

  double lo = 1e30;
  double hi = -1e30;
  for (std::size_t i = 0; i < count_a; ++i) {
    const double s = clipped_a[i].y * distance / clipped_a[i].x;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  const double hidden = glm::smoothstep(-kLightSourceRadius, kLightSourceRadius, hi) -
                        glm::smoothstep(-kLightSourceRadius, kLightSourceRadius, lo);
  return 1.0 - clamp01(hidden);
}

// The obstacle's own face: a dark fill with a warm rim along the sides that face the light.
glm::dvec3 obstacle_colour(glm::dvec2 p, double pixel) {
  const double orientation = obstacle_orientation();
  const double rim_width = std::max(0.03, 1.2 * pixel);
  double rim = 0.0;
  for (std::size_t i = 0; i < kObstacle.size(); ++i) {
    const glm::dvec2 a = kObstacle[i];
    const glm::dvec2 b = kObstacle[(i + 1) % kObstacle.size()];
    const glm::dvec2 edge = b - a;
    const double edge_length = glm::length(edge);
    // Outward normal: the polygon's interior is on the side the orientation says.
    const glm::dvec2 outward = glm::dvec2{edge.y, -edge.x} * (orientation / edge_length);
    const glm::dvec2 middle = (a + b) * 0.5;
    const glm::dvec2 to_light = kLightCentre - middle;
    const double facing = glm::dot(outward, to_light) / glm::length(to_light);
    if (facing <= 0.0) continue;
    const double depth = cross(edge, p - a) * orientation / edge_length;  // >= 0 inside
    const double band = 1.0 - glm::smoothstep(0.0, rim_width, depth);
    rim = std::max(rim, band * glm::smoothstep(0.0, 0.35, facing));
  }
  const double lit = clamp01(2.5 * floor_light(glm::length(p - kLightCentre)));
  return glm::mix(kObstacleFill, kObstacleRim, rim * lit);
}

struct Sample {
  glm::dvec3 colour{};
  double alpha = 0.0;
};

// glm::dvec3 at one sample point p given in pixels.
Sample shade(const Tile& tile, glm::dvec2 p) {
  const double d = tile_distance(tile, p);
  if (d > 0.0) return {};

  const double pixel = 1.0 / tile.size;
  const glm::dvec2 u = p * pixel;
  const double r = glm::length(u - kLightCentre);

  glm::dvec3 c{};
  if (r < kLightCoreRadius) {
    const double t = r / kLightCoreRadius;
    c = glm::mix(kCoreHot, kCoreEdge, t * t);
  } else if (inside_obstacle(u)) {
    c = obstacle_colour(u, pixel);
  } else {
    const double height = clamp01((p.y - tile.margin) / (tile.size - 2.0 * tile.margin));
    const glm::dvec3 floor = glm::mix(kFloorTop, kFloorBottom, height);
    const double rim = 1.0 - glm::smoothstep(0.0, tile.rim_width, -d);
    const glm::dvec3 base = glm::mix(floor, kTileRim, 0.55 * rim * (1.0 - 0.6 * height));
    const double light = floor_light(r);
    const glm::dvec3 tint = glm::mix(kLightFar, kLightNear, clamp01(light));
    c = screen(base, tint * (light * light_visibility(u)));
  }
  return {c, 1.0};
}

// An RGBA image, 8 bits per channel, rows top to bottom, not premultiplied.
struct Image {
  int size = 0;
  Bytes rgba;
};

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0 + 0.5); }

Image draw_icon(int size) {
  constexpr int kGrid = 8;
  const Tile tile = tile_for(size);
  Image image{size, Bytes(static_cast<std::size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      glm::dvec3 sum{};  // premultiplied
      double alpha = 0.0;
      for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
          const glm::dvec2 p{x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid};
          const Sample s = shade(tile, p);
          sum = sum + s.colour * s.alpha;
          alpha += s.alpha;
        }
      }
      std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (alpha > 0.0) {
        px[0] = to_byte(sum.r / alpha);
        px[1] = to_byte(sum.g / alpha);
        px[2] = to_byte(sum.b / alpha);
      }
      px[3] = to_byte(alpha / (kGrid * kGrid));
      if (px[3] == 0) px[0] = px[1] = px[2] = 0;
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// File formats

void put_u8(Bytes& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
void put_le16(Bytes& out, unsigned v) {
  put_u8(out, v & 0xffu);
  put_u8(out, (v >> 8) & 0xffu);
}
void put_le32(Bytes& out, std::uint32_t v) {
  put_le16(out, v & 0xffffu);
  put_le16(out, v >> 16);
}
void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) put_u8(out, (v >> shift) & 0xffu);
}
void put_tag(Bytes& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

Bytes encode_png(const Image& image) {
  Bytes out;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
  };
  stbi_write_png_compression_level = 9;
  if (!stbi_write_png_to_func(append, &out, image.size, image.size, 4, image.rgba.data(), image.size * 4)) out.clear();
  return out;
}

// A 32-bit DIB as an icon image: BITMAPINFOHEADER with twice the height (colour plus mask), BGRA
// rows bottom to top, then the 1-bit AND mask, rows padded to 32 bits, set where the icon is
// mostly transparent (used only where alpha is not).
Bytes encode_icon_dib(const Image& image) {
  const std::uint32_t n = static_cast<std::uint32_t>(image.size);
  const std::uint32_t mask_stride = (n + 31) / 32 * 4;
  const std::uint32_t colour_bytes = n * n * 4;
  const std::uint32_t mask_bytes = mask_stride * n;
  Bytes out;
  put_le32(out, 40);     // biSize
  put_le32(out, n);      // biWidth
  put_le32(out, 2 * n);  // biHeight: colour and mask
  put_le16(out, 1);      // biPlanes
  put_le16(out, 32);     // biBitCount
  put_le32(out, 0);      // biCompression: BI_RGB
  put_le32(out, colour_bytes + mask_bytes);
  put_le32(out, 0);  // biXPelsPerMeter
  put_le32(out, 0);  // biYPelsPerMeter
  put_le32(out, 0);  // biClrUsed
  put_le32(out, 0);  // biClrImportant
  for (std::uint32_t row = n; row-- > 0;) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const std::uint8_t* px = &image.rgba[(row * n + x) * 4];
      put_u8(out, px[2]);
      put_u8(out, px[1]);
      put_u8(out, px[0]);
      put_u8(out, px[3]);
    }
  }
  for (std::uint32_t row = n; row-- > 0;) {
    Bytes line(mask_stride, 0);
    for (std::uint32_t x = 0; x < n; ++x)
      if (image.rgba[(row * n + x) * 4 + 3] < 128) line[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

Bytes encode_ico(std::span<const Image> images) {
  std::vector<Bytes> payloads;
  for (const Image& image : images) payloads.push_back(image.size >= 256 ? encode_png(image) : encode_icon_dib(image));

  Bytes out;
  put_le16(out, 0);  // reserved
  put_le16(out, 1);  // type: icon
  put_le16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const unsigned side = images[i].size >= 256 ? 0u : static_cast<unsigned>(images[i].size);
    put_u8(out, side);  // width, 0 meaning 256
    put_u8(out, side);  // height
    put_u8(out, 0);     // colours in palette: none
    put_u8(out, 0);     // reserved
    put_le16(out, 1);   // planes
    put_le16(out, 32);  // bits per pixel
    put_le32(out, static_cast<std::uint32_t>(payloads[i].size()));
    put_le32(out, offset);
    offset += static_cast<std::uint32_t>(payloads[i].size());
  }
  for (const Bytes& payload : payloads) out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

struct IcnsEntry {
  std::string_view type;
  const Image* image;
};

Bytes encode_icns(std::span<const IcnsEntry> entries) {
  Bytes body;
  for (const IcnsEntry& entry : entries) {
    const Bytes png = encode_png(*entry.image);
    put_tag(body, entry.type);
    put_be32(body, static_cast<std::uint32_t>(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  Bytes out;
  put_tag(out, "icns");
  put_be32(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes encode_array_body(const Image& image) {
  std::string text = "// orvanta window icon: " + std::to_string(image.size) + " x " + std::to_string(image.size) +
                     " pixels, RGBA, 8 bits per channel, rows top to bottom.\n"
                     "// Written by orvanta-gen-icons; regenerate rather than edit.\n";
  for (std::size_t i = 0; i < image.rgba.size(); ++i) {
    text += std::to_string(image.rgba[i]);
    text += (i + 1) % 16 == 0 ? ",\n" : ", ";
  }
  return Bytes(text.begin(), text.end());
}

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanta-gen-icons OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    std::fprintf(stderr, "orvanta-gen-icons: cannot create %s: %s\n", out_dir.c_str(), error.message().c_str());
    return 1;
  }

  const Image px16 = draw_icon(16);
  const Image px24 = draw_icon(24);
  const Image px32 = draw_icon(32);
  const Image px48 = draw_icon(48);
  const Image px64 = draw_icon(64);
  const Image px128 = draw_icon(128);
  const Image px256 = draw_icon(256);
  const Image px512 = draw_icon(512);

  const std::array<Image, 6> ico_images{px32, px16, px24, px48, px64, px256};
  const std::array<IcnsEntry, 6> icns_entries{{
      {"icp4", &px16},
      {"icp5", &px32},
      {"icp6", &px64},
      {"ic07", &px128},
      {"ic08", &px256},
      {"ic09", &px512},
  }};

  struct Output {
    const char* name;
    Bytes bytes;
  };
  const std::array<Output, 6> outputs{{
      {"32x32.png", encode_png(px32)},
      {"128x128.png", encode_png(px128)},
      {"128x128@2x.png", encode_png(px256)},
      {"icon.ico", encode_ico(ico_images)},
      {"icon.icns", encode_icns(icns_entries)},
      {"window_icon.inc", encode_array_body(px32)},
  }};
  for (const Output& output : outputs) {
    const std::filesystem::path path = out_dir / output.name;
    if (!write_file(path, output.bytes)) {
      std::fprintf(stderr, "orvanta-gen-icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
