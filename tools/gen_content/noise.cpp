/*
 * Produces repeatable noise from hashed integer lattice cells, with no state beyond one constant
 * gradient table. Cell indices are wrapped into the period before hashing, so opposite edges of a
 * tile draw the same values and meet without a seam. The fractal sum calls the gradient noise once
 * per octave, while the cellular noise hashes cells directly and places one point in each.
 */
#include "tools/gen_content/noise.h"

#include <array>
#include <cmath>

#include "tools/gen_content/content_math.h"

namespace orvanta::content {
namespace {

// A power of two, so taking a 32-bit hash modulo this count favours no gradient.
constexpr int kGradientCount = 32;

const std::array<glm::dvec2, kGradientCount>& gradients() {
  static const std::array<glm::dvec2, kGradientCount> table = [] {
    std::array<glm::dvec2, kGradientCount> g{};
    for (int i = 0; i < kGradientCount; ++i) {
      // Half a step off the axes so that no gradient is exactly axis-aligned.
      const SinCos sc = sincos(kTwoPi * (i + 0.5) / kGradientCount);
      g[static_cast<std::size_t>(i)] = {sc.c, sc.s};
    }
    return g;
  }();
  return table;
}

// C++ remainders keep the dividend's sign, so negatives are shifted up: with period 4, -1 becomes
// 3. The period must be positive.
constexpr int wrap(int i, int period) {
  const int m = i % period;
  return m < 0 ? m + period : m;
}

// First and second derivatives vanish at 0 and 1, which keeps cell borders free of creases.
constexpr double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

double periodic_noise(double x, double y, int period, std::uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = x - fx;
  const double ty = y - fy;
  const auto& g = gradients();
  auto corner = [&](int cx, int cy, double dx, double dy) {
    const std::uint32_t h = hash32(wrap(ix + cx, period), wrap(iy + cy, period), seed);
    const glm::dvec2 grad = g[h % kGradientCount];
    return grad.x * dx + grad.y * dy;
  };
  const double n00 = corner(0, 0, tx, ty);
  const double n10 = corner(1, 0, tx - 1.0, ty);
  const double n01 = corner(0, 1, tx, ty - 1.0);
  const double n11 = corner(1, 1, tx - 1.0, ty - 1.0);
  const double u = fade(tx);
  const double v = fade(ty);
  // Unit gradients give at most sqrt(1/2); scale to about [-1, 1].
  return 1.41421356 * mix(mix(n00, n10, u), mix(n01, n11, u), v);
}

double tile_fbm(double u, double v, int base_period, int octaves, double gain, std::uint32_t seed) {
  double sum = 0.0;
  double norm = 0.0;
  double amplitude = 1.0;
  int period = base_period;
  for (int o = 0; o < octaves; ++o) {
    // Frequency and period are the same number, so every octave closes exactly over one tile; the
    // seed offset gives each its own pattern.
    sum += amplitude * periodic_noise(u * period, v * period, period, seed + 977u * static_cast<std::uint32_t>(o));
    norm += amplitude;
    amplitude *= gain;
    period *= 2;
  }
  // Needs at least one octave, otherwise this is 0/0.
  return sum / norm;
}

CellSample cell_noise(double x, double y, int period, std::uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  CellSample best{1e9, 1e9, 0};
  for (int cy = -1; cy <= 1; ++cy) {
    for (int cx = -1; cx <= 1; ++cx) {
      const std::uint32_t h = hash32(wrap(ix + cx, period), wrap(iy + cy, period), seed);
      // Position uses the unwrapped cell so distances stay right across the period's edge. The low
      // 16 bits place x between 0.1 and 0.9 of the cell, the high 16 bits y.
      const double px = ix + cx + 0.1 + 0.8 * ((h & 0xFFFFu) / 65535.0);
      const double py = iy + cy + 0.1 + 0.8 * ((h >> 16) / 65535.0);
      const double d = glm::length(glm::dvec2{x - px, y - py});
      if (d < best.f1) {
        // The old nearest must move to second place before it is overwritten.
        best.f2 = best.f1;
        best.f1 = d;
        best.id = hash32(h);
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  }
  return best;
}

}  // namespace orvanta::content
