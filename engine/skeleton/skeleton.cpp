/*
 * Runs a skeleton's pose from setup values to world transforms and vertices. The setters only
 * record the skin, animation and origin; update() then rebuilds local_, the slot state and the
 * constraint mixes, derives world_ from local_, and lets the constraints correct both. Constraints
 * write to local_ and mark dirty_, and update_world_dirty() carries the change down to the
 * descendants. The passes rely on parents having lower indices than their children. Results read
 * between a setter and the next update() still show the earlier pose.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/ik.h"

namespace orvanta::skeleton {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  const SkeletonData& d = *data_;
  const std::size_t bones = d.bones.size(), slots = d.slots.size();
  local_.resize(bones);
  world_.resize(bones);
  bone_active_.assign(bones, 1);
  dirty_.assign(bones, 0);
  ik_active_.assign(d.ik.size(), 1);
  transform_active_.assign(d.transform.size(), 1);
  ik_.resize(d.ik.size());
  transform_.resize(d.transform.size());
  slot_attachment_.assign(slots, -1);
  slot_color_.resize(slots);
  slot_dark_.resize(slots);
  draw_order_.resize(slots);
  unmoved_.resize(slots);
  placed_.resize(slots);
  pose_.resize(slots);

  // Room for the largest attachment each slot can show, in any skin.
  std::vector<std::uint32_t> most_vertices(slots, 0), most_deform(slots, 0);
  for (const Attachment& a : d.attachments) {
    // Counts come from the attachment that `geometry` names, since a linked mesh uses the vertices
    // of its source.
    const Attachment& geometry = d.attachments[a.geometry];
    const std::uint32_t count = a.type == AttachmentType::Region ? 4u
                                : a.type == AttachmentType::Point ? 1u
                                                                  : static_cast<std::uint32_t>(geometry.vertex_count);
    most_vertices[a.slot] = std::max(most_vertices[a.slot], count);
    if (a.type != AttachmentType::Region && a.type != AttachmentType::Point)
      most_deform[a.slot] = std::max(most_deform[a.slot], static_cast<std::uint32_t>(geometry.deformable_floats()));
  }
  std::size_t vertex_room = 0, deform_room = 0;
  deform_begin_.resize(slots);
  deform_attachment_.assign(slots, -1);
  for (std::size_t s = 0; s < slots; ++s) {
    vertex_room += most_vertices[s];
    // Running total: slots needing 0, 8 and 6 floats begin at 0, 0 and 8, in a pool of 14. A slot
    // without deformable attachments shares its start with the next one and owns no floats.
    deform_begin_[s] = static_cast<std::uint32_t>(deform_room);
    deform_room += most_deform[s];
  }
  vertices_.reserve(vertex_room);
  uvs_.reserve(vertex_room);
  deform_.resize(deform_room);

  skin_ = -1;
  // The constraint flags must be settled before update() reads them in apply_constraints().
  refresh_active();
  update();
}

// An unknown name returns before skin_ changes, so the skin in use stays. The activity flags are
// refreshed at once, but slots pick up the new skin's attachments only when update() resolves them
// again.
Status Skeleton::set_skin(std::string_view name) {
  if (name.empty()) {
    skin_ = -1;
  } else {
    const int skin = data_->find_skin(name);
    if (skin < 0) return Error{ErrorCode::UnknownName, "no skin '" + std::string(name) + "'"};
    skin_ = skin;
  }
  refresh_active();
  return {};
}

// On an unknown name the current animation, its loop flag and its time all stay as they were.
Status Skeleton::set_animation(std::string_view name, bool loop) {
  const int animation = data_->find_animation(name);
  if (animation < 0) return Error{ErrorCode::UnknownName, "no animation '" + std::string(name) + "'"};
  animation_ = animation;
  loop_ = loop;
  time_ = 0.0f;
  return {};
}

void Skeleton::clear_animation() {
  animation_ = -1;
  time_ = 0.0f;
}

void Skeleton::set_position(float x, float y) {
  x_ = x;
  y_ = y;
}

// Recomputes which bones and constraints count as active, which depends only on the skin in use;
// it must therefore run after each change of skin_.
void Skeleton::refresh_active() {
  const SkeletonData& d = *data_;
  const SkinData* skin = skin_ >= 0 ? &d.skins[skin_] : nullptr;
  // Without a skin in use nothing is listed, so whatever requires a skin is inactive; the default
  // skin's lists are not consulted here.
  auto listed = [skin](const std::vector<int> SkinData::*list, int index) {
    return skin != nullptr && std::find((skin->*list).begin(), (skin->*list).end(), index) != (skin->*list).end();
  };
  // A bone that its skin must list is active only while that skin is in use, and so are its
  // children; parents come first, so one pass settles every chain.
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    const BoneData& bone = d.bones[i];
    bool active = !bone.skin_required || listed(&SkinData::bones, static_cast<int>(i));
    if (bone.parent >= 0 && !bone_active_[bone.parent]) active = false;
    bone_active_[i] = active ? 1 : 0;
  }
  for (std::size_t i = 0; i < d.ik.size(); ++i) {
    const IkConstraintData& ik = d.ik[i];
    bool active = (!ik.skin_required || listed(&SkinData::ik, static_cast<int>(i))) && bone_active_[ik.target];
    // One inactive bone, or an inactive target, switches off the whole constraint.
    for (int k = 0; k < ik.bone_count; ++k) active = active && bone_active_[ik.bones[k]];
    ik_active_[i] = active ? 1 : 0;
  }
  for (std::size_t i = 0; i < d.transform.size(); ++i) {
    const TransformConstraintData& t = d.transform[i];
    bool active = (!t.skin_required || listed(&SkinData::transform, static_cast<int>(i))) && bone_active_[t.target];
    for (int bone : t.bones) active = active && bone_active_[bone];
    transform_active_[i] = active ? 1 : 0;
  }
}

// Looks in the skin in use first, then in the default skin, so a skin needs entries only for what
// it replaces. Returns -1 when neither has the name, or when `name` is negative.
int Skeleton::resolve_attachment(int slot, int name) const {
  if (name < 0) return -1;
  if (skin_ >= 0) {
    const int found = data_->skins[skin_].find(slot, name);
    if (found >= 0) return found;
  }
  if (data_->default_skin >= 0 && data_->default_skin != skin_) return data_->skins[data_->default_skin].find(slot, name);
  return -1;
}

// Walks the path one name at a time, matching only children of the bone found so far; starting
// from -1 makes the first name match roots only. For "root/hip" it finds a root named "root", then
// "hip" under it. An empty path, a doubled slash or a trailing slash gives an empty name and so an
// error.
Result<int> Skeleton::find_bone_path(std::string_view path) const {
  const SkeletonData& d = *data_;
  int bone = -1;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (name.empty()) return Error{ErrorCode::InvalidArgument, "bone path '" + std::string(path) + "': an empty name"};
    int found = -1;
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
      if (d.bones[i].parent == bone && d.bones[i].name == name) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (found < 0) {
      const std::string under = bone < 0 ? "at the top" : "under '" + d.bones[bone].name + "'";
      return Error{ErrorCode::UnknownName, "bone path '" + std::string(path) + "': no bone '" + std::string(name) + "' " + under};
    }
    bone = found;
    if (slash == std::string_view::npos) return bone;
    start = slash + 1;
  }
}

void Skeleton::reset_to_setup() {
  const SkeletonData& d = *data_;
  for (std::size_t i = 0; i < d.bones.size(); ++i) local_[i] = d.bones[i].setup;
  for (std::size_t s = 0; s < d.slots.size(); ++s) {
    const SlotData& slot = d.slots[s];
    slot_color_[s] = slot.color;
    slot_dark_[s] = slot.dark;
    // Resolved again on each reset, which is how a change of skin reaches the slots.
    slot_attachment_[s] = resolve_attachment(static_cast<int>(s), slot.attachment_name);
    deform_attachment_[s] = -1;
    draw_order_[s] = static_cast<int>(s);
  }
  for (std::size_t i = 0; i < d.ik.size(); ++i) {
    const IkConstraintData& ik = d.ik[i];
    ik_[i] = {ik.mix, ik.softness, ik.bend_positive ? 1 : -1, ik.compress, ik.stretch};
  }
  for (std::size_t i = 0; i < d.transform.size(); ++i) {
    const TransformConstraintData& t = d.transform[i];
    transform_[i] = {t.rotate_mix, t.translate_mix, t.scale_mix, t.shear_mix};
  }
}

void Skeleton::update() {
  reset_to_setup();
  if (animation_ >= 0) {
    const AnimationData& animation = data_->animations[animation_];
    float t = time_;
    if (loop_ && animation.duration > 0.0f) {
      // fmod keeps the sign of the time, so negative times need the shift: with a duration of 2,
      // time -0.5 stays -0.5 and becomes 1.5, while 5 becomes 1. A time of exactly 2 wraps to 0.
      t = std::fmod(t, animation.duration);
      if (t < 0.0f) t += animation.duration;
    }
    apply_animation(animation, t);
  }
  // Constraints read the world transforms of their targets and parents, so these must be complete
  // first; the vertices come last, once no bone moves any more.
  update_world_all();
  apply_constraints();
  build_vertices();
}

void Skeleton::update_world_all() {
  const SkeletonData& d = *data_;
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    const BoneData& bone = d.bones[i];
    world_[i] = compute_world(local_[i], bone.inherit, bone.parent >= 0 ? &world_[bone.parent] : nullptr, x_, y_);
  }
}

// One forward pass is enough because a recomputed bone is marked too, and its children come later.
// In a chain 0, 1, 2 with only 1 marked, 0 is skipped, 1 is rebuilt, and 2 follows because its
// parent is marked.
void Skeleton::update_world_dirty() {
  const SkeletonData& d = *data_;
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    const BoneData& bone = d.bones[i];
    if (!dirty_[i] && (bone.parent < 0 || !dirty_[bone.parent])) continue;
    dirty_[i] = 1;
    world_[i] = compute_world(local_[i], bone.inherit, bone.parent >= 0 ? &world_[bone.parent] : nullptr, x_, y_);
  }
  // Cleared only after the loop, since later children still test their parent's mark.
  std::fill(dirty_.begin(), dirty_.end(), 0);
}

// Solves the constraints one after another in constraint_order, each starting from the world
// transforms the previous ones left.
void Skeleton::apply_constraints() {
  const SkeletonData& d = *data_;
  for (const ConstraintRef& ref : d.constraint_order) {
    if (ref.kind == ConstraintKind::Ik) {
      if (!ik_active_[ref.index]) continue;
      const IkConstraintData& ik = d.ik[ref.index];
      const IkState& state = ik_[ref.index];
      const BoneWorld& target = world_[ik.target];
      const int first = ik.bones[0];
      const BoneData& bone = d.bones[first];
      const BoneWorld* parent = bone.parent >= 0 ? &world_[bone.parent] : nullptr;
      if (ik.bone_count == 1) {
        solve_ik_one(local_[first], bone, world_[first], parent, target.world_x, target.world_y, state.mix,
                     state.compress, state.stretch, ik.uniform);
      } else {
        const int second = ik.bones[1];
        solve_ik_two(local_[first], bone, world_[first], parent, local_[second], d.bones[second], target.world_x,
                     target.world_y, state.bend, state.mix, state.softness, state.stretch);
        dirty_[second] = 1;
      }
      dirty_[first] = 1;
    } else {
      if (!transform_active_[ref.index]) continue;
      const TransformConstraintData& t = d.transform[ref.index];
      for (int b : t.bones) {
        // Each bone's world transform is moved, then kept as its local one, so that rebuilding
        // the chain below (and later constraints) starts from it.
        BoneWorld moved = world_[b];
        apply_transform_constraint(t, transform_[ref.index], world_[t.target], moved);
        const BoneData& bone = d.bones[b];
        // The parent's current world transform is the reference here, so it must already include
        // the earlier bones' changes.
        world_to_local(moved, bone.inherit, bone.parent >= 0 ? &world_[bone.parent] : nullptr, x_, y_, local_[b]);
        dirty_[b] = 1;
        // Constrained bones may be each other's descendants: the next one starts from this.
        update_world_dirty();
      }
    }
    // Brings the IK bones and their descendants up to date before the next constraint reads them;
    // after a transform constraint no marks are left and nothing is recomputed.
    update_world_dirty();
  }
}

}  // namespace orvanta::skeleton
