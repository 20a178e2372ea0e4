#include "engine/skeleton/ik.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/internal/mat2.h"

namespace orvanta::skeleton {
namespace {

using detail::deg;
using detail::Mat2;
using detail::rad;

// The frame F in which a bone's x axis points at angle rotation + shear_x (its world x axis is
// F · (cos, sin) of that angle), for the modes where that frame does not depend on the rotation.
Mat2 rotation_frame(Inherit inherit, const BoneWorld* parent) {
  if (parent == nullptr || inherit == Inherit::OnlyTranslation) return Mat2::identity();
  const Mat2 p{parent->a, parent->b, parent->c, parent->d};
  if (inherit == Inherit::NoRotationOrReflection) {
    float parent_rotation = 0.0f;
    const Mat2 kept = detail::no_rotation_parent(p, parent_rotation);  // sets parent_rotation first
    return kept * Mat2::rotation(-parent_rotation);
  }
  return p;
}

// The local rotation that points the bone's x axis along world direction (dx, dy); false when
// the parent leaves no direction to solve for.
bool aim(const LocalTransform& local, Inherit inherit, const BoneWorld* parent, float dx, float dy, float& rotation) {
  // A negative x scale turns the axis round.
  const float flip = local.scale_x < 0.0f ? 180.0f : 0.0f;
  if (parent != nullptr && (inherit == Inherit::NoScale || inherit == Inherit::NoScaleOrReflection)) {
    // The x axis lies at the frame's angle plus the shear (minus it in a mirrored noScale frame);
    // the frame's angle is where the parent takes (cos r, sin r).
    const Mat2 p{parent->a, parent->b, parent->c, parent->d};
    Mat2 pi;
    if (!p.inverse(pi)) return false;
    const bool mirrored = inherit == Inherit::NoScale && p.det() < 0.0f;
    const float frame_angle = deg(std::atan2(dy, dx)) - flip - (mirrored ? -local.shear_x : local.shear_x);
    float vx = 0.0f, vy = 0.0f;
    pi.apply(std::cos(rad(frame_angle)), std::sin(rad(frame_angle)), vx, vy);
    rotation = deg(std::atan2(vy, vx));
    return true;
  }
  Mat2 fi;
  if (!rotation_frame(inherit, parent).inverse(fi)) return false;
  float vx = 0.0f, vy = 0.0f;
  fi.apply(dx, dy, vx, vy);
  rotation = deg(std::atan2(vy, vx)) - local.shear_x - flip;
  return true;
}

float blend_rotation(float from, float to, float mix) { return from + wrap_degrees(to - from) * mix; }

}  // namespace

void solve_ik_one(LocalTransform& local, const BoneData& bone, const BoneWorld& world, const BoneWorld* parent,
                  float target_x, float target_y, float mix, bool compress, bool stretch, bool uniform) {
  if (mix == 0.0f) return;
  const float dx = target_x - world.world_x, dy = target_y - world.world_y;
  float rotation = 0.0f;
  if (!aim(local, bone.inherit, parent, dx, dy, rotation)) return;
  if ((compress || stretch) && bone.length > 0.0f) {
    // The bone's length in skeleton space once it points at the target.
    LocalTransform aimed = local;
    aimed.rotation = rotation;
    const BoneWorld w = compute_world(aimed, bone.inherit, parent, 0.0f, 0.0f);
    const float reach = bone.length * std::hypot(w.a, w.c);
    const float distance = std::hypot(dx, dy);
    if (reach > 1e-5f) {
      const float k = distance / reach;
      if ((compress && k < 1.0f) || (stretch && k > 1.0f)) {
        const float factor = 1.0f + (k - 1.0f) * mix;
        local.scale_x *= factor;
        if (uniform) local.scale_y *= factor;
      }
    }
  }
  local.rotation = blend_rotation(local.rotation, rotation, mix);
}

void solve_ik_two(LocalTransform& parent_local, const BoneData& parent_bone, const BoneWorld& parent_world,
                  const BoneWorld* grandparent, LocalTransform& child_local, const BoneData& child_bone,
                  float target_x, float target_y, int bend_direction, float mix, float softness, bool stretch) {
  if (mix == 0.0f) return;
  // Everything below is in the frame of the parent's rotation, from the parent's origin.
  // noScale parents are solved in their parent's full frame.
  const Inherit frame_mode = parent_bone.inherit == Inherit::NoScale || parent_bone.inherit == Inherit::NoScaleOrReflection
                                 ? Inherit::Normal
                                 : parent_bone.inherit;
  Mat2 fi;
  if (!rotation_frame(frame_mode, grandparent).inverse(fi)) return;
  float tx = 0.0f, ty = 0.0f;
  fi.apply(target_x - parent_world.world_x, target_y - parent_world.world_y, tx, ty);
  const float distance = std::hypot(tx, ty);
  const float target_angle = deg(std::atan2(ty, tx));

  // The parent's scale and shear without its rotation: the child's origin and tip as the parent
  // carries them.
  const Mat2 shape = detail::local_matrix(0.0f, parent_local);
  Mat2 shape_inverse;
  if (!shape.inverse(shape_inverse)) return;
  float jx = 0.0f, jy = 0.0f;
  shape.apply(child_local.x, child_local.y, jx, jy);
  const float l1 = std::hypot(jx, jy);
  const float joint_angle = deg(std::atan2(jy, jx));
  const Mat2 child = detail::local_matrix(child_local.rotation, child_local);
  float cx = 0.0f, cy = 0.0f;
  (shape * child).apply(child_bone.length, 0.0f, cx, cy);
  const float l2 = std::hypot(cx, cy);
  if (l1 < 1e-5f || l2 < 1e-5f) return;

  const float reach = l1 + l2;
  float solved = distance;
  const float soft = std::min(softness, reach);
  if (soft > 0.0f && distance > reach - soft) solved = reach - soft + soft * (1.0f - std::exp(-(distance - (reach - soft)) / soft));
  float stretch_factor = 1.0f;
  if (stretch) {
    if (solved < distance) stretch_factor = distance / solved;
    else if (distance > reach) {
      stretch_factor = distance / reach;
      solved = reach;
    }
  }
  const float cos_bend = std::clamp((solved * solved - l1 * l1 - l2 * l2) / (2.0f * l1 * l2), -1.0f, 1.0f);
  const float bend = std::acos(cos_bend) * (bend_direction < 0 ? -1.0f : 1.0f);
  const float joint_direction = target_angle - deg(std::atan2(l2 * std::sin(bend), l1 + l2 * std::cos(bend)));
  const float parent_rotation = joint_direction - joint_angle;

  // The child's x axis must point at joint_direction + bend in the frame; back in the parent's
  // unrotated, unscaled space that is the direction the child's local rotation sets.
  float wx = 0.0f, wy = 0.0f;
  (shape_inverse * Mat2::rotation(-parent_rotation))
      .apply(std::cos(rad(joint_direction + deg(bend))), std::sin(rad(joint_direction + deg(bend))), wx, wy);
  const float child_flip = child_local.scale_x < 0.0f ? 180.0f : 0.0f;
  const float child_rotation = deg(std::atan2(wy, wx)) - child_local.shear_x - child_flip;

  parent_local.rotation = blend_rotation(parent_local.rotation, parent_rotation, mix);
  child_local.rotation = blend_rotation(child_local.rotation, child_rotation, mix);
  if (stretch_factor != 1.0f) parent_local.scale_x *= 1.0f + (stretch_factor - 1.0f) * mix;
}

}  // namespace orvanta::skeleton
