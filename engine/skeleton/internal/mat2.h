// Internal: the 2 × 2 matrices of bone transforms ([a b; c d], columns the x and y axes), degrees
// and radians, and the frames each inherit mode builds from a parent (bone_world.cpp), which the
// constraint solvers share.
#pragma once

#include <cmath>
#include <numbers>

#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton::detail {

inline float rad(float degrees) { return degrees * (std::numbers::pi_v<float> / 180.0f); }
inline float deg(float radians) { return radians * (180.0f / std::numbers::pi_v<float>); }

// Sine and cosine of an angle in degrees; exact at multiples of 90°, so that bones at right
// angles have axes of exact zeros and ones.
inline void sin_cos(float degrees, float& sine, float& cosine) {
  const float quarters = degrees / 90.0f;
  if (quarters == std::floor(quarters) && std::abs(quarters) < 1e6f) {
    constexpr float kSines[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    const int q = ((static_cast<int>(quarters) % 4) + 4) % 4;
    sine = kSines[q];
    cosine = kSines[(q + 1) % 4];
    return;
  }
  sine = std::sin(rad(degrees));
  cosine = std::cos(rad(degrees));
}

struct Mat2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;

  static Mat2 identity() { return {}; }
  static Mat2 rotation(float degrees) {
    float s = 0.0f, c = 1.0f;
    sin_cos(degrees, s, c);
    return {c, -s, s, c};
  }
  float det() const { return a * d - b * c; }
  // False (and `out` unchanged) when the matrix is (nearly) singular.
  bool inverse(Mat2& out) const {
    const float k = det();
    if (std::abs(k) < 1e-12f) return false;
    out = {d / k, -b / k, -c / k, a / k};
    return true;
  }
  Mat2 operator*(const Mat2& m) const {
    return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d};
  }
  void apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + b * y;
    oy = c * x + d * y;
  }
};

// The local matrix of `l` with its rotation replaced by `rotation`.
Mat2 local_matrix(float rotation, const LocalTransform& l);
// noRotationOrReflection: the parent without its rotation and reflection (its x-axis angle goes
// to `parent_rotation`).
Mat2 no_rotation_parent(const Mat2& parent, float& parent_rotation);
// noScale and noScaleOrReflection: the unit frame that the parent turns a bone of `rotation` to.
Mat2 no_scale_frame(const Mat2& parent, float rotation, bool keep_reflection);

}  // namespace orvanta::skeleton::detail
