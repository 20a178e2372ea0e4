// Inverse kinematics for one bone or a parent-child pair: turns the bones' local rotations (and,
// when asked, their x scale) so that the chain reaches a target point in skeleton space, blended
// with the pose it was given by `mix` (0 leaves it, 1 is full IK).
//
// One bone: its x axis is aimed at the target; compress shrinks it when the target is nearer
// than its length, stretch grows it when farther (uniform: both axes).
// Two bones: the parent and the child's bone form the triangle that puts the child's tip on the
// target, bending the way `bend_direction` says (+1: the child turns counter-clockwise from the
// parent). Softness s eases the last s units of reach: past reach − s the tip gets only
// s·(1 − e^(−excess/s)) nearer, so the chain straightens smoothly instead of snapping. Stretch
// multiplies the parent's x scale by distance / reachable distance, so a straight chain reaches
// any far target.
//
// Both solve in the frame the (parent) bone's rotation is measured in, which takes the bone's
// inherit mode into account. Exact for a one-bone chain; for two bones exact when the parent's
// scale is uniform (the child's length is taken at its current angle) and the child inherits
// normally. Degenerate chains (zero length, a collapsed parent) are left as they are. Pure
// arithmetic; no allocation.
#pragma once

#include "engine/skeleton/bone_world.h"
#include "engine/skeleton/skeleton_data.h"

namespace orvanta::skeleton {

// One bone `local` (its data `bone`, current world transform `world`, parent world transform or
// null) aimed at (target_x, target_y).
void solve_ik_one(LocalTransform& local, const BoneData& bone, const BoneWorld& world, const BoneWorld* parent,
                  float target_x, float target_y, float mix, bool compress, bool stretch, bool uniform);

// The pair `parent_local` (whose own parent's world transform is `grandparent`, null for a root)
// and `child_local`, a child of it.
void solve_ik_two(LocalTransform& parent_local, const BoneData& parent_bone, const BoneWorld& parent_world,
                  const BoneWorld* grandparent, LocalTransform& child_local, const BoneData& child_bone,
                  float target_x, float target_y, int bend_direction, float mix, float softness, bool stretch);

}  // namespace orvanta::skeleton
