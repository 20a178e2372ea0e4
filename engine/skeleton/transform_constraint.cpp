/*
 * Blends a bone's world axes and position towards the target's, editing `bone` in place. The parts
 * run in the order rotation, translation, scale, shear, and the later ones measure the axes the
 * earlier ones have already changed. A part with a zero mix is skipped, its offset included.
 */
#include "engine/skeleton/transform_constraint.h"

#include <cmath>

#include "engine/skeleton/internal/mat2.h"

namespace orvanta::skeleton {

using detail::deg;
using detail::Mat2;
using detail::rad;

void apply_transform_constraint(const TransformConstraintData& constraint, const TransformMix& mix,
                                const BoneWorld& target, BoneWorld& bone) {
  if (mix.rotate != 0.0f) {
    // Wrapping before the mix takes the short way round: 170 to -170 degrees is a turn of 20, not
    // -340.
    const float turn = wrap_degrees(deg(std::atan2(target.c, target.a)) - deg(std::atan2(bone.c, bone.a)) +
                                    constraint.offset_rotation) * mix.rotate;
    // Multiplying from the left turns both axes together, keeping their lengths and the angle
    // between them.
    const Mat2 m = Mat2::rotation(turn) * Mat2{bone.a, bone.b, bone.c, bone.d};
    bone.a = m.a;
    bone.b = m.b;
    bone.c = m.c;
    bone.d = m.d;
  }
  if (mix.translate != 0.0f) {
    const float x = target.a * constraint.offset_x + target.b * constraint.offset_y + target.world_x;
    const float y = target.c * constraint.offset_x + target.d * constraint.offset_y + target.world_y;
    bone.world_x += (x - bone.world_x) * mix.translate;
    bone.world_y += (y - bone.world_y) * mix.translate;
  }
  if (mix.scale != 0.0f) {
    const float sx = std::hypot(bone.a, bone.c), sy = std::hypot(bone.b, bone.d);
    // A near-zero axis would make the division blow up, so it stays as it is.
    if (sx > 1e-5f) {
      // With length 2, target 3, no offset and mix 0.5, k is 1.25 and the length becomes 2.5.
      const float k = (sx + (std::hypot(target.a, target.c) + constraint.offset_scale_x - sx) * mix.scale) / sx;
      bone.a *= k;
      bone.c *= k;
    }
    if (sy > 1e-5f) {
      const float k = (sy + (std::hypot(target.b, target.d) + constraint.offset_scale_y - sy) * mix.scale) / sy;
      bone.b *= k;
      bone.d *= k;
    }
  }
  if (mix.shear != 0.0f) {
    // The y axis's angle from the x axis, moved towards the target's; its length stays.
    const float x_angle = std::atan2(bone.c, bone.a);
    const float between = deg(std::atan2(bone.d, bone.b) - x_angle);
    const float target_between = deg(std::atan2(target.d, target.b) - std::atan2(target.c, target.a));
    // Axes 90 degrees apart with a target of 60 and mix 0.5 end 75 apart.
    const float angle = x_angle + rad(between + wrap_degrees(target_between - between + constraint.offset_shear_y) * mix.shear);
    const float length = std::hypot(bone.b, bone.d);
    bone.b = std::cos(angle) * length;
    bone.d = std::sin(angle) * length;
  }
}

}  // namespace orvanta::skeleton
