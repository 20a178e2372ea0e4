// content_math.h — the arithmetic every content drawing is built from, on top of glm's vectors: the
// vector helpers glm lacks, shaping functions, a seeded random sequence and transcendental functions
// that give the same bits everywhere.
//
// Why our own sin, cos, exp, log and atan2: a C library may round its versions differently from
// another C library, and a compiler may fold a call with constant arguments with a correctly rounded
// result while the same call at run time goes to the library. These versions use only +, -, *, /,
// floor, frexp and ldexp, which IEEE 754 defines exactly, so a drawing is the same on every machine and
// at every optimisation level (the build also turns floating-point contraction off). They are accurate
// to about 1e-15 for the arguments drawings use (|x| up to a few thousand); they are not general-purpose.
//
// Not here: noise (noise.h), images and files (image.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace orvanta::content {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 6.28318530717958647692;

// ---------------------------------------------------------------------------------------------
// Shaping (glm::smoothstep serves as it is: it rounds as t·t·(3 − 2t) written out)

// GLSL's saturate(): glm::clamp to [0, 1] (NaN stays NaN, −0 stays −0).
constexpr double clamp01(double x) { return glm::clamp(x, 0.0, 1.0); }
// a + (b − a)·t. Not glm::mix, which rounds differently (see Vectors below).
constexpr double mix(double a, double b, double t) { return a + (b - a) * t; }
// Coverage of a pixel by a shape whose signed distance (in pixels, negative inside) is d.
constexpr double coverage(double d) { return clamp01(0.5 - d); }
// Polynomial smooth minimum: blends a and b over a width k (k > 0), never above min(a, b).
constexpr double smin(double a, double b, double k) {
  const double h = clamp01(0.5 + 0.5 * (b - a) / k);
  return mix(b, a, h) - k * h * (1.0 - h);
}
constexpr double smax(double a, double b, double k) { return -smin(-a, -b, k); }

// ---------------------------------------------------------------------------------------------
// Vectors: glm::dvec2 for points and directions, glm::dvec3 for colours (.r, .g, .b)
//
// glm's +, - and * (by a scalar, or component by component), glm::dot and glm::length round exactly
// as the same arithmetic written out by hand: dot multiplies the components and then adds them,
// length is the square root of that. glm::mix does not: it computes a·(1 − t) + b·t, which rounds
// differently from mix() above, so the drawings interpolate vectors with lerp(). The helpers below are
// what glm has no exact equivalent for.

// a + (b − a)·t per component: mix() for vectors.
template <glm::length_t L>
constexpr glm::vec<L, double> lerp(const glm::vec<L, double>& a, const glm::vec<L, double>& b, double t) {
  return a + (b - a) * t;
}
// a turned by +90°: (x, y) → (−y, x).
constexpr glm::dvec2 perp(glm::dvec2 a) { return {-a.y, a.x}; }
// a at unit length, and the zero vector for the zero vector (glm::normalize would divide by zero).
inline glm::dvec2 normalize_or_zero(glm::dvec2 a) { return glm::dot(a, a) > 0.0 ? glm::normalize(a) : glm::dvec2(0.0); }

// mix() on glm vectors would find glm::mix by argument-dependent lookup and quietly round the other
// way: such a call does not compile (lerp() interpolates; glm::mix, called by name, stays available).
template <glm::length_t L, typename U>
void mix(const glm::vec<L, double>&, const glm::vec<L, double>&, U) = delete;

// An 8-bit sRGB triple as stored colour values in [0, 1] (drawings work in stored values directly).
constexpr glm::dvec3 rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Distance from p to the segment a–b, and where along it (0 at a, 1 at b) the nearest point lies.
struct SegmentDistance {
  double distance = 0.0;
  double t = 0.0;
};
inline SegmentDistance segment_distance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
  const glm::dvec2 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  const double t = len2 > 0.0 ? clamp01(glm::dot(p - a, ab) / len2) : 0.0;
  return {glm::length(p - (a + ab * t)), t};
}

// ---------------------------------------------------------------------------------------------
// Random sequence: splitmix64, and an integer hash for lattice noise

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  std::uint64_t state_;
};

constexpr std::uint32_t hash32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}
constexpr std::uint32_t hash32(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return hash32(static_cast<std::uint32_t>(x) ^ hash32(static_cast<std::uint32_t>(y) ^ hash32(seed)));
}

// ---------------------------------------------------------------------------------------------
// Transcendentals from exact operations only (see the top of this file)

