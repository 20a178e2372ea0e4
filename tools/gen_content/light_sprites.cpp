// The atlas of the sprite lights, 512 × 1024 RGBA. A sprite light's picture is its light: bright texels
// give light in their colour, black ones none (the receiver multiplies the light's colour by the texel's
// rgb and alpha). Frames, in pixels from the top-left corner (kLightSpriteFrames):
//
//   unityspritelight (0, 0) 326 × 326     a white starburst on black: a soft round glow with sharp,
//                                          tapering rays of uneven length; black at the frame's edges
//   Cocos_Logo       (326, 0) 150 × 150   the orvanta mark on white: a lamp (a warm bulb inside an open
//                                          blue ring) sending out three coloured rays through the opening
//   lighttag         (326, 150) 150 × 150 a white sun (disc and twelve rounded rays) on slate blue
//
// Frames are opaque; everything else in the atlas is transparent black. Shapes are anti-aliased by
// averaging several samples per pixel.
#include <array>
#include <vector>

#include "tools/gen_content/drawings.h"

namespace orvanta::content {
namespace {

constexpr int kAtlasWidth = 512;
constexpr int kAtlasHeight = 1024;
// Fills a frame by averaging `shade` (local pixel coordinates, y down) over samples² points per pixel.
template <typename Shade>
void fill_frame(Image& atlas, const FrameRect& frame, int samples, Shade shade) {
  for_each_row(frame.height, [&](int y) {
    for (int x = 0; x < frame.width; ++x) {
      glm::dvec3 sum{};
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          sum = sum + shade(glm::dvec2{x + (sx + 0.5) / samples, y + (sy + 0.5) / samples});
        }
      }
      atlas.set_rgba(frame.x + x, frame.y + y, sum * (1.0 / (samples * samples)), 1.0);
    }
  });
}

// Coverage of a sample point by a shape of signed distance d, in sample terms: inside or not.
constexpr double inside(double d) { return d <= 0.0 ? 1.0 : 0.0; }

// ---------------------------------------------------------------------------------------------
// Starburst

struct Ray {
  glm::dvec2 direction{};
  double length;  // pixels from the centre to the tip
  double width;   // half-width at the root, pixels
  double intensity;
};

std::vector<Ray> starburst_rays() {
  Random random(0x57A2B0257ull);
  std::vector<Ray> rays;
  // Eight long principal rays, a little off an even spread, then many finer ones between them.
  for (int i = 0; i < 8; ++i) {
    const double angle = kTwoPi * (i + random.uniform(-0.08, 0.08)) / 8.0 + 0.2;
    const SinCos sc = sincos(angle);
    rays.push_back({{sc.c, sc.s}, random.uniform(138.0, 152.0), random.uniform(3.2, 4.2), random.uniform(0.85, 1.0)});
  }
  for (int i = 0; i < 26; ++i) {
    const double angle = random.uniform(0.0, kTwoPi);
    const SinCos sc = sincos(angle);
    rays.push_back({{sc.c, sc.s}, random.uniform(55.0, 125.0), random.uniform(1.3, 2.6), random.uniform(0.35, 0.75)});
  }
  return rays;
}

double starburst(const std::vector<Ray>& rays, glm::dvec2 p, double half) {
  const glm::dvec2 d = p - glm::dvec2{half, half};
  const double r = glm::length(d);
  const double rn = r / half;
  // Soft glow: a bright core and a wide halo.
  double light =
      1.1 * dexp(-(rn * rn) / (0.07 * 0.07)) + 0.55 * dexp(-rn / 0.17) + 0.16 * dexp(-(rn * rn) / (0.4 * 0.4));
  for (const Ray& ray : rays) {
    const double along = glm::dot(d, ray.direction);
    if (along <= 0.0 || along >= ray.length) continue;
    const double across = std::abs(glm::dot(d, perp(ray.direction)));
    const double left = 1.0 - along / ray.length;  // 1 at the root, 0 at the tip
    const double width = ray.width * left + 0.35;
    if (across > 4.0 * width) continue;
    const double profile = dexp(-(across * across) / (width * width));
    light += ray.intensity * profile * left * std::sqrt(left);
  }
  // Tone: saturate gently to white, and fade to black before the frame's edge.
  const double tone = 1.0 - dexp(-1.5 * light);
  return tone * (1.0 - glm::smoothstep(0.82, 0.98, rn));
}

// ---------------------------------------------------------------------------------------------
// The orvanta mark

