// A transform constraint in skeleton space: moves a bone's world transform towards its target
// bone's, each part by its mix: rotation (the target's x-axis angle plus the rotation offset),
// position (the target's world point at the x, y offset), the axes' lengths (the target's plus
// the scale offsets) and the angle between the axes (the target's plus the shearY offset).
//
// Only this absolute, skeleton-space form is applied; the reader refuses constraints marked local
// or relative. The caller turns the changed world transform back into the bone's local one
// (world_to_local) so that later steps keep it. Pure arithmetic; no allocation.
#pragma once

#include "engine/skeleton/bone_world.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton {

struct TransformMix {
  float rotate = 1.0f, translate = 1.0f, scale = 1.0f, shear = 1.0f;
};

// Moves `bone` towards `target` as `constraint`'s offsets and `mix` say.
void apply_transform_constraint(const TransformConstraintData& constraint, const TransformMix& mix,
                                const BoneWorld& target, BoneWorld& bone);

}  // namespace orvanta::skeleton
