// A bone's world transform, [a b; c d] with the bone's x axis (a, c) and y axis (b, d) plus its
// origin (world_x, world_y) in skeleton space, and how it follows from the bone's local transform
// and its parent's world transform for each inherit mode:
//   local L = [cos(r+shx)·sx  cos(r+90+shy)·sy; sin(r+shx)·sx  sin(r+90+shy)·sy]
//   origin: P·(x, y) + parent origin in every mode (a root: (x, y) + the skeleton's position)
//   normal: P·L;  onlyTranslation: L;
//   noRotationOrReflection: P' · L with r − pr, where P' keeps the parent's x-axis length and area
//     but no reflection, and pr is the parent's x-axis angle;
//   noScale / noScaleOrReflection: the parent only turns the bone: its x axis points where P
//     takes (cos r, sin r), at unit length; noScale keeps the parent's reflection.
// Also the way back (world_to_local), which constraints use to leave a pose that later steps
// rebuild unchanged. Pure arithmetic on floats; no allocation, no failure.
#pragma once

#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton {

struct BoneWorld {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float world_x = 0.0f, world_y = 0.0f;

  // The x axis's angle in degrees, counter-clockwise: what a node following the bone turns by.
  float rotation() const;
  // The lengths of the x and y axes; scale_y is negative when the transform mirrors.
  float scale_x() const;
  float scale_y() const;
};

// The world transform of a bone with `local` and `inherit` under `parent` (null for a root, whose
// origin is offset by the skeleton's position).
BoneWorld compute_world(const LocalTransform& local, Inherit inherit, const BoneWorld* parent, float skeleton_x,
                        float skeleton_y);

// The local transform that gives `world` under `parent` with `inherit`; shear_x is kept from
// `local`, the rest replaced. Exact for normal, onlyTranslation and noRotationOrReflection
// bones; noScale bones are treated as normal ones.
void world_to_local(const BoneWorld& world, Inherit inherit, const BoneWorld* parent, float skeleton_x,
                    float skeleton_y, LocalTransform& local);

// Degrees wrapped into [-180, 180).
float wrap_degrees(float degrees);

}  // namespace orvanta::skeleton
