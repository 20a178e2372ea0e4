// The splash-screen logo, 140 × 200 RGBA on transparency, made to be seen on the splash screen's dark
// blue-black (4, 9, 10) at 0.185 of the screen's height. Two parts, centred on one vertical axis:
//
//   the orvanta light mark (y 10 … 134): a warm bulb in a soft glow, held by an open ring of teal turning
//   blue, three rays — red, green, blue — leaving the bulb upwards through the ring's opening;
//   the word "orvanta" (y 150 … 178): geometric lower-case letters built from round-capped strokes and
//   arcs, in a pale warm white.
//
// The letters are shapes of this drawing, not a font, so the logo is the same everywhere. Every shape
// is a signed distance in pixels; coverage is averaged over 6 × 6 samples per pixel and the layers are
// laid over each other back to front (glow, rays, ring, bulb; the word apart). Transparent pixels carry
// the background colour, so that filtering at the edges never brings in a light or black fringe.
#include <vector>

#include "tools/gen_content/drawings.h"

namespace orvanta::content {
namespace {

constexpr int kWidth = 140;
constexpr int kHeight = 200;
constexpr int kSuper = 6;
constexpr double kDeg = kPi / 180.0;

struct Paint {
  glm::dvec3 colour{};
  double alpha = 0.0;
};

// Lays `top` (colour, alpha) over `below`, both straight (not premultiplied).
Paint over(Paint below, glm::dvec3 colour, double alpha) {
  const double a = alpha + below.alpha * (1.0 - alpha);
  if (a <= 0.0) return below;
  const glm::dvec3 c = (colour * alpha + below.colour * (below.alpha * (1.0 - alpha))) * (1.0 / a);
  return {c, a};
}

constexpr double inside(double d) { return d <= 0.0 ? 1.0 : 0.0; }

// Angle of v from the upward direction, in (-pi, pi], positive to the right (image y points down).
double from_up(glm::dvec2 v) { return datan2(v.x, -v.y); }

// ---------------------------------------------------------------------------------------------
// The mark

constexpr glm::dvec2 kMarkCentre{70.0, 94.0};
constexpr double kRing = 29.5;            // ring radius (middle of the band)
constexpr double kRingHalf = 6.5;         // half the band's width
constexpr double kOpening = 34.0 * kDeg;  // half the opening's angle, round the upward direction
constexpr double kBulb = 15.5;

Paint mark(glm::dvec2 p, Paint below) {
  const glm::dvec2 d = p - kMarkCentre;
  const double r = glm::length(d);
  const double angle = from_up(d);
  Paint c = below;

  // Glow: warm light round the bulb, fading out past the ring, a little stronger upwards.
  const double upward = 0.5 + 0.5 * clamp01(-d.y / (r + 1e-9));
  const double out = std::max(0.0, r - kBulb);
  // The halo fades out before the picture's border, so that no edge of it shows.
  const double glow = std::min(1.0, (dexp(-out / 9.0) + 0.16 * dexp(-out / 30.0)) * (0.8 + 0.2 * upward)) *
                      (1.0 - glm::smoothstep(46.0, 64.0, r));
  c = over(c, lerp(rgb8(255, 214, 96), rgb8(255, 150, 40), clamp01(out / 12.0)), glow);

  // Rays: annulus sectors with rounded corners, 7° either side of their direction.
  const glm::dvec3 ray_colours[] = {rgb8(255, 92, 96), rgb8(74, 222, 128), rgb8(78, 156, 255)};
  const double ray_angles[] = {-21.0 * kDeg, 0.0, 21.0 * kDeg};
  const double ray_ends[] = {72.0, 82.0, 72.0};
  for (int i = 0; i < 3; ++i) {
    double off = std::abs(angle - ray_angles[i]);
    if (off > kPi) off = kTwoPi - off;
    constexpr double kCorner = 2.2;
    const double side = (off - 6.5 * kDeg) * r;
    const double ends = std::max(kBulb + 7.0 - r, r - ray_ends[i]);
    const glm::dvec2 q{std::max(side + kCorner, 0.0), std::max(ends + kCorner, 0.0)};
    const double sd = glm::length(q) + std::min(std::max(side, ends) + kCorner, 0.0) - kCorner;
    c = over(c, ray_colours[i], inside(sd));
  }

  // Ring: teal at its tips turning blue at the bottom, open at the top; round ends.
  const double from_opening = std::abs(angle);
  const double band = std::abs(r - kRing) - kRingHalf;
  double ring_sd = std::max(band, (kOpening - from_opening) * r);
  for (double side : {-1.0, 1.0}) {
    const SinCos sc = sincos(side * kOpening);
    const glm::dvec2 tip = kMarkCentre + glm::dvec2{sc.s, -sc.c} * kRing;
    ring_sd = std::min(ring_sd, glm::length(p - tip) - kRingHalf);
  }
  const double turn = clamp01((from_opening - kOpening) / (kPi - kOpening));
  c = over(c, lerp(rgb8(24, 206, 196), rgb8(52, 104, 236), turn), inside(ring_sd));

  // Bulb: a warm disc, lighter in the core, with a small highlight.
  const glm::dvec3 bulb = lerp(rgb8(255, 238, 140), rgb8(252, 168, 36), glm::smoothstep(3.0, kBulb, r));
  c = over(c, bulb, inside(r - kBulb));
  c = over(c, rgb8(255, 252, 232), inside(glm::length(d - glm::dvec2{-5.0, -5.0}) - 3.6));
  return c;
}

// ---------------------------------------------------------------------------------------------
// The word

constexpr double kXHeight = 19.0;
constexpr double kStroke = 1.95;  // half the stroke width
constexpr double kBaseline = 176.0;
constexpr double kAscender = 7.0;  // how far the t rises above the x-height

// Distance to an arc of radius `radius` round `centre`, from angle a0 to a1 (radians from the upward
// direction, clockwise positive as from_up measures), with round caps.
double arc(glm::dvec2 p, glm::dvec2 centre, double radius, double a0, double a1) {
  const glm::dvec2 d = p - centre;
  double a = from_up(d);
  // Bring a into [a0, a0 + 2pi).
  while (a < a0) a += kTwoPi;
  while (a >= a0 + kTwoPi) a -= kTwoPi;
  if (a <= a1) return std::abs(glm::length(d) - radius) - kStroke;
  auto point = [&](double t) {
    const SinCos sc = sincos(t);
    return centre + glm::dvec2{sc.s, -sc.c} * radius;
  };
  return std::min(glm::length(p - point(a0)), glm::length(p - point(a1))) - kStroke;
}

double line(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) { return segment_distance(p, a, b).distance - kStroke; }

struct Glyph {
  char letter;
  double width;
};

// Shapes of the letters in glyph space: x from the glyph's left, y from the top of the x-height.
double glyph(char letter, glm::dvec2 p) {
  const double h = kXHeight;
  const double s = kStroke;
  const double bowl = h * 0.5 - s;  // radius of the round letters' bowl (middle of the stroke)
  switch (letter) {
    case 'o': return std::abs(glm::length(p - glm::dvec2{h * 0.5, h * 0.5}) - bowl) - s;
    case 'a':
      return std::min(std::abs(glm::length(p - glm::dvec2{h * 0.5, h * 0.5}) - bowl) - s,
                      line(p, {h - s, s}, {h - s, h - s}));
    case 'r': {
      const double radius = 7.2;
      const glm::dvec2 c{s + radius, s + radius};
      return std::min(line(p, {s, s}, {s, h - s}), arc(p, c, radius, -90.0 * kDeg, 50.0 * kDeg));
    }
    case 'n': {
      const double radius = 6.8;
      const glm::dvec2 c{s + radius, s + radius};
      return std::min({line(p, {s, s}, {s, h - s}), arc(p, c, radius, -90.0 * kDeg, 90.0 * kDeg),
                       line(p, {s + 2.0 * radius, s + radius}, {s + 2.0 * radius, h - s})});
    }
    case 'v': return std::min(line(p, {s, s}, {8.6, h - s}), line(p, {8.6, h - s}, {17.2 - s, s}));
    case 't': {
      const double radius = 4.6;
      const double x = s + 2.0;
      const glm::dvec2 c{x + radius, h - s - radius};
      return std::min({line(p, {x, -kAscender + s}, {x, h - s - radius}),
                       arc(p, c, radius, 180.0 * kDeg, 270.0 * kDeg + 25.0 * kDeg),
                       line(p, {s - 0.6, s + 0.4}, {x + 6.4, s + 0.4})});
    }
    default: return 1e9;
  }
}

double glyph_width(char letter) {
  switch (letter) {
    case 'o':
    case 'a': return kXHeight;
    case 'r': return 13.6;
    case 'n': return 2.0 * 6.8 + 2.0 * kStroke;
    case 'v': return 17.2;
    case 't': return 12.0;
    default: return 0.0;
  }
}

struct Word {
  std::vector<Glyph> glyphs;
  std::vector<double> x;  // left of each glyph
};

Word layout_word() {
  constexpr const char* kText = "orvanta";
  constexpr double kGap = 2.6;
  Word w;
  double total = 0.0;
  for (const char* c = kText; *c != 0; ++c) {
    w.glyphs.push_back({*c, glyph_width(*c)});
    total += glyph_width(*c) + (c == kText ? 0.0 : kGap);
  }
  double x = (kWidth - total) * 0.5;
  for (const Glyph& g : w.glyphs) {
    w.x.push_back(x);
    x += g.width + kGap;
  }
  return w;
}

double word(const Word& w, glm::dvec2 p) {
  double d = 1e9;
  for (std::size_t i = 0; i < w.glyphs.size(); ++i) {
    d = std::min(d, glyph(w.glyphs[i].letter, p - glm::dvec2{w.x[i], kBaseline - kXHeight}));
  }
  return d;
}

}  // namespace

Image draw_splash_logo() {
  const Word w = layout_word();
  const glm::dvec3 background = rgb8(4, 9, 10);
  Image image(kWidth, kHeight, 4);
  for_each_row(kHeight, [&](int y) {
    for (int x = 0; x < kWidth; ++x) {
      glm::dvec3 weighted{};
      double alpha = 0.0;
      for (int sy = 0; sy < kSuper; ++sy) {
        for (int sx = 0; sx < kSuper; ++sx) {
          const glm::dvec2 p{x + (sx + 0.5) / kSuper, y + (sy + 0.5) / kSuper};
          Paint c = mark(p, Paint{background, 0.0});
          c = over(c, rgb8(240, 236, 226), inside(word(w, p)));
          weighted = weighted + c.colour * c.alpha;
          alpha += c.alpha;
        }
      }
      const glm::dvec3 colour = alpha > 0.0 ? weighted * (1.0 / alpha) : background;
      image.set_rgba(x, y, colour, alpha * (1.0 / (kSuper * kSuper)));
    }
  });
  return image;
}

}  // namespace orvanta::content
