// noise.h — lattice noise for the content drawings: gradient noise that repeats with a whole number
// of lattice cells (so a texture built on it tiles without a seam), its fractal sums, and jittered-grid
// cellular noise for scales and grain.
//
// All functions are pure and deterministic for given arguments and seed (content_math.h explains how).
#pragma once

#include <cstdint>

namespace orvanta::content {

// Gradient noise at (x, y) in lattice units, repeating every `period` cells in x and in y; about [-1, 1].
double periodic_noise(double x, double y, int period, std::uint32_t seed);

// Fractal sum of periodic_noise over a tile: (u, v) in tile units, so [0, 1) covers the tile once and
// the sum repeats with period 1. The first octave has `base_period` cells across the tile, each next
// octave twice as many with `gain` times the amplitude. Normalised to about [-1, 1].
double tile_fbm(double u, double v, int base_period, int octaves, double gain, std::uint32_t seed);

// Jittered-grid cellular noise at (x, y) in cell units, repeating every `period` cells: distances to
// the nearest and second-nearest feature point and a hash that names the nearest point's cell.
struct CellSample {
  double f1 = 0.0;
  double f2 = 0.0;
  std::uint32_t id = 0;
};
CellSample cell_noise(double x, double y, int period, std::uint32_t seed);

}  // namespace orvanta::content
