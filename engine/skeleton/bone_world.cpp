/*
 * Builds a bone's world transform from its local one and its parent's, and solves the same
 * equation backwards. Going forward, the origin passes through the full parent matrix, while the
 * axes are the local matrix multiplied by a frame chosen by the inherit mode. The way back inverts
 * that frame, except in the two noScale modes, so a change to a frame must be made in both
 * directions. No state is kept; a parent must be computed before its children.
 */
#include "engine/skeleton/bone_world.h"

#include <cmath>

#include "engine/skeleton/internal/mat2.h"

namespace orvanta::skeleton {

using detail::deg;
using detail::Mat2;
using detail::rad;

float BoneWorld::rotation() const { return deg(std::atan2(c, a)); }
float BoneWorld::scale_x() const { return std::hypot(a, c); }
// A length cannot show a reflection, so the determinant's sign is put on the y axis and scale_x
// stays non-negative.
float BoneWorld::scale_y() const {
  const float length = std::hypot(b, d);
  return a * d - b * c < 0.0f ? -length : length;
}

// floor, unlike truncation, also works below the range: −270 gives floor(−90 / 360) = −1, hence
// 90.
float wrap_degrees(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }

namespace detail {

// Each column is one axis. The rotation is a separate argument, and l.rotation is not read,
// because some modes take the parent's angle off or have already turned the frame.
Mat2 local_matrix(float rotation, const LocalTransform& l) {
  float sx = 0.0f, cx = 1.0f, sy = 1.0f, cy = 0.0f;
  sin_cos(rotation + l.shear_x, sx, cx);
  sin_cos(rotation + 90.0f + l.shear_y, sy, cy);
  return {cx * l.scale_x, cy * l.scale_y, sx * l.scale_x, sy * l.scale_y};
}

Mat2 no_rotation_parent(const Mat2& p, float& parent_rotation) {
  const float q = p.a * p.a + p.c * p.c;
  // A parent whose x axis has (nearly) vanished has no rotation to take away: only the length of
  // its y axis is kept.
  if (q <= 1e-4f) {
    parent_rotation = 0.0f;
    return {0.0f, 0.0f, 0.0f, std::hypot(p.b, p.d)};
  }
  // The new y axis is the x axis turned by 90° and scaled by s, which keeps the area at |det|. For
  // p = [3 0; 0 −2], q = 9 and s = 6/9, so the y axis becomes (0, 2), without the reflection.
  const float s = std::abs(p.det()) / q;
  parent_rotation = deg(std::atan2(p.c, p.a));
  return {p.a, -p.c * s, p.c, p.a * s};
}

// The returned frame already contains the bone's rotation, so the caller must build the local
// matrix with rotation 0 or the bone would turn twice.
Mat2 no_scale_frame(const Mat2& p, float rotation, bool keep_reflection) {
  const float r = rad(rotation);
  float zx = p.a * std::cos(r) + p.b * std::sin(r);
  float zy = p.c * std::cos(r) + p.d * std::sin(r);
  const float length = std::hypot(zx, zy);
  if (length < 1e-5f) {
    // The parent flattens the bone's direction away: keep the bone's own.
    zx = std::cos(r);
    zy = std::sin(r);
  } else {
    zx /= length;
    zy /= length;
  }
  const float flip = keep_reflection && p.det() < 0.0f ? -1.0f : 1.0f;
  return {zx, -zy * flip, zy, zx * flip};
}

}  // namespace detail

BoneWorld compute_world(const LocalTransform& local, Inherit inherit, const BoneWorld* parent, float skeleton_x,
                        float skeleton_y) {
  BoneWorld w;
  // A root ignores its inherit mode, and the skeleton's position is added without any turning or
  // scaling.
  if (parent == nullptr) {
    const Mat2 m = detail::local_matrix(local.rotation, local);
    w = {m.a, m.b, m.c, m.d, local.x + skeleton_x, local.y + skeleton_y};
    return w;
  }
  const Mat2 p{parent->a, parent->b, parent->c, parent->d};
  w.world_x = p.a * local.x + p.b * local.y + parent->world_x;
  w.world_y = p.c * local.x + p.d * local.y + parent->world_y;
  Mat2 m;
  switch (inherit) {
    case Inherit::Normal: m = p * detail::local_matrix(local.rotation, local); break;
    case Inherit::OnlyTranslation: m = detail::local_matrix(local.rotation, local); break;
    case Inherit::NoRotationOrReflection: {
      float parent_rotation = 0.0f;
      const Mat2 kept = detail::no_rotation_parent(p, parent_rotation);
      m = kept * detail::local_matrix(local.rotation - parent_rotation, local);
      break;
    }
    case Inherit::NoScale:
    case Inherit::NoScaleOrReflection:
      m = detail::no_scale_frame(p, local.rotation, inherit == Inherit::NoScale) * detail::local_matrix(0.0f, local);
      break;
  }
  w.a = m.a;
  w.b = m.b;
  w.c = m.c;
  w.d = m.d;
  return w;
}

void world_to_local(const BoneWorld& world, Inherit inherit, const BoneWorld* parent, float skeleton_x,
                    float skeleton_y, LocalTransform& local) {
  Mat2 frame = Mat2::identity();  // what the local matrix is multiplied by
  float rotation_offset = 0.0f;    // what the mode takes off the local rotation
  float px = skeleton_x, py = skeleton_y;
  Mat2 p = Mat2::identity();
  if (parent != nullptr) {
    p = {parent->a, parent->b, parent->c, parent->d};
    px = parent->world_x;
    py = parent->world_y;
    if (inherit == Inherit::NoRotationOrReflection) frame = detail::no_rotation_parent(p, rotation_offset);
    else if (inherit != Inherit::OnlyTranslation) frame = p;
  }
  Mat2 pi;
  // A parent that cannot be inverted leaves `local` wholly untouched. The two returns further down
  // come after x and y are written, so they keep the old rotation, scale and shear with the new
  // position.
  if (!p.inverse(pi)) return;
  local.x = pi.a * (world.world_x - px) + pi.b * (world.world_y - py);
  local.y = pi.c * (world.world_x - px) + pi.d * (world.world_y - py);
  Mat2 fi;
  if (!frame.inverse(fi)) return;
  const Mat2 l = fi * Mat2{world.a, world.b, world.c, world.d};
  const float sx = std::hypot(l.a, l.c);
  if (sx < 1e-9f) return;
  const float x_angle = deg(std::atan2(l.c, l.a));
  // compute_world subtracts the parent's angle in noRotationOrReflection, so it is added back
  // here.
  local.rotation = x_angle - local.shear_x + rotation_offset;
  local.scale_x = sx;
  // A reflection always ends up in scale_y: a local scale_x of −1 comes back as rotation 180 with
  // scale_y −1, which are different numbers for the same matrix.
  const float mirrored = l.det() < 0.0f ? -1.0f : 1.0f;
  local.scale_y = std::hypot(l.b, l.d) * mirrored;
  // The y axis lies at (rotation − rotation_offset) + 90° + shear_y.
  local.shear_y = wrap_degrees(deg(std::atan2(l.d * mirrored, l.b * mirrored)) - 90.0f - (x_angle - local.shear_x));
}

}  // namespace orvanta::skeleton