namespace detail {
// Sine and cosine of r for |r| <= pi/4: Taylor polynomials to r^17 and r^18.
inline double sin_core(double r) {
  const double r2 = r * r;
  double p = 1.0 / 355687428096000.0;  // 1/17!
  p = p * r2 - 1.0 / 1307674368000.0;  // 1/15!
  p = p * r2 + 1.0 / 6227020800.0;     // 1/13!
  p = p * r2 - 1.0 / 39916800.0;       // 1/11!
  p = p * r2 + 1.0 / 362880.0;         // 1/9!
  p = p * r2 - 1.0 / 5040.0;
  p = p * r2 + 1.0 / 120.0;
  p = p * r2 - 1.0 / 6.0;
  return r + r * r2 * p;
}
inline double cos_core(double r) {
  const double r2 = r * r;
  double p = 1.0 / 6402373705728000.0;  // 1/18!
  p = p * r2 - 1.0 / 20922789888000.0;  // 1/16!
  p = p * r2 + 1.0 / 87178291200.0;     // 1/14!
  p = p * r2 - 1.0 / 479001600.0;       // 1/12!
  p = p * r2 + 1.0 / 3628800.0;         // 1/10!
  p = p * r2 - 1.0 / 40320.0;
  p = p * r2 + 1.0 / 720.0;
  p = p * r2 - 1.0 / 24.0;
  p = p * r2 + 0.5;
  return 1.0 - r2 * p;
}
}  // namespace detail

// sin and cos of x together.
struct SinCos {
  double s = 0.0;
  double c = 1.0;
};
inline SinCos sincos(double x) {
  // Two-part pi/2 (Cody–Waite) keeps the reduction exact to well below the polynomials' error.
  constexpr double kHalfPiHi = 1.5707963267341256;
  constexpr double kHalfPiLo = 6.077100506506192e-11;
  const double k = std::floor(x * (2.0 / kPi) + 0.5);
  const double r = (x - k * kHalfPiHi) - k * kHalfPiLo;
  const double s = detail::sin_core(r);
  const double c = detail::cos_core(r);
  switch (static_cast<std::int64_t>(k) & 3) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
  }
}
inline double dsin(double x) { return sincos(x).s; }
inline double dcos(double x) { return sincos(x).c; }

inline double dexp(double x) {
  x = std::clamp(x, -700.0, 700.0);
  constexpr double kLn2Hi = 0.6931471803691238;
  constexpr double kLn2Lo = 1.9082149292705877e-10;
  const double k = std::floor(x * 1.4426950408889634 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  double p = 1.0;  // Horner form of the Taylor series to r^13: 1 + r (1 + r/2 (1 + r/3 (...)))
  for (int n = 13; n >= 1; --n) p = 1.0 + p * r / n;
  return std::ldexp(p, static_cast<int>(k));
}

inline double dlog(double x) {
  if (!(x > 0.0)) return -1e300;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  if (m < 0.70710678118654752) {
    m *= 2.0;
    e -= 1;
  }
  const double s = (m - 1.0) / (m + 1.0);  // |s| <= 0.1716
  const double s2 = s * s;
  double p = 1.0 / 23.0;
  for (int n = 21; n >= 1; n -= 2) p = p * s2 + 1.0 / n;
  return 2.0 * s * p + e * 0.69314718055994531;
}

inline double dpow(double base, double exponent) {
  if (base <= 0.0) return 0.0;
  return dexp(exponent * dlog(base));
}

// atan2 in (-pi, pi].
inline double datan2(double y, double x) {
  const double ax = x < 0.0 ? -x : x;
  const double ay = y < 0.0 ? -y : y;
  if (ax == 0.0 && ay == 0.0) return 0.0;
  const bool swap = ay > ax;
  double t = swap ? ax / ay : ay / ax;  // [0, 1]
  double base = 0.0;
  constexpr double kTan15 = 0.26794919243112270;  // tan(pi/12)
  if (t > kTan15) {
    constexpr double kSqrt3 = 1.7320508075688772;
    t = (t * kSqrt3 - 1.0) / (t + kSqrt3);
    base = kPi / 6.0;
  }
  const double t2 = t * t;
  double p = -1.0 / 23.0;
  for (int n = 21; n >= 1; n -= 2) p = p * t2 + (((n >> 1) & 1) ? -1.0 : 1.0) / n;
  double a = base + t * p;
  if (swap) a = kPi / 2.0 - a;
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

}  // namespace orvanta::content