glm::dvec3 orvanta_mark(glm::dvec2 p) {
  const glm::dvec2 centre{54.0, 56.0};
  const glm::dvec2 d = p - centre;
  const double r = glm::length(d);
  const double angle = datan2(d.y, d.x);  // image coordinates: +y down, so +45° points lower right
  constexpr double kDeg = kPi / 180.0;
  constexpr double kOpening = 42.0 * kDeg;  // the ring opens towards the lower right
  constexpr double kGap = 36.0 * kDeg;      // half the opening's angle

  glm::dvec3 c = rgb8(255, 255, 255);
  // Three rays leave the bulb through the opening, a fan of red, green and blue bands with white
  // between them, each a sector of an annulus with rounded corners.
  const glm::dvec3 ray_colours[] = {rgb8(234, 66, 76), rgb8(46, 178, 98), rgb8(46, 112, 226)};
  const double ray_angles[] = {21.0 * kDeg, 42.0 * kDeg, 63.0 * kDeg};
  const double ray_ends[] = {88.0, 98.0, 88.0};
  for (int i = 0; i < 3; ++i) {
    double off = std::abs(angle - ray_angles[i]);
    if (off > kPi) off = kTwoPi - off;
    constexpr double kCorner = 2.5;
    const double side = (off - 7.0 * kDeg) * r;  // distance past the band's straight sides
    const double ends = std::max(23.0 - r, r - ray_ends[i]);
    const glm::dvec2 q{std::max(side + kCorner, 0.0), std::max(ends + kCorner, 0.0)};
    const double sd = glm::length(q) + std::min(std::max(side, ends) + kCorner, 0.0) - kCorner;
    c = lerp(c, ray_colours[i], inside(sd));
  }
  // The ring: deep blue turning teal round the arc, open towards the rays.
  double from_opening = std::abs(angle - kOpening);
  if (from_opening > kPi) from_opening = kTwoPi - from_opening;
  const double ring_sd = std::max(std::abs(r - 34.0) - 7.5, (kGap - from_opening) * r);
  const double turn = clamp01((from_opening - kGap) / (kPi - kGap));
  c = lerp(c, lerp(rgb8(0, 150, 168), rgb8(34, 46, 124), turn), inside(ring_sd));
  // The bulb: a warm disc with a lighter core and a small highlight.
  const double bulb_sd = r - 17.0;
  const glm::dvec3 bulb = lerp(rgb8(255, 226, 96), rgb8(250, 160, 24), glm::smoothstep(4.0, 17.0, r));
  c = lerp(c, bulb, inside(bulb_sd));
  c = lerp(c, rgb8(255, 250, 226), inside(glm::length(d - glm::dvec2{-6.0, -6.0}) - 4.0));
  return c;
}

// ---------------------------------------------------------------------------------------------
// Sun tag

glm::dvec3 sun_tag(glm::dvec2 p) {
  static const std::array<glm::dvec2, 12> directions = [] {
    std::array<glm::dvec2, 12> dirs{};
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      const SinCos sc = sincos(kTwoPi * static_cast<double>(i) / 12.0);
      dirs[i] = {sc.c, sc.s};
    }
    return dirs;
  }();
  const glm::dvec2 d = p - glm::dvec2{75.0, 75.0};
  const double r = glm::length(d);
  double sd = r - 23.0;
  for (int i = 0; i < 12; ++i) {
    const glm::dvec2 dir = directions[static_cast<std::size_t>(i)];
    const double outer = (i % 2 == 0) ? 56.0 : 47.0;
    const double width = (i % 2 == 0) ? 4.6 : 3.8;
    sd = std::min(sd, segment_distance(d, dir * 32.0, dir * outer).distance - width);
  }
  return lerp(rgb8(106, 90, 205), rgb8(255, 255, 255), inside(sd));
}

}  // namespace

Image draw_light_sprites() {
  Image atlas(kAtlasWidth, kAtlasHeight, 4);  // starts transparent black
  const FrameRect& burst = kLightSpriteFrames[0];
  const std::vector<Ray> rays = starburst_rays();
  // The starburst has no hard edges: 2 × 2 samples suffice for its thinnest rays.
  fill_frame(atlas, burst, 2, [&](glm::dvec2 p) {
    const double v = starburst(rays, p, burst.width * 0.5);
    return glm::dvec3{v, v, v};
  });
  fill_frame(atlas, kLightSpriteFrames[1], 4, orvanta_mark);
  fill_frame(atlas, kLightSpriteFrames[2], 4, sun_tag);
  return atlas;
}

}  // namespace orvanta::content
