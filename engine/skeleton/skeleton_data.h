// The data of one skeleton as its 3.8 JSON export describes it, checked and resolved: bones
// (parents before children), slots, attachments, skins, constraints and animations with every
// name turned into an index. It is immutable once read and shared by every Skeleton that poses it
// (skeleton.h); read it with read_skeleton_json (skeleton_json.h) and give its region and mesh
// attachments their texture coordinates with bind_atlas (atlas.h).
//
// Units are the file's: skeleton units with y up, angles in degrees counter-clockwise, times in
// seconds, colours as 0–1 floats. Nothing here draws or allocates on its own; it holds no GL,
// platform or JSON type.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/curve.h"

namespace orvanta::skeleton {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Which parts of its parent's world transform a bone takes on (its position always follows).
enum class Inherit : std::uint8_t { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class BlendMode : std::uint8_t { Normal, Additive, Multiply, Screen };

// A bone's local transform in its parent's space (the setup pose, or a pose being built).
struct LocalTransform {
  float x = 0.0f, y = 0.0f, rotation = 0.0f;
  float scale_x = 1.0f, scale_y = 1.0f, shear_x = 0.0f, shear_y = 0.0f;
};

struct BoneData {
  std::string name;
  int parent = -1;  // always an earlier bone; -1 for a root
  float length = 0.0f;
  LocalTransform setup;
  Inherit inherit = Inherit::Normal;
  bool skin_required = false;  // active only while the skin in use lists it
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color;
  Color dark{0.0f, 0.0f, 0.0f, 0.0f};  // rgb used; black when the slot has none
  bool has_dark = false;
  int attachment_name = -1;  // setup attachment (an index of SkeletonData::attachment_names), -1 none
  BlendMode blend = BlendMode::Normal;
};

enum class AttachmentType : std::uint8_t { Region, Mesh, BoundingBox, Point, Clipping, Path };

// Where an attachment's image lies on an atlas page, as texture coordinates (v down from the
// page's top); `rotated` when the atlas stores it turned 90° counter-clockwise. Without an atlas
// it spans the whole unit square.
struct AtlasMapping {
  float u = 0.0f, v = 0.0f, u2 = 1.0f, v2 = 1.0f;
  bool rotated = false;
  int page = -1;  // an index of the bound atlas's pages, -1 while unbound
};

struct Attachment {
  AttachmentType type = AttachmentType::Region;
  std::string name;  // the attachment's own name (the skin key when the file gives none)
  std::string path;  // its atlas region (the name when the file gives none)
  int skin = 0, slot = 0, key = 0;  // where it was found: skin, slot, key (an attachment name index)
  Color color;

  // Region and point: placement in the slot bone's space.
  float x = 0.0f, y = 0.0f, rotation = 0.0f, scale_x = 1.0f, scale_y = 1.0f;
  // Region and mesh: the image's size in skeleton units.
  float width = 0.0f, height = 0.0f;
  // Region: the four corners (bottom-left, top-left, top-right, bottom-right) in bone space, x, y
  // pairs, and their texture coordinates.
  std::array<float, 8> region_offsets{};
  std::array<float, 8> region_uvs{0, 1, 0, 0, 1, 0, 1, 1};
  AtlasMapping mapping;

  // Vertex attachments (mesh, bounding box, clipping, path). A linked mesh shares the geometry of
  // its source mesh: `geometry` names the attachment (an index of SkeletonData::attachments) whose
  // vertices, weights, uvs and triangles apply, itself for every other one; `deform_source` the
  // one whose deform timelines move it.
  int geometry = -1;
  int deform_source = -1;
  int vertex_count = 0;
  // Unweighted: x, y per vertex in the slot bone's space. Weighted: empty, see `weights`.
  std::vector<float> vertices;
  // Weighted: per vertex its bone count n, then n bone indices; bind positions and weights in
  // `weights` as (x, y, weight) per entry, in the same order.
  std::vector<int> bones;
  std::vector<float> weights;
  std::vector<float> uvs;                 // mesh: u, v per vertex, 0–1 across the region image
  std::vector<std::uint16_t> triangles;   // mesh: index triples
  int hull = 0;                           // mesh: the first `hull` vertices are the outline

  int clip_end_slot = -1;  // clipping: the slot where clipping stops, -1 none
  bool closed = false, constant_speed = true;  // path
  std::vector<float> lengths;                  // path: length of each curve

