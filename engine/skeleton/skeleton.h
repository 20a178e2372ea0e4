// One posed instance of a skeleton: an animation played at a time, the bones' world transforms
// (constraints applied), and per slot in draw order the attachment shown with its world vertices,
// texture coordinates, colours and blend mode — what a renderer draws and what a socket follows.
//
// update() poses from scratch each time: the setup pose, then the animation at the current time
// (looped or held at its end), then bones parent first, IK and transform constraints by their
// order, then the vertices. It allocates nothing: every buffer is sized when the Skeleton is made,
// from the largest attachment each slot can show. Coordinates are skeleton space with y up and
// the skeleton's origin at set_position (no flip, no scale: a renderer's node transform does
// that); texture coordinates are page coordinates once the data is bound to an atlas, 0–1 across
// the image otherwise. Events are not fired.
//
// Pure: no GL, no platform header. Needs SkeletonData (skeleton_json.h), shared and unchanged
// while any Skeleton uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "common/result.h"
#include "engine/skeleton/bone_world.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/transform_constraint.h"

namespace orvanta::skeleton {

// One slot of the pose, in draw order.
struct SlotPose {
  int slot = 0;
  int attachment = -1;  // an index of SkeletonData::attachments, -1 when the slot shows nothing
  AttachmentType type = AttachmentType::Region;
  BlendMode blend = BlendMode::Normal;
  Color light;  // skeleton × slot × attachment colour
  // The slot's dark colour (rgb; black without one); alpha 0, as for images with straight alpha
  // (a renderer of premultiplied images sets it to 1).
  Color dark{0.0f, 0.0f, 0.0f, 0.0f};
  bool has_dark = false;
  // The attachment's vertices in world_vertices() and uvs(): regions four corners (bottom-left,
  // top-left, top-right, bottom-right), meshes, bounding boxes, clippings and paths their
  // vertices, points one; uvs are zero for all but regions and meshes.
  std::uint32_t first_vertex = 0, vertex_count = 0;
  std::span<const std::uint16_t> triangles;  // regions and meshes: index triples, else empty

  bool drawable() const { return attachment >= 0 && (type == AttachmentType::Region || type == AttachmentType::Mesh); }
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }

  // Shows the named skin's attachments before the default skin's; "" for the default skin only.
  Status set_skin(std::string_view name);
  // Plays the named animation from time 0.
  Status set_animation(std::string_view name, bool loop = true);
  // Back to the setup pose.
  void clear_animation();
  void set_time(float seconds) { time_ = seconds; }
  void advance(float seconds) { time_ += seconds; }
  float time() const { return time_; }
  // The skeleton's origin in its parent's space.
  void set_position(float x, float y);
  void set_color(const Color& color) { color_ = color; }

  // Poses everything at the current time (see the contract above).
  void update();

  std::span<const BoneWorld> bones() const { return world_; }
  std::span<const LocalTransform> local_pose() const { return local_; }
  // The bone at the end of a path of names from a root, "root/hip/torso1", each a child of the one
  // before: what a socket names.
  Result<int> find_bone_path(std::string_view path) const;

  std::span<const SlotPose> draw_order() const { return pose_; }
  std::span<const glm::vec2> world_vertices() const { return vertices_; }
  std::span<const glm::vec2> uvs() const { return uvs_; }

 private:
  struct IkState {
    float mix, softness;
    int bend;
    bool compress, stretch;
  };

  void reset_to_setup();
  void apply_animation(const AnimationData& animation, float time);
  void apply_deform(const Timeline& timeline, float time);
  void apply_draw_order(const Timeline& timeline, std::size_t key);
  void update_world_all();
  // Recomputes the bones marked in dirty_ and every descendant of them, then clears the marks.
  void update_world_dirty();
  void apply_constraints();
  void build_vertices();
  void vertex_attachment_vertices(int slot, const Attachment& attachment, glm::vec2* out) const;
  int resolve_attachment(int slot, int name) const;
  void refresh_active();

  std::shared_ptr<const SkeletonData> data_;
  int skin_ = -1;
  int animation_ = -1;
  bool loop_ = true;
  float time_ = 0.0f;
  float x_ = 0.0f, y_ = 0.0f;
  Color color_;

  std::vector<LocalTransform> local_;
  std::vector<BoneWorld> world_;
  std::vector<std::uint8_t> bone_active_, dirty_;
  std::vector<std::uint8_t> ik_active_, transform_active_;
  std::vector<IkState> ik_;
  std::vector<TransformMix> transform_;

  std::vector<int> slot_attachment_;
  std::vector<Color> slot_color_, slot_dark_;
  // Deformed vertex positions per slot, in one pool: slot s owns [deform_begin_[s], + its size);
  // deform_attachment_[s] is the attachment they were computed for, -1 none.
  std::vector<float> deform_;
  std::vector<std::uint32_t> deform_begin_;
  std::vector<int> deform_attachment_;

  std::vector<int> draw_order_, unmoved_;
  std::vector<std::uint8_t> placed_;

  std::vector<SlotPose> pose_;
  std::vector<glm::vec2> vertices_, uvs_;
};

}  // namespace orvanta::skeleton