  bool weighted() const { return !bones.empty(); }
  bool drawable() const { return type == AttachmentType::Region || type == AttachmentType::Mesh; }
  // Floats of position data a deform key moves: 2 per vertex, or 2 per weight entry.
  std::size_t deformable_floats() const { return weighted() ? weights.size() / 3 * 2 : vertices.size(); }
};

// A skin maps (slot, attachment name) to an attachment.
struct SkinEntry {
  int slot = 0;
  int name = 0;  // an index of SkeletonData::attachment_names
  int attachment = 0;  // an index of SkeletonData::attachments
};

struct SkinData {
  std::string name;
  std::vector<SkinEntry> entries;  // sorted by slot, then name
  std::vector<int> bones, ik, transform;  // the skin-required bones and constraints it activates

  // The attachment at (slot, name), or -1.
  int find(int slot, int name) const;
};

struct IkConstraintData {
  std::string name;
  int order = 0;
  bool skin_required = false;
  std::array<int, 2> bones{-1, -1};  // parent first; bones[1] is -1 for a one-bone constraint
  int bone_count = 1;
  int target = 0;
  float mix = 1.0f, softness = 0.0f;
  bool bend_positive = true, compress = false, stretch = false, uniform = false;
};

struct TransformConstraintData {
  std::string name;
  int order = 0;
  bool skin_required = false;
  std::vector<int> bones;
  int target = 0;
  float offset_rotation = 0.0f, offset_x = 0.0f, offset_y = 0.0f;
  float offset_scale_x = 0.0f, offset_scale_y = 0.0f, offset_shear_y = 0.0f;
  float rotate_mix = 1.0f, translate_mix = 1.0f, scale_mix = 1.0f, shear_mix = 1.0f;
  bool local = false, relative = false;
};

enum class ConstraintKind : std::uint8_t { Ik, Transform };

struct ConstraintRef {
  ConstraintKind kind;
  int index;
};

enum class TimelineKind : std::uint8_t {
  Rotate,     // bone; values: angle
  Translate,  // bone; x, y
  Scale,      // bone; x, y
  Shear,      // bone; x, y
  Attachment, // slot; ints: attachment name per key (-1 clears)
  Color,      // slot; r, g, b, a
  TwoColor,   // slot; r, g, b, a, dark r, g, b
  Ik,         // ik constraint; mix, softness, bend (+1/-1), compress (0/1), stretch (0/1)
  Transform,  // transform constraint; rotate, translate, scale, shear mix
  Deform,     // slot + attachment; per key: ints[k] = first float moved, values from spans[k]
  DrawOrder,  // per key: (slot, offset) pairs in ints from spans[k]; none = setup order
};

struct Timeline {
  TimelineKind kind = TimelineKind::Rotate;
  int target = -1;      // the bone, slot or constraint it drives
  int attachment = -1;  // deform: the attachment whose vertices it moves
  int stride = 0;       // values per key, for the kinds with fixed-size keys
  std::vector<float> times;
  std::vector<Curve> curves;  // one per key; the last key's is never used
  std::vector<float> values;
  std::vector<int> ints;
  std::vector<std::uint32_t> spans;  // deform and draw order: key k's data is [spans[k], spans[k+1])

  std::size_t key_count() const { return times.size(); }
};

struct AnimationData {
  std::string name;
  float duration = 0.0f;  // the time of the last key of any timeline, events included
  std::vector<Timeline> timelines;
};

struct SkeletonData {
  std::string version;  // "skeleton.spine", e.g. "3.8.99"; empty when the file gives none
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // setup-pose bounds, from the file
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;  // in setup draw order
  std::vector<std::string> attachment_names;  // the names slots, skins and timelines use
  std::vector<Attachment> attachments;
  std::vector<SkinData> skins;
  int default_skin = -1;  // the skin named "default", -1 none
  std::vector<IkConstraintData> ik;
  std::vector<TransformConstraintData> transform;
  std::vector<ConstraintRef> constraint_order;  // ik and transform constraints by their `order`
  std::vector<std::string> events;
  std::vector<AnimationData> animations;
  std::vector<std::string> atlas_pages;  // image names of the bound atlas's pages

  // Lookups by name; -1 when absent.
  int find_bone(std::string_view name) const;
  int find_slot(std::string_view name) const;
  int find_skin(std::string_view name) const;
  int find_animation(std::string_view name) const;
  int find_attachment_name(std::string_view name) const;
};

}  // namespace orvanta::skeleton
