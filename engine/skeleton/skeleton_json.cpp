/*
 * Turns the text of a skeleton JSON export into a SkeletonData, or into an error that says where
 * in the data the read stopped. One Reader parses the text and walks its sections in a fixed
 * order, because later sections name the bones, slots, skins and attachments of earlier ones;
 * names become int indices into the vectors of data_. Linked meshes are only noted while skins are
 * read and are settled once all skins are known. Animations come last, each timeline stored as
 * flat arrays that small callbacks fill key by key. The first failure ends the read, so callers do
 * not get half-filled data.
 */
#include "engine/skeleton/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/internal/json_fields.h"
#include "engine/skeleton/internal/region_geometry.h"

namespace orvanta::skeleton {
namespace {

using detail::describe;
using detail::Fields;
using detail::Json;
using detail::member;
using detail::quote_name;

// Every index of the data is an int; a file cannot hold more items than this of any kind.
constexpr int kMaxItems = 1 << 24;
// Mesh triangles index vertices with 16 bits.
constexpr int kMaxMeshVertices = 65535;
// For messages about a place that is not one object of the file.
const Json kNoFields = Json::object();

// A number read into a float as messages quote it: 9, 1.5.
std::string describe_number(float value) { return describe(engine::detail::float_to_json(value)); }

// The value under `key` as messages quote it, or `value` (its default) when the key is absent.
std::string describe_value(const Fields& f, std::string_view key, float value) {
  // Quotes the JSON value itself when there is one, so the message shows the number before it was
  // rounded to a float.
  const Json* v = f.get(key);
  return v != nullptr ? describe(*v) : describe_number(value);
}

// A linked mesh waiting for its source mesh.
struct PendingLink {
  // An index and not a pointer, because data_.attachments can still grow and move its elements
  // before resolve_links runs.
  int attachment;
  // Key of the source mesh, looked up in the same slot as the linked mesh.
  std::string parent;
  std::string skin;  // empty: the default skin
  // True makes the linked mesh take over the deform_source of its source, false makes it its own.
  // A file that leaves it out gets true.
  bool deform;
  // Saved for error messages, since links are settled without going back to the JSON object they
  // came from.
  std::string place;
};

// Holds the state of one read: the data built so far, the ids of attachment names and the links
// not yet settled. It is good for one call of read, which moves data_ out at the end. The const
// methods only look things up in data_ and write to what they are passed.
class Reader {
 public:
  Result<SkeletonData> read(std::string_view text);

 private:
  Status read_skeleton(const Json& root);
  Status read_bones(const Json& root);
  Status read_slots(const Json& root);
  Status read_ik(const Json& root);
  Status read_transform(const Json& root);
  Status read_skins(const Json& root);
  Status read_skin(const std::string& name, const Json* attachments, const Json* skin_object, const std::string& place);
  Status read_attachment(int skin, int slot, const std::string& key, const Json& json, const std::string& place);
  // Fills a.vertices for unweighted vertices, or a.bones and a.weights for weighted ones, and
  // leaves the other form untouched. The length of the list decides: for 2 vertices, 4 values are
  // plain pairs, while 10 values can only be two vertices of one bone each (1 + 4 values per
  // vertex).
  Status read_vertices(Attachment& a, const Fields& f, const std::vector<float>& values, int vertex_count) const;
  Status resolve_links();
  Status check_setup_attachments() const;
  Status read_events(const Json& root);
  Status read_animations(const Json& root);
  Status read_animation(AnimationData& animation, const Json& json, const std::string& place);
  Status read_bone_timelines(AnimationData& animation, const Json& json, const std::string& place);
  Status read_slot_timelines(AnimationData& animation, const Json& json, const std::string& place);
  Status read_constraint_timelines(AnimationData& animation, const Json& json, const std::string& place, bool ik);
  Status read_deform_timelines(AnimationData& animation, const Json& json, const std::string& place);
  Status read_draw_order(AnimationData& animation, const Json& json, const std::string& place);
  Status read_event_keys(AnimationData& animation, const Json& json, const std::string& place);

  // Reads the key list `json` of one timeline: each key's time (in order) and curve, then
  // `value(k, fields)` for its values. Keeps the timeline when it has keys.
  template <typename ReadValues>
  Status read_keys(AnimationData& animation, Timeline timeline, const Json& json, const std::string& place,
                   ReadValues&& read_values);

  // One kind of bone or slot timeline: its name in the file, what it becomes and how one key's
  // values are read for the bone or slot it drives.
  struct TargetTimeline {
    std::string_view name;
    TimelineKind kind;
    // Floats that each key adds to Timeline::values, so key k starts at k * stride. It must equal
    // the number of floats `values` pushes. It is 0 for attachment keys, which go to
    // Timeline::ints instead.
    int stride;
    // A member pointer lets one loop over a table serve bones and slots alike. It is called once
    // per key, after the key's time and curve are stored.
    Status (Reader::*values)(int target, Timeline& t, const Fields& f) const;
  };
  // Reads the timelines of `group` ("bones"): for each `noun` ("bone") of `targets` by name, its
  // timelines by kind, each one of `kinds`.
  template <typename T>
  Status read_target_timelines(AnimationData& animation, const Json& json, const std::string& place,
                               const std::string& group, const std::string& noun, const std::vector<T>& targets,
                               std::span<const TargetTimeline> kinds);
  // One key's values of each kind of bone and slot timeline, for the bone or slot it drives.
  Status rotate_values(int bone, Timeline& t, const Fields& f) const;
  Status translate_values(int bone, Timeline& t, const Fields& f) const;  // and shear
  Status scale_values(int bone, Timeline& t, const Fields& f) const;
  Status attachment_values(int slot, Timeline& t, const Fields& f) const;
  Status color_values(int slot, Timeline& t, const Fields& f) const;
  Status two_color_values(int slot, Timeline& t, const Fields& f) const;

  int intern_name(const std::string& name);
  // The index of the named item, or an error at `f`'s `key`.
  template <typename T>
  Result<int> lookup(const std::vector<T>& items, const std::string& name, const Fields& f, std::string_view key,
                     std::string_view kind) const;
  bool in_some_skin(int slot, int name) const;

  SkeletonData data_;
  // Attachment name to its index in data_.attachment_names. Setup slots, skin keys and keyframes
  // share these ids, so equal names have equal ids everywhere.
  std::map<std::string, int, std::less<>> name_ids_;
  // Filled by read_attachment, taken over by resolve_links.
  std::vector<PendingLink> links_;
};

// Linear search on the `name` member: the first match wins, -1 means none. On a vector that is
// still being filled it sees just the items before the current one, which read_name and read_bones
// rely on.
template <typename T>
int index_of(const std::vector<T>& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Turns a miss of index_of into an error at the field that holds the name, so a successful result
// can be used as an index without another check.
template <typename T>
Result<int> Reader::lookup(const std::vector<T>& items, const std::string& name, const Fields& f,
                           std::string_view key, std::string_view kind) const {
  const int i = index_of(items, name);
  if (i < 0) return f.fail(key, "no " + std::string(kind) + " " + quote_name(name));
  return i;
}

// Ids are dense and follow first use: the id is the size before the push, so attachment_names[id]
// is the name again. Interning head, arm, head in a new Reader gives 0, 1, 0. The name must be
// pushed and mapped together, or later ids would point at the wrong name.
int Reader::intern_name(const std::string& name) {
  const auto it = name_ids_.find(name);
  if (it != name_ids_.end()) return it->second;
  const int id = static_cast<int>(data_.attachment_names.size());
  data_.attachment_names.push_back(name);
  name_ids_.emplace(name, id);
  return id;
}

// Having an id does not prove that a name can be shown in a slot: it may belong to another slot,
// or come from a slot's setup attachment that no skin defines. This asks the skins themselves, so
// it gives a useful answer only once read_skins is done.
bool Reader::in_some_skin(int slot, int name) const {
  for (const SkinData& skin : data_.skins) {
    if (skin.find(slot, name) >= 0) return true;
  }
  return false;
}

// The list at `key` of the top object; absent gives null, anything but a list an error.
Result<const Json*> top_list(const Json& root, std::string_view key) {
  // The Result has three outcomes: an error, a null pointer for an absent section, or the list.
  // Callers test the Result first and the pointer second. The size cap is what lets them cast
  // sizes and indices to int.
  const Json* v = member(root, key);
  if (v == nullptr) return static_cast<const Json*>(nullptr);
  if (!v->is_array()) return Error{ErrorCode::ParseError, std::string(key) + ": expected a list, got " + describe(*v)};
  if (v->size() > static_cast<std::size_t>(kMaxItems))
    return Error{ErrorCode::ParseError, std::string(key) + ": more than " + std::to_string(kMaxItems) + " items"};
  return v;
}

// "kind 'name'" once an item's name is known, "list[i]" before.
std::string item_place(std::string_view list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Reads an item's unique name; `place` becomes "kind 'name'".
template <typename T>
Status read_name(const Json& item, std::string_view list, std::size_t i, std::string_view kind,
                 const std::vector<T>& earlier, std::string& name, std::string& place) {
  // Keeps the place by index for every error in here, even the one for a duplicate, since two
  // items of the same name could not be told apart by name. `earlier` must not hold the item
  // itself yet, so callers push it after this call.
  const Fields f(item, item_place(list, i));
  if (!item.is_object()) return f.fail("expected an object, got " + describe(item));
  ORVANTA_SKELETON_TRY(f.string("name", name, true));
  if (index_of(earlier, name) >= 0) return f.fail("name", quote_name(name) + " is taken by an earlier " + std::string(kind));
  place = std::string(kind) + " " + quote_name(name);
  return {};
}

// The order of the calls is a dependency chain: slots name bones, constraints name bones, skins
// name all of these, and animations name everything before them. Moving a section ahead of one it
// refers to would make valid names fail as unknown.
Result<SkeletonData> Reader::read(std::string_view text) {
  Result<Json> parsed = engine::detail::parse_json(text);
  if (!parsed) return Error{ErrorCode::ParseError, parsed.message()};
  const Json& root = *parsed;
  if (!root.is_object()) return Error{ErrorCode::ParseError, "expected a skeleton object, got " + describe(root)};
  ORVANTA_SKELETON_TRY(read_skeleton(root));
  ORVANTA_SKELETON_TRY(read_bones(root));
  ORVANTA_SKELETON_TRY(read_slots(root));
  ORVANTA_SKELETON_TRY(read_ik(root));
  ORVANTA_SKELETON_TRY(read_transform(root));
  auto paths = top_list(root, "path");
  if (!paths) return paths.error();
  // One constraint is enough to refuse the file, so only the first is read, and only for its name.
  // The empty vector stands for the earlier items, which leaves the duplicate test nothing to
  // find.
  if (*paths != nullptr && !(*paths)->empty()) {
    std::string name, place;
    ORVANTA_SKELETON_TRY(read_name((**paths)[0], "path", 0, "path constraint", std::vector<IkConstraintData>{}, name, place));
    return Error{ErrorCode::Unsupported, place + ": path constraints are not supported"};
  }
  ORVANTA_SKELETON_TRY(read_skins(root));
  // Needs all skins, because a link may name a skin that comes later in the file. It must also
  // come before the animations, whose deform timelines take their size through the geometry index
  // set here.
  ORVANTA_SKELETON_TRY(resolve_links());
  ORVANTA_SKELETON_TRY(check_setup_attachments());
  ORVANTA_SKELETON_TRY(read_events(root));
  ORVANTA_SKELETON_TRY(read_animations(root));
  // data_ is a member, so returning it without std::move would copy it. The Reader is spent after
  // this.
  return std::move(data_);
}

Status Reader::read_skeleton(const Json& root) {
  const Json* skeleton = member(root, "skeleton");
  if (skeleton == nullptr) return {};
  const Fields f(*skeleton, "skeleton");
  if (!skeleton->is_object()) return f.fail("expected an object, got " + describe(*skeleton));
  // A file without a version goes on unchecked, which is one way the older shapes of skins and
  // curves handled further down can reach the reader. With a version, the test is on the start of
  // the string including the second dot: 3.8 and 3.8.75 pass, 3.80 and 4.0.1 do not.
  ORVANTA_SKELETON_TRY(f.string("spine", data_.version));
  // 3.8.x only: 4.x files encode curves per value and rename keyframe fields, so reading one
  // as 3.8 would pose it wrongly without a word.
  if (f.has("spine") && data_.version.rfind("3.8.", 0) != 0 && data_.version != "3.8")
    return Error{ErrorCode::Unsupported, "skeleton: spine: version " + quote_name(data_.version) +
                                             " is not supported (this player reads 3.8 exports)"};
  ORVANTA_SKELETON_TRY(f.number("x", data_.x));
  ORVANTA_SKELETON_TRY(f.number("y", data_.y));
  ORVANTA_SKELETON_TRY(f.number("width", data_.width));
  ORVANTA_SKELETON_TRY(f.number("height", data_.height));
  return {};
}

Status Reader::read_bones(const Json& root) {
  auto list = top_list(root, "bones");
  if (!list) return list.error();
  // Bones are the one section that must be there and hold something; the others may be absent.
  if (*list == nullptr) return Error{ErrorCode::ParseError, "bones: missing"};
  if ((*list)->empty()) return Error{ErrorCode::ParseError, "bones: expected at least one bone"};
  data_.bones.reserve((*list)->size());
  for (std::size_t i = 0; i < (*list)->size(); ++i) {
    const Json& item = (**list)[i];
    BoneData bone;
    std::string place;
    ORVANTA_SKELETON_TRY(read_name(item, "bones", i, "bone", data_.bones, bone.name, place));
    const Fields f(item, place);
    std::string parent;
    ORVANTA_SKELETON_TRY(f.string("parent", parent));
    // For bones a, b, c in this order, c may name a or b as its parent. If b names c, or itself,
    // the lookup fails, because index_of sees just the bones already pushed.
    if (f.has("parent")) {
      // Parents come first, so every chain ends at a root and none loops.
      bone.parent = index_of(data_.bones, parent);
      if (bone.parent < 0) return f.fail("parent", "no earlier bone " + quote_name(parent));
    }
    ORVANTA_SKELETON_TRY(f.number("length", bone.length));
    ORVANTA_SKELETON_TRY(f.number("x", bone.setup.x));
    ORVANTA_SKELETON_TRY(f.number("y", bone.setup.y));
    ORVANTA_SKELETON_TRY(f.number("rotation", bone.setup.rotation));
    ORVANTA_SKELETON_TRY(f.number("scaleX", bone.setup.scale_x));
    ORVANTA_SKELETON_TRY(f.number("scaleY", bone.setup.scale_y));
    ORVANTA_SKELETON_TRY(f.number("shearX", bone.setup.shear_x));
    ORVANTA_SKELETON_TRY(f.number("shearY", bone.setup.shear_y));
    ORVANTA_SKELETON_TRY(f.choice<Inherit>("transform",
                                           {{"normal", Inherit::Normal},
                                            {"onlyTranslation", Inherit::OnlyTranslation},
                                            {"noRotationOrReflection", Inherit::NoRotationOrReflection},
                                            {"noScale", Inherit::NoScale},
                                            {"noScaleOrReflection", Inherit::NoScaleOrReflection}},
                                           bone.inherit));
    ORVANTA_SKELETON_TRY(f.boolean("skin", bone.skin_required));
    data_.bones.push_back(std::move(bone));
  }
  return {};
}

Status Reader::read_slots(const Json& root) {
  auto list = top_list(root, "slots");
  if (!list) return list.error();
  if (*list == nullptr) return {};
  data_.slots.reserve((*list)->size());
  for (std::size_t i = 0; i < (*list)->size(); ++i) {
    const Json& item = (**list)[i];
    SlotData slot;
    std::string place;
    ORVANTA_SKELETON_TRY(read_name(item, "slots", i, "slot", data_.slots, slot.name, place));
    const Fields f(item, place);
    std::string bone;
    ORVANTA_SKELETON_TRY(f.string("bone", bone, true));
    // All bones are read by now, so a slot may name any of them, and slot.bone is a valid index
    // from here on.
    auto b = lookup(data_.bones, bone, f, "bone", "bone");
    if (!b) return b.error();
    slot.bone = *b;
    ORVANTA_SKELETON_TRY(f.color("color", slot.color));
    // has_dark follows the presence of the key, so a dark color of black still differs from having
    // none. The alpha is set to 0 whatever the color text gave; two_color_values drops the dark
    // alpha as well.
    if (f.has("dark")) {
      ORVANTA_SKELETON_TRY(f.color("dark", slot.dark));
      slot.dark.a = 0.0f;
      slot.has_dark = true;
    }
    std::string attachment;
    bool present = false;
    ORVANTA_SKELETON_TRY(f.string_or_null("attachment", attachment, present));
    // Skins are not read yet, so the name gets its id on trust; check_setup_attachments later
    // refuses it if no skin has it for this slot.
    if (present) slot.attachment_name = intern_name(attachment);
    ORVANTA_SKELETON_TRY(f.choice<BlendMode>("blend",
                                             {{"normal", BlendMode::Normal},
                                              {"additive", BlendMode::Additive},
                                              {"multiply", BlendMode::Multiply},
                                              {"screen", BlendMode::Screen}},
                                             slot.blend));
    data_.slots.push_back(std::move(slot));
  }
  return {};
}

// The bone names of a constraint's "bones": at least one, each a bone.
Status read_bone_list(const Fields& f, const std::vector<BoneData>& bones, std::vector<int>& out) {
  // Appends the bones in file order, which read_ik needs to tell the first bone from the second.
  // The duplicate test searches `out` itself, so callers pass it in empty.
  const Json* list = f.get("bones");
  if (list == nullptr) return f.fail("bones", "missing");
  if (!list->is_array() || list->empty()) return f.fail("bones", "expected a list of bone names, got " + describe(*list));
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& name = (*list)[i];
    if (!name.is_string()) return f.fail("bones", "item " + std::to_string(i) + ": expected a bone name, got " + describe(name));
    const int bone = index_of(bones, name.get_ref<const std::string&>());
    if (bone < 0) return f.fail("bones", "no bone " + quote_name(name.get_ref<const std::string&>()));
    if (std::find(out.begin(), out.end(), bone) != out.end())
      return f.fail("bones", quote_name(name.get_ref<const std::string&>()) + " is listed twice");
    out.push_back(bone);
  }
  return {};
}

// The target bone of a constraint: a bone that the constraint does not move itself.
Result<int> read_target(const Fields& f, const std::vector<BoneData>& bones, const std::vector<int>& constrained) {
  // `constrained` has to be complete for the test below to mean anything, so both constraint
  // readers call read_bone_list first.
  std::string target;
  ORVANTA_SKELETON_TRY(f.string("target", target, true));
  const int bone = index_of(bones, target);
  if (bone < 0) return f.fail("target", "no bone " + quote_name(target));
  if (std::find(constrained.begin(), constrained.end(), bone) != constrained.end())
    return f.fail("target", quote_name(target) + " is one of the constrained bones");
  return bone;
}

Status Reader::read_ik(const Json& root) {
  auto list = top_list(root, "ik");
  if (!list) return list.error();
  if (*list == nullptr) return {};
  for (std::size_t i = 0; i < (*list)->size(); ++i) {
    const Json& item = (**list)[i];
    IkConstraintData ik;
    std::string place;
    ORVANTA_SKELETON_TRY(read_name(item, "ik", i, "ik", data_.ik, ik.name, place));
    const Fields f(item, place);
    ORVANTA_SKELETON_TRY(f.integer("order", 0, kMaxItems, ik.order));
    ORVANTA_SKELETON_TRY(f.boolean("skin", ik.skin_required));
    std::vector<int> bones;
    ORVANTA_SKELETON_TRY(read_bone_list(f, data_.bones, bones));
    if (bones.size() > 2) return f.fail("bones", "expected 1 or 2 bones, got " + std::to_string(bones.size()));
    // The two bones must be listed parent first and be directly linked. In a chain hip, thigh,
    // shin the list [thigh, shin] passes, while [shin, thigh] and [hip, shin] fail.
    if (bones.size() == 2 && data_.bones[bones[1]].parent != bones[0])
      return f.fail("bones", quote_name(data_.bones[bones[1]].name) + " is not a child of " + quote_name(data_.bones[bones[0]].name));
    ik.bone_count = static_cast<int>(bones.size());
    ik.bones[0] = bones[0];
    // With one bone the second entry keeps its default; bone_count says how many entries hold.
    if (bones.size() == 2) ik.bones[1] = bones[1];
    auto target = read_target(f, data_.bones, bones);
    if (!target) return target.error();
    ik.target = *target;
    ORVANTA_SKELETON_TRY(f.number("mix", ik.mix));
    ORVANTA_SKELETON_TRY(f.number("softness", ik.softness));
    if (ik.softness < 0.0f) return f.fail("softness", "expected a distance of 0 or more, got " + describe_value(f, "softness", ik.softness));
    ORVANTA_SKELETON_TRY(f.boolean("bendPositive", ik.bend_positive));
    ORVANTA_SKELETON_TRY(f.boolean("compress", ik.compress));
    ORVANTA_SKELETON_TRY(f.boolean("stretch", ik.stretch));
    ORVANTA_SKELETON_TRY(f.boolean("uniform", ik.uniform));
    // The size before the push is the index this constraint is about to get, so the reference has
    // to be added ahead of it. Swapping the two lines would make it point one past the constraint.
    data_.constraint_order.push_back({ConstraintKind::Ik, static_cast<int>(data_.ik.size())});
    data_.ik.push_back(std::move(ik));
  }
  return {};
}

Status Reader::read_transform(const Json& root) {
  auto list = top_list(root, "transform");
  if (!list) return list.error();
  // A missing list skips only the loop, not the sort below it: a file with ik constraints alone
  // still needs them put in order.
  if (*list != nullptr) {
    for (std::size_t i = 0; i < (*list)->size(); ++i) {
      const Json& item = (**list)[i];
      TransformConstraintData t;
      std::string place;
      ORVANTA_SKELETON_TRY(read_name(item, "transform", i, "transform", data_.transform, t.name, place));
      const Fields f(item, place);
      ORVANTA_SKELETON_TRY(f.integer("order", 0, kMaxItems, t.order));
      ORVANTA_SKELETON_TRY(f.boolean("skin", t.skin_required));
      ORVANTA_SKELETON_TRY(read_bone_list(f, data_.bones, t.bones));
      auto target = read_target(f, data_.bones, t.bones);
      if (!target) return target.error();
      t.target = *target;
      ORVANTA_SKELETON_TRY(f.number("rotation", t.offset_rotation));
      ORVANTA_SKELETON_TRY(f.number("x", t.offset_x));
      ORVANTA_SKELETON_TRY(f.number("y", t.offset_y));
      ORVANTA_SKELETON_TRY(f.number("scaleX", t.offset_scale_x));
      ORVANTA_SKELETON_TRY(f.number("scaleY", t.offset_scale_y));
      ORVANTA_SKELETON_TRY(f.number("shearY", t.offset_shear_y));
      ORVANTA_SKELETON_TRY(f.number("rotateMix", t.rotate_mix));
      ORVANTA_SKELETON_TRY(f.number("translateMix", t.translate_mix));
      ORVANTA_SKELETON_TRY(f.number("scaleMix", t.scale_mix));
      ORVANTA_SKELETON_TRY(f.number("shearMix", t.shear_mix));
      ORVANTA_SKELETON_TRY(f.boolean("local", t.local));
      ORVANTA_SKELETON_TRY(f.boolean("relative", t.relative));
      // One of the two flags is enough to refuse the constraint. This comes after its fields are
      // read, so a malformed field or an unknown bone is reported first.
      if (t.local || t.relative)
        return Error{ErrorCode::Unsupported, place + ": local and relative transform constraints are not supported"};
      // As for ik, the index is taken before the push. It counts transform constraints only, so an
      // ik and a transform reference can hold the same number.
      data_.constraint_order.push_back({ConstraintKind::Transform, static_cast<int>(data_.transform.size())});
      data_.transform.push_back(std::move(t));
    }
  }
  // Constraints run by their order; equal orders keep the file's order, ik before transform.
  std::stable_sort(data_.constraint_order.begin(), data_.constraint_order.end(),
                   [this](const ConstraintRef& l, const ConstraintRef& r) {
                     // An index counts within its own kind, so the kind picks the vector to look
                     // in. Take ik constraints of order 2 and 0 and one transform of order 0: they
                     // start as ik 0, ik 1, transform 0 and end as ik 1, transform 0, ik 0.
                     auto order = [this](const ConstraintRef& c) {
                       return c.kind == ConstraintKind::Ik ? data_.ik[c.index].order : data_.transform[c.index].order;
                     };
                     return order(l) < order(r);
                   });
  return {};
}

Status Reader::read_skins(const Json& root) {
  const Json* skins = member(root, "skins");
  if (skins == nullptr) return {};
  if (skins->is_array()) {
    // 3.8: [{"name", "attachments", "bones", "ik", "transform", "path"}, ...]
    for (std::size_t i = 0; i < skins->size(); ++i) {
      const Json& item = (*skins)[i];
      std::string name, place;
      ORVANTA_SKELETON_TRY(read_name(item, "skins", i, "skin", data_.skins, name, place));
      // A skin without attachments passes a null pointer here, which read_skin takes as a skin
      // with no entries.
      ORVANTA_SKELETON_TRY(read_skin(name, member(item, "attachments"), &item, place));
    }
  } else if (skins->is_object()) {
    // 3.7 and earlier: {"skinName": {slot: {key: attachment}}}
    for (const auto& [name, attachments] : skins->items()) {
      // This shape has no lists of bones or constraints beside the attachments, hence the null
      // skin object.
      ORVANTA_SKELETON_TRY(read_skin(name, &attachments, nullptr, "skin " + quote_name(name)));
    }
  } else {
    return Error{ErrorCode::ParseError, "skins: expected a list of skins, got " + describe(*skins)};
  }
  // Stays -1 when no skin has this name. That is an error only for a linked mesh that names no
  // skin, as resolve_links then has nowhere to look.
  data_.default_skin = index_of(data_.skins, "default");
  return {};
}

// Names listed under `key` of a skin, each an item of `items`.
template <typename T>
Status read_skin_list(const Fields& f, std::string_view key, const std::vector<T>& items, std::string_view kind,
                      std::vector<int>& out) {
  // An absent list adds nothing. Unlike read_bone_list, this accepts an empty list and repeated
  // names, and it keeps the file's order.
  const Json* list = f.get(key);
  if (list == nullptr) return {};
  if (!list->is_array()) return f.fail(key, "expected a list of names, got " + describe(*list));
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& name = (*list)[i];
    if (!name.is_string()) return f.fail(key, "item " + std::to_string(i) + ": expected a name, got " + describe(name));
    const int index = index_of(items, name.get_ref<const std::string&>());
    if (index < 0) return f.fail(key, "no " + std::string(kind) + " " + quote_name(name.get_ref<const std::string&>()));
    out.push_back(index);
  }
  return {};
}

Status Reader::read_skin(const std::string& name, const Json* attachments, const Json* skin_object,
                         const std::string& place) {
  // Skins do not pass through top_list, so the cap that keeps their indices within an int is
  // applied here.
  if (data_.skins.size() >= static_cast<std::size_t>(kMaxItems)) return Error{ErrorCode::ParseError, place + ": too many skins"};
  SkinData skin;
  skin.name = name;
  const int skin_index = static_cast<int>(data_.skins.size());
  if (skin_object != nullptr) {
    const Fields f(*skin_object, place);
    ORVANTA_SKELETON_TRY(read_skin_list(f, "bones", data_.bones, "bone", skin.bones));
    ORVANTA_SKELETON_TRY(read_skin_list(f, "ik", data_.ik, "ik constraint", skin.ik));
    ORVANTA_SKELETON_TRY(read_skin_list(f, "transform", data_.transform, "transform constraint", skin.transform));
    // Any name listed here fails as unknown, since there are no path constraints to match it; an
    // absent or empty list passes. The vector only satisfies the signature.
    std::vector<int> paths;
    ORVANTA_SKELETON_TRY(read_skin_list(f, "path", std::vector<IkConstraintData>{}, "path constraint", paths));
  }
  // Pushed before its attachments are read, because read_attachment adds entries through
  // data_.skins and the skin's index. From here on the local `skin` is moved from and must not be
  // used.
  data_.skins.push_back(std::move(skin));
  if (attachments == nullptr) return {};
  if (!attachments->is_object())
    return Error{ErrorCode::ParseError, place + ": expected the attachments of each slot, got " + describe(*attachments)};
  for (const auto& [slot_name, keys] : attachments->items()) {
    const int slot = index_of(data_.slots, slot_name);
    if (slot < 0) return Error{ErrorCode::ParseError, place + ": no slot " + quote_name(slot_name)};
    const std::string slot_place = place + ", slot " + quote_name(slot_name);
    if (!keys.is_object())
      return Error{ErrorCode::ParseError, slot_place + ": expected attachments by name, got " + describe(keys)};
    for (const auto& [key, attachment] : keys.items()) {
      ORVANTA_SKELETON_TRY(read_attachment(skin_index, slot, key, attachment, slot_place + ", attachment " + quote_name(key)));
    }
  }
  std::vector<SkinEntry>& entries = data_.skins[skin_index].entries;
  // Sorts by slot, then by name id, which is the order of interning and not the alphabet. The
  // (slot, name) pairs (1, 0), (0, 2), (0, 1) become (0, 1), (0, 2), (1, 0). Skins are first
  // searched with SkinData::find after they have all been sorted.
  std::sort(entries.begin(), entries.end(), [](const SkinEntry& l, const SkinEntry& r) {
    return l.slot != r.slot ? l.slot < r.slot : l.name < r.name;
  });
  return {};
}

// Vertex positions of a vertex attachment: x, y pairs (unweighted, when `values` holds exactly two
// per vertex) or per vertex a bone count and that many (bone, x, y, weight) entries.
Status Reader::read_vertices(Attachment& a, const Fields& f, const std::vector<float>& values, int vertex_count) const {
  a.vertex_count = vertex_count;
  // This cannot mistake weighted data for pairs, since a weighted vertex takes at least five
  // values and a pair only two. Zero vertices with an empty list end here too.
  if (values.size() == static_cast<std::size_t>(vertex_count) * 2) {
    a.vertices = values;
    return {};
  }
  const int bone_count = static_cast<int>(data_.bones.size());
  // Position in the flat list; at the top of the outer loop it stands on a vertex's bone count. It
  // cannot pass the end, because a count is accepted only when all its entries fit, so the
  // unsigned subtractions below do not wrap.
  std::size_t at = 0;
  for (int v = 0; v < vertex_count; ++v) {
    const std::string where = "weighted vertex " + std::to_string(v) + ": ";
    // A weighted vertex takes at least a count and one (bone, x, y, weight) entry.
    if (values.size() - at < 5)
      return f.fail("vertices", where + "cut short (expected " + std::to_string(vertex_count) +
                                    " vertices as x, y pairs or weighted)");
    const float n = values[at];
    // Whole entries that can follow the count: with 11 values left it is (11 - 1) / 4 = 2.
    const std::size_t room = (values.size() - at - 1) / 4;
    // The negated comparison also catches NaN. The range is tested as a float before the cast,
    // because casting a float too large for size_t is undefined. The last test repeats it in
    // integers, as a large `room` may round up when it becomes a float.
    if (!(n >= 1.0f) || n > static_cast<float>(room) || n != std::floor(n) || static_cast<std::size_t>(n) > room)
      return f.fail("vertices", where + "bone count: expected an integer from 1 to " + std::to_string(room) + ", got " +
                                    describe_number(n));
    a.bones.push_back(static_cast<int>(n));
    ++at;
    for (int k = 0; k < static_cast<int>(n); ++k, at += 4) {
      const float bone = values[at];
      // Same pattern as for the count: range and wholeness are tested on the float, so the cast to
      // int below is exact and the result is a valid index into data_.bones.
      if (!(bone >= 0.0f) || bone >= static_cast<float>(bone_count) || bone != std::floor(bone))
        return f.fail("vertices", where + "bone index: expected an integer from 0 to " + std::to_string(bone_count - 1) +
                                      ", got " + describe_number(bone));
      // a.bones gets the count and then the indices, a.weights three floats per entry. A vertex
      // held by bones 4 and 7 adds 2, 4, 7 to the first and six floats to the second, so a reader
      // has to walk both side by side from the start.
      a.bones.push_back(static_cast<int>(bone));
      a.weights.insert(a.weights.end(), {values[at + 1], values[at + 2], values[at + 3]});
    }
  }
  // Catches a list that is longer than its vertices need. With zero vertices and a list that is
  // not empty, the loop does not run and the whole list is reported here.
  if (at != values.size())
    return f.fail("vertices", std::to_string(values.size() - at) + " values left over after " +
                                  std::to_string(vertex_count) + " weighted vertices");
  return {};
}

Status Reader::read_attachment(int skin, int slot, const std::string& key, const Json& json, const std::string& place) {
  const Fields f(json, place);
  if (!json.is_object()) return f.fail("expected an attachment object, got " + describe(json));
  if (data_.attachments.size() >= static_cast<std::size_t>(kMaxItems)) return f.fail("too many attachments");
  Attachment a;
  a.skin = skin;
  a.slot = slot;
  // The key identifies the attachment within its skin and slot; slots, links and timelines find it
  // by this id, not by a.name.
  a.key = intern_name(key);
  // The defaults cascade, so the order of these lines matters. Key head alone gives name and path
  // head; a name of head2 changes both; a path in the file then replaces the path alone.
  a.name = key;
  ORVANTA_SKELETON_TRY(f.string("name", a.name));
  a.path = a.name;
  ORVANTA_SKELETON_TRY(f.string("path", a.path));
  std::string type = "region";
  ORVANTA_SKELETON_TRY(f.string("type", type));
  // The index this attachment will have once it is pushed at the end, so nothing in between may
  // add to data_.attachments. By default an attachment is its own source of geometry and
  // deformation; only linked meshes change that.
  const int index = static_cast<int>(data_.attachments.size());
  a.geometry = index;
  a.deform_source = index;
  ORVANTA_SKELETON_TRY(f.color("color", a.color));

  if (type == "region" || type == "point") {
    a.type = type == "region" ? AttachmentType::Region : AttachmentType::Point;
    ORVANTA_SKELETON_TRY(f.number("x", a.x));
    ORVANTA_SKELETON_TRY(f.number("y", a.y));
    ORVANTA_SKELETON_TRY(f.number("rotation", a.rotation));
    if (a.type == AttachmentType::Region) {
      ORVANTA_SKELETON_TRY(f.number("scaleX", a.scale_x));
      ORVANTA_SKELETON_TRY(f.number("scaleY", a.scale_y));
      ORVANTA_SKELETON_TRY(f.number("width", a.width));
      ORVANTA_SKELETON_TRY(f.number("height", a.height));
      detail::set_region_offsets(a, {a.width, a.height, a.width, a.height, 0.0f, 0.0f});
    }
  } else if (type == "mesh") {
    a.type = AttachmentType::Mesh;
    ORVANTA_SKELETON_TRY(f.number("width", a.width));
    ORVANTA_SKELETON_TRY(f.number("height", a.height));
    ORVANTA_SKELETON_TRY(f.numbers("uvs", a.uvs, true));
    if (a.uvs.size() % 2 != 0) return f.fail("uvs", "expected u, v pairs, got " + std::to_string(a.uvs.size()) + " values");
    // Tested before the cast to int. At the limit the highest vertex index is 65534, which fits
    // the 16 bits of a.triangles.
    if (a.uvs.size() / 2 > static_cast<std::size_t>(kMaxMeshVertices))
      return f.fail("uvs", "more than " + std::to_string(kMaxMeshVertices) + " vertices");
    // The uvs set the vertex count, and read_vertices uses it to tell the two vertex forms apart,
    // so they must be read first. Four u, v pairs with 8 vertex values mean plain x, y pairs.
    const int vertex_count = static_cast<int>(a.uvs.size() / 2);
    std::vector<float> values;
    ORVANTA_SKELETON_TRY(f.numbers("vertices", values, true));
    ORVANTA_SKELETON_TRY(read_vertices(a, f, values, vertex_count));
    const Json* triangles = f.get("triangles");
    if (triangles == nullptr) return f.fail("triangles", "missing");
    if (!triangles->is_array() || triangles->size() % 3 != 0)
      return f.fail("triangles", "expected a list of vertex index triples, got " + describe(*triangles));
    a.triangles.reserve(triangles->size());
    for (std::size_t i = 0; i < triangles->size(); ++i) {
      long long v = 0;
      // The range test is what makes the cast to 16 bits below lossless. Without vertices the
      // range is empty, so only an empty triangle list gets through.
      if (!detail::to_int((*triangles)[i], 0, vertex_count - 1, v))
        return f.fail("triangles", "item " + std::to_string(i) + ": expected a vertex index from 0 to " +
                                       std::to_string(vertex_count - 1) + ", got " + describe((*triangles)[i]));
      a.triangles.push_back(static_cast<std::uint16_t>(v));
    }
    ORVANTA_SKELETON_TRY(f.integer("hull", 0, vertex_count, a.hull));
  } else if (type == "linkedmesh") {
    a.type = AttachmentType::Mesh;
    ORVANTA_SKELETON_TRY(f.number("width", a.width));
    ORVANTA_SKELETON_TRY(f.number("height", a.height));
    // Only the reference is stored: the source may come later in the file or in another skin.
    // Geometry and vertex count are filled in by resolve_links, so this branch reads no uvs,
    // vertices or triangles.
    PendingLink link{index, {}, {}, true, place};
    ORVANTA_SKELETON_TRY(f.string("parent", link.parent, true));
    ORVANTA_SKELETON_TRY(f.string("skin", link.skin));
    ORVANTA_SKELETON_TRY(f.boolean("deform", link.deform));
    a.geometry = -1;  // until resolve_links finds the source mesh
    links_.push_back(std::move(link));
  } else if (type == "boundingbox" || type == "clipping" || type == "path") {
    a.type = type == "boundingbox" ? AttachmentType::BoundingBox
             : type == "clipping"  ? AttachmentType::Clipping
                                   : AttachmentType::Path;
    std::vector<float> values;
    ORVANTA_SKELETON_TRY(f.numbers("vertices", values, true));
    int vertex_count = 0;
    // Each vertex takes at least two values, so the count is checked against the list before
    // anything is sized by it.
    ORVANTA_SKELETON_TRY(f.integer("vertexCount", 0, static_cast<int>(values.size() / 2), vertex_count, true));
    ORVANTA_SKELETON_TRY(read_vertices(a, f, values, vertex_count));
    // All slots are read by now, so the end slot may come before or after this one. Without the
    // key, clip_end_slot keeps its default.
    if (a.type == AttachmentType::Clipping && f.has("end")) {
      std::string end;
      ORVANTA_SKELETON_TRY(f.string("end", end));
      auto end_slot = lookup(data_.slots, end, f, "end", "slot");
      if (!end_slot) return end_slot.error();
      a.clip_end_slot = *end_slot;
    }
    if (a.type == AttachmentType::Path) {
      ORVANTA_SKELETON_TRY(f.boolean("closed", a.closed));
      ORVANTA_SKELETON_TRY(f.boolean("constantSpeed", a.constant_speed));
      ORVANTA_SKELETON_TRY(f.numbers("lengths", a.lengths));
    }
  } else {
    return f.fail("type", "expected region, mesh, linkedmesh, boundingbox, point, clipping or path, got " + quote_name(type));
  }
  // Both pushes come after the last check and belong together: `index` is right only if the
  // attachment lands at the end of the list now.
  data_.skins[skin].entries.push_back({slot, a.key, index});
  data_.attachments.push_back(std::move(a));
  return {};
}

Status Reader::resolve_links() {
  // Linked meshes may name other linked meshes; each pass settles those whose source is settled,
  // so the passes end after at most one per link, and what is left names nothing or loops.
  std::vector<PendingLink> pending = std::move(links_);
  // Say A links to B, and B to the plain mesh C. With A first in the list, the first pass puts A
  // off and settles B, and the second settles A. With B first one pass is enough, because a link
  // settled in a pass counts for those after it.
  while (!pending.empty()) {
    std::vector<PendingLink> later;
    for (PendingLink& link : pending) {
      Attachment& a = data_.attachments[link.attachment];
      // The link's JSON object is not at hand any more, so an empty object stands in for it and
      // messages rest on the saved place.
      const Fields f(kNoFields, link.place);
      const int skin = link.skin.empty() ? data_.default_skin : index_of(data_.skins, link.skin);
      if (skin < 0)
        return link.skin.empty() ? f.fail("parent", "no default skin to find " + quote_name(link.parent) + " in")
                                 : f.fail("skin", "no skin " + quote_name(link.skin));
      const auto name = name_ids_.find(link.parent);
      // The source has to sit in the same slot as the linked mesh. The name is looked up and not
      // interned, so an unknown name fails here and gets no id.
      const int source = name == name_ids_.end() ? -1 : data_.skins[skin].find(a.slot, name->second);
      if (source < 0)
        return f.fail("parent", "no attachment " + quote_name(link.parent) + " in this slot of skin " +
                                    quote_name(data_.skins[skin].name));
      const Attachment& s = data_.attachments[source];
      if (s.type != AttachmentType::Mesh) return f.fail("parent", quote_name(link.parent) + " is not a mesh");
      // The source is a linked mesh that is still waiting itself, so it has nothing to copy yet;
      // try again in the next pass.
      if (s.geometry < 0) {
        later.push_back(std::move(link));
        continue;
      }
      // The source is settled, so its geometry already names the mesh that holds the real
      // vertices. Copying that index means later code needs one step to reach them, however long
      // the chain of links is.
      a.geometry = s.geometry;
      // Say mesh 5 is the source of link 6 with deform off, and link 6 is the source of link 7
      // with deform on. Geometry is 5 for all three, but deform_source is 5, 6 and 6.
      a.deform_source = link.deform ? s.deform_source : link.attachment;
      a.vertex_count = s.vertex_count;
    }
    // A pass that settles nothing leaves the next one the same work, so without this test the loop
    // would not end. Unknown names have returned an error above, so the links left here wait on
    // one another.
    if (later.size() == pending.size()) {
      const Fields f(kNoFields, later.front().place);
      return f.fail("parent", quote_name(later.front().parent) + " is a linked mesh whose sources loop");
    }
    pending = std::move(later);
  }
  return {};
}

// One skin that has the attachment in this slot is enough, and it need not be the default skin. A
// slot can therefore name something that shows only while a certain skin is worn.
Status Reader::check_setup_attachments() const {
  for (const SlotData& slot : data_.slots) {
    // The index comes from the element's address, which works because a vector is contiguous; the
    // loop must keep `slot` a reference, not a copy.
    const int index = static_cast<int>(&slot - data_.slots.data());
    if (slot.attachment_name >= 0 && !in_some_skin(index, slot.attachment_name))
      return Error{ErrorCode::ParseError, "slot " + quote_name(slot.name) + ": attachment: " +
                                              quote_name(data_.attachment_names[slot.attachment_name]) + " is in no skin"};
  }
  return {};
}

Status Reader::read_events(const Json& root) {
  const Json* events = member(root, "events");
  if (events == nullptr) return {};
  if (!events->is_object()) return Error{ErrorCode::ParseError, "events: expected events by name, got " + describe(*events)};
  for (const auto& [name, setup] : events->items()) {
    const Fields f(setup, "event " + quote_name(name));
    if (!setup.is_object()) return f.fail("expected an object, got " + describe(setup));
    // The values are read only to check them: the variables are shared between fields and dropped.
    // Just the name is kept, for read_event_keys to check against.
    int i = 0;
    float x = 0.0f;
    std::string s;
    bool present = false;
    // The lower bound is spelled as a subtraction because 2147483648 does not fit an int, so
    // negating it would give a wider type.
    ORVANTA_SKELETON_TRY(f.integer("int", -2147483647 - 1, 2147483647, i));
    ORVANTA_SKELETON_TRY(f.number("float", x));
    ORVANTA_SKELETON_TRY(f.string_or_null("string", s, present));
    ORVANTA_SKELETON_TRY(f.string_or_null("audio", s, present));
    ORVANTA_SKELETON_TRY(f.number("volume", x));
    ORVANTA_SKELETON_TRY(f.number("balance", x));
    data_.events.push_back(name);
  }
  return {};
}

Status Reader::read_animations(const Json& root) {
  const Json* animations = member(root, "animations");
  if (animations == nullptr) return {};
  if (!animations->is_object())
    return Error{ErrorCode::ParseError, "animations: expected animations by name, got " + describe(*animations)};
  for (const auto& [name, json] : animations->items()) {
    AnimationData animation;
    animation.name = name;
    // The duration grows inside read_keys as timelines are added, so it is final when this
    // returns.
    ORVANTA_SKELETON_TRY(read_animation(animation, json, "animation " + quote_name(name)));
    data_.animations.push_back(std::move(animation));
  }
  return {};
}

Status Reader::read_animation(AnimationData& animation, const Json& json, const std::string& place) {
  const Fields f(json, place);
  if (!json.is_object()) return f.fail("expected an object, got " + describe(json));
  for (const auto& [group, value] : json.items()) {
    // Groups are handled in whatever order the object yields them, which works because all they
    // refer to was read earlier and no group needs another. The chain also depends on the macro
    // expanding to a single statement, or its else branches would come apart.
    if (group == "bones") ORVANTA_SKELETON_TRY(read_bone_timelines(animation, value, place));
    else if (group == "slots") ORVANTA_SKELETON_TRY(read_slot_timelines(animation, value, place));
    else if (group == "ik") ORVANTA_SKELETON_TRY(read_constraint_timelines(animation, value, place, true));
    else if (group == "transform") ORVANTA_SKELETON_TRY(read_constraint_timelines(animation, value, place, false));
    else if (group == "deform") ORVANTA_SKELETON_TRY(read_deform_timelines(animation, value, place));
    else if (group == "drawOrder" || group == "draworder") ORVANTA_SKELETON_TRY(read_draw_order(animation, value, place));
    else if (group == "events") ORVANTA_SKELETON_TRY(read_event_keys(animation, value, place));
    else if (group == "path") {
      // An empty group drives nothing and passes; a filled one is refused, with its first
      // constraint named in the message.
      if (value.is_object() && !value.empty())
        return Error{ErrorCode::Unsupported, place + ", path " + quote_name(value.items().begin().key()) +
                                                 ": path constraints are not supported"};
    } else {
      return f.fail("unknown timeline group " + quote_name(group) +
                    " (expected bones, slots, ik, transform, path, deform, drawOrder or events)");
    }
  }
  return {};
}

// A key's curve: absent or "linear", "stepped", a number cx1 with c2, c3, c4 beside it (3.8), or
// [cx1, cy1, cx2, cy2] (3.7).
Status read_curve(const Fields& f, Curve& curve) {
  const Json* v = f.get("curve");
  if (v == nullptr) return {};
  // Built before the cases are told apart, so each malformed shape returns the same message with
  // the whole value quoted.
  const Error bad = f.fail("curve", "expected \"stepped\", a number or [cx1, cy1, cx2, cy2], got " + describe(*v));
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    if (s == "stepped") curve.kind = CurveKind::Stepped;
    else if (s != "linear") return bad;
    return {};
  }
  curve.kind = CurveKind::Bezier;
  if (v->is_number()) {
    // In this form the curve value is itself the first coordinate and the other three are fields
    // of the key; one that is left out keeps the default of Curve.
    if (!detail::to_float(*v, curve.cx1)) return bad;
    ORVANTA_SKELETON_TRY(f.number("c2", curve.cy1));
    ORVANTA_SKELETON_TRY(f.number("c3", curve.cx2));
    ORVANTA_SKELETON_TRY(f.number("c4", curve.cy2));
  } else if (v->is_array() && v->size() == 4) {
    if (!detail::to_float((*v)[0], curve.cx1) || !detail::to_float((*v)[1], curve.cy1) ||
        !detail::to_float((*v)[2], curve.cx2) || !detail::to_float((*v)[3], curve.cy2))
      return bad;
  } else {
    return bad;
  }
  // The editor keeps the time coordinates within the key interval; holding them there keeps the
  // curve's time rising, so every time fraction has one value.
  curve.cx1 = std::clamp(curve.cx1, 0.0f, 1.0f);
  // Only the time coordinates are held in range, so 1.3 becomes 1. The value coordinates cy1 and
  // cy2 stay as read, which lets a curve overshoot the values of its two keys.
  curve.cx2 = std::clamp(curve.cx2, 0.0f, 1.0f);
  return {};
}

template <typename ReadValues>
Status Reader::read_keys(AnimationData& animation, Timeline timeline, const Json& json, const std::string& place,
                         ReadValues&& read_values) {
  if (!json.is_array()) return Error{ErrorCode::ParseError, place + ": expected a list of keys, got " + describe(json)};
  // An empty list is no error but adds no timeline, so a timeline kept in an animation has at
  // least one key.
  if (json.empty()) return {};
  timeline.times.reserve(json.size());
  timeline.curves.reserve(json.size());
  for (std::size_t k = 0; k < json.size(); ++k) {
    const Fields f(json[k], place + " key " + std::to_string(k));
    if (!json[k].is_object()) return f.fail("expected an object, got " + describe(json[k]));
    float time = 0.0f;
    ORVANTA_SKELETON_TRY(f.number("time", time));
    if (time < 0.0f) return f.fail("time", "expected 0 or more seconds, got " + describe_value(f, "time", time));
    // Equal times are accepted. A key without a time counts as 0, so it fails if it follows a key
    // at 0.5 but passes as the first one.
    if (k > 0 && time < timeline.times.back())
      return f.fail("time", "expected no earlier than the key before, got " + describe_value(f, "time", time));
    Curve curve;
    ORVANTA_SKELETON_TRY(read_curve(f, curve));
    timeline.times.push_back(time);
    timeline.curves.push_back(curve);
    // Runs once per key and in key order, with the key's time and curve already stored. The
    // callbacks count on this: they only append, and the position of what they append ties it to
    // the key.
    ORVANTA_SKELETON_TRY(read_values(timeline, f));
  }
  // Times never fall, so the last one is the greatest. It has to be read before the timeline is
  // moved from on the next line.
  animation.duration = std::max(animation.duration, timeline.times.back());
  animation.timelines.push_back(std::move(timeline));
  return {};
}

// Reads named values with defaults into the timeline's values.
Status push_numbers(Timeline& t, const Fields& f, std::initializer_list<std::pair<const char*, float>> fields) {
  // The order of the list is the order of the floats within a key, and its length must match the
  // timeline's stride. A key that leaves a field out still pushes the fallback, so later keys stay
  // aligned.
  for (const auto& [key, fallback] : fields) {
    float v = fallback;
    ORVANTA_SKELETON_TRY(f.number(key, v));
    t.values.push_back(v);
  }
  return {};
}

// An error unless `json` is an object (of timelines by name, by kind ...).
Status check_object(const Json& json, const std::string& place, std::string_view what) {
  if (!json.is_object()) return Error{ErrorCode::ParseError, place + ": expected " + std::string(what) + ", got " + describe(json)};
  return {};
}

// Calls `each(index, item_place, value)` for every member of the object `json` (`what`, at
// `place`): `index` is that of the `noun` of `items` it names, `item_place` "<prefix> 'name'".
template <typename T, typename Each>
Status each_named(const Json& json, const std::string& place, std::string_view what, const std::vector<T>& items,
                  std::string_view noun, const std::string& prefix, Each&& each) {
  ORVANTA_SKELETON_TRY(check_object(json, place, what));
  for (const auto& [name, value] : json.items()) {
    const int index = index_of(items, name);
    if (index < 0) return Error{ErrorCode::ParseError, place + ": no " + std::string(noun) + " " + quote_name(name)};
    ORVANTA_SKELETON_TRY(each(index, prefix + " " + quote_name(name), value));
  }
  return {};
}

template <typename T>
Status Reader::read_target_timelines(AnimationData& animation, const Json& json, const std::string& place,
                                     const std::string& group, const std::string& noun, const std::vector<T>& targets,
                                     std::span<const TargetTimeline> kinds) {
  // `group` goes into errors about the whole object and `noun` into those about one member:
  // "animation 'walk', bones" against "animation 'walk', bone 'hip'".
  return each_named(json, place + ", " + group, "timelines by " + noun, targets, noun, place + ", " + noun,
                    [&](int target, const std::string& target_place, const Json& timelines) -> Status {
    ORVANTA_SKELETON_TRY(check_object(timelines, target_place, "timelines by kind"));
    for (const auto& [name, keys] : timelines.items()) {
      const TargetTimeline* kind = nullptr;
      for (const TargetTimeline& k : kinds) {
        if (k.name == name) kind = &k;
      }
      if (kind == nullptr) {
        // Listed from the table, so the message names exactly the kinds that are read.
        std::string expected;
        for (const TargetTimeline& k : kinds) {
          // The last kind is told by its address in the table, which gives "rotate, translate,
          // scale or shear" for bones.
          if (!expected.empty()) expected += &k == &kinds.back() ? " or " : ", ";
          expected += k.name;
        }
        return Error{ErrorCode::ParseError,
                     target_place + ": unknown timeline " + quote_name(name) + " (expected " + expected + ")"};
      }
      Timeline t;
      t.kind = kind->kind;
      t.target = target;
      t.stride = kind->stride;
      // Copied out of the table so the callback can hold it by value next to the target; each key
      // then goes through this one member function.
      const auto values = kind->values;
      ORVANTA_SKELETON_TRY(read_keys(animation, std::move(t), keys, target_place + ", " + name,
                                     [this, values, target](Timeline& tl, const Fields& f) {
        return (this->*values)(target, tl, f);
      }));
    }
    return {};
  });
}

Status Reader::read_bone_timelines(AnimationData& animation, const Json& json, const std::string& place) {
  // Shear shares the reader of translate, since both take x and y with 0 for a missing one. Scale
  // needs its own because a missing value there is 1.
  static constexpr TargetTimeline kKinds[] = {
      {"rotate", TimelineKind::Rotate, 1, &Reader::rotate_values},
      {"translate", TimelineKind::Translate, 2, &Reader::translate_values},
      {"scale", TimelineKind::Scale, 2, &Reader::scale_values},
      {"shear", TimelineKind::Shear, 2, &Reader::translate_values},
  };
  return read_target_timelines(animation, json, place, "bones", "bone", data_.bones, kKinds);
}

Status Reader::read_slot_timelines(AnimationData& animation, const Json& json, const std::string& place) {
  // The strides mirror the readers: 4 is r, g, b, a and 7 is the light r, g, b, a followed by the
  // dark r, g, b. Key 3 of a twoColor timeline thus starts at float 21, with its dark part at 25.
  // Attachment keys add one int and no floats.
  static constexpr TargetTimeline kKinds[] = {
      {"attachment", TimelineKind::Attachment, 0, &Reader::attachment_values},
      {"color", TimelineKind::Color, 4, &Reader::color_values},
      {"twoColor", TimelineKind::TwoColor, 7, &Reader::two_color_values},
  };
  return read_target_timelines(animation, json, place, "slots", "slot", data_.slots, kKinds);
}

Status Reader::rotate_values(int, Timeline& t, const Fields& f) const { return push_numbers(t, f, {{"angle", 0.0f}}); }

Status Reader::translate_values(int, Timeline& t, const Fields& f) const {
  return push_numbers(t, f, {{"x", 0.0f}, {"y", 0.0f}});
}

Status Reader::scale_values(int, Timeline& t, const Fields& f) const {
  return push_numbers(t, f, {{"x", 1.0f}, {"y", 1.0f}});
}

// Adds exactly one int per key, a name id or -1 for showing nothing, so ints[k] belongs to key k.
Status Reader::attachment_values(int slot, Timeline& t, const Fields& f) const {
  std::string name;
  bool present = false;
  ORVANTA_SKELETON_TRY(f.string_or_null("name", name, present));
  if (!present) {
    t.ints.push_back(-1);
    return {};
  }
  // Looks the name up without interning it, so a misspelled name is an error and does not become a
  // new id.
  const auto id = name_ids_.find(name);
  if (id == name_ids_.end() || !in_some_skin(slot, id->second))
    return f.fail("name", quote_name(name) + " is in no skin for this slot");
  t.ints.push_back(id->second);
  return {};
}

Status Reader::color_values(int, Timeline& t, const Fields& f) const {
  Color c;
  ORVANTA_SKELETON_TRY(f.color("color", c));
  t.values.insert(t.values.end(), {c.r, c.g, c.b, c.a});
  return {};
}

Status Reader::two_color_values(int, Timeline& t, const Fields& f) const {
  // The dark color starts as black for keys that leave it out. Its alpha is only there to complete
  // the Color and is not pushed, which leaves seven floats.
  Color light, dark{0.0f, 0.0f, 0.0f, 1.0f};
  ORVANTA_SKELETON_TRY(f.color("light", light));
  ORVANTA_SKELETON_TRY(f.color("dark", dark));
  t.values.insert(t.values.end(), {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b});
  return {};
}

Status Reader::read_constraint_timelines(AnimationData& animation, const Json& json, const std::string& place, bool ik) {
  const std::string group = place + (ik ? ", ik" : ", transform");
  // One callback serves both kinds, with `index` counting in the list of that kind. The choice of
  // list waits until the end because the two vectors have different element types and need
  // separate calls of each_named.
  const auto read = [&](int index, const std::string& where, const Json& keys) -> Status {
    Timeline t;
    t.target = index;
    if (ik) {
      t.kind = TimelineKind::Ik;
      t.stride = 5;
      return read_keys(animation, std::move(t), keys, where, [](Timeline& tl, const Fields& f) -> Status {
        float mix = 1.0f, softness = 0.0f;
        // A key that leaves out bendPositive bends positively, as the constraint itself does
        // when it leaves it out; compress and stretch default to off.
        bool bend = true, compress = false, stretch = false;
        ORVANTA_SKELETON_TRY(f.number("mix", mix));
        ORVANTA_SKELETON_TRY(f.number("softness", softness));
        if (softness < 0.0f) return f.fail("softness", "expected a distance of 0 or more, got " + describe_value(f, "softness", softness));
        ORVANTA_SKELETON_TRY(f.boolean("bendPositive", bend));
        ORVANTA_SKELETON_TRY(f.boolean("compress", compress));
        ORVANTA_SKELETON_TRY(f.boolean("stretch", stretch));
        // The order is mix, softness, bend direction, compress, stretch, to match the stride of 5.
        // A key with no fields but its time pushes 1, 0, 1, 0, 0; a false bendPositive turns the
        // third into -1.
        tl.values.insert(tl.values.end(), {mix, softness, bend ? 1.0f : -1.0f, compress ? 1.0f : 0.0f, stretch ? 1.0f : 0.0f});
        return {};
      });
    }
    t.kind = TimelineKind::Transform;
    // Must match the four numbers pushed below for each key.
    t.stride = 4;
    return read_keys(animation, std::move(t), keys, where, [](Timeline& tl, const Fields& f) {
      return push_numbers(tl, f, {{"rotateMix", 1.0f}, {"translateMix", 1.0f}, {"scaleMix", 1.0f}, {"shearMix", 1.0f}});
    });
  };
  return ik ? each_named(json, group, "timelines by constraint", data_.ik, "ik constraint", group, read)
            : each_named(json, group, "timelines by constraint", data_.transform, "transform constraint", group, read);
}

Status Reader::read_deform_timelines(AnimationData& animation, const Json& json, const std::string& place) {
  const std::string deform = place + ", deform";
  return each_named(json, deform, "deform timelines by skin", data_.skins, "skin", deform,
                    [&](int skin, const std::string& skin_place, const Json& slots) {
    return each_named(slots, skin_place, "deform timelines by slot", data_.slots, "slot", skin_place + ", slot",
                      [&](int slot, const std::string& slot_place, const Json& attachments) -> Status {
      ORVANTA_SKELETON_TRY(check_object(attachments, slot_place, "deform timelines by attachment"));
      for (const auto& [key, keys] : attachments.items()) {
        // The same key may stand for different attachments in different skins and slots, so the id
        // alone does not settle it; the skin and slot of the enclosing objects pick the
        // attachment.
        const auto id = name_ids_.find(key);
        const int attachment = id == name_ids_.end() ? -1 : data_.skins[skin].find(slot, id->second);
        if (attachment < 0) return Error{ErrorCode::ParseError, slot_place + ": no attachment " + quote_name(key)};
        const Attachment& a = data_.attachments[attachment];
        if (a.type == AttachmentType::Region || a.type == AttachmentType::Point)
          return Error{ErrorCode::ParseError, slot_place + ", attachment " + quote_name(key) + ": has no vertices to deform"};
        // A linked mesh has no vertices of its own, so the size comes from the mesh its geometry
        // index names. That index is valid here because resolve_links has run.
        const std::size_t floats = data_.attachments[a.geometry].deformable_floats();
        Timeline t;
        t.kind = TimelineKind::Deform;
        t.target = slot;
        t.attachment = attachment;
        // There is one span more than there are keys: key k owns values from spans[k] up to, not
        // including, spans[k + 1]. Keys with 4, 0 and 2 values give 0, 4, 4, 6. The leading 0 is
        // what makes this hold for the first key.
        t.spans.push_back(0);
        ORVANTA_SKELETON_TRY(read_keys(animation, std::move(t), keys, slot_place + ", attachment " + quote_name(key),
                                       [floats](Timeline& tl, const Fields& f) -> Status {
          // The offset counts floats, not vertices: exports write odd offsets and pairs that
          // start at them (x of one vertex after y of the one before).
          int offset = 0;
          ORVANTA_SKELETON_TRY(f.integer("offset", 0, static_cast<int>(floats), offset));
          std::vector<float> values;
          ORVANTA_SKELETON_TRY(f.numbers("vertices", values));
          // The integer check holds the offset to at most `floats`, so the unsigned subtraction
          // cannot wrap. With 8 floats and offset 6, two values pass and three fail. A key without
          // vertices passes at every allowed offset.
          if (values.size() > floats - static_cast<std::size_t>(offset))
            return f.fail("vertices", "offset " + std::to_string(offset) + " and " + std::to_string(values.size()) +
                                          " values pass the attachment's " + std::to_string(floats));
          tl.ints.push_back(offset);
          tl.values.insert(tl.values.end(), values.begin(), values.end());
          tl.spans.push_back(static_cast<std::uint32_t>(tl.values.size()));
          return {};
        }));
      }
      return {};
    });
  });
}

Status Reader::read_draw_order(AnimationData& animation, const Json& json, const std::string& place) {
  Timeline t;
  t.kind = TimelineKind::DrawOrder;
  // Here the spans index ints, not values: each moved slot adds two, its index and its offset. A
  // key that moves two slots followed by one without offsets gives 0, 4, 4, so the second key has
  // an empty range.
  t.spans.push_back(0);
  const int slot_count = static_cast<int>(data_.slots.size());
  return read_keys(animation, std::move(t), json, place + ", draw order",
                   [this, slot_count](Timeline& tl, const Fields& f) -> Status {
    const Json* offsets = f.get("offsets");
    if (offsets != nullptr) {
      if (!offsets->is_array()) return f.fail("offsets", "expected a list of {slot, offset}, got " + describe(*offsets));
      // Start of this key's pairs. The comparisons below begin here, since an earlier key may well
      // move the same slots.
      const std::size_t first = tl.ints.size();
      for (std::size_t i = 0; i < offsets->size(); ++i) {
        const Fields o((*offsets)[i], f.place() + ", offsets[" + std::to_string(i) + "]");
        if (!(*offsets)[i].is_object()) return o.fail("expected {slot, offset}, got " + describe((*offsets)[i]));
        std::string name;
        ORVANTA_SKELETON_TRY(o.string("slot", name, true));
        auto slot = lookup(data_.slots, name, o, "slot", "slot");
        if (!slot) return slot.error();
        int offset = 0;
        // The range keeps slot + offset between 0 and slot_count - 1: slot 1 of 4 may move by -1
        // to 2. The slot has to be looked up first because the range depends on it.
        ORVANTA_SKELETON_TRY(o.integer("offset", -*slot, slot_count - 1 - *slot, offset, true));
        // Steps through the (slot, offset) pairs already accepted for this key. Slot 0 moved by 1
        // and slot 2 moved by -1 both aim at place 1, so the second is refused.
        for (std::size_t j = first; j < tl.ints.size(); j += 2) {
          if (tl.ints[j] == *slot) return o.fail("slot", quote_name(name) + " is moved twice");
          if (tl.ints[j] + tl.ints[j + 1] == *slot + offset)
            return o.fail("offset", "place " + std::to_string(*slot + offset) + " is taken by slot " +
                                        quote_name(data_.slots[tl.ints[j]].name));
        }
        tl.ints.insert(tl.ints.end(), {*slot, offset});
      }
    }
    tl.spans.push_back(static_cast<std::uint32_t>(tl.ints.size()));
    return {};
  });
}

Status Reader::read_event_keys(AnimationData& animation, const Json& json, const std::string& place) {
  // Events are checked and timed (they count towards the duration) but not kept: this player
  // fires none.
  Timeline t;
  // read_keys always adds a timeline with keys to the animation it is given, so a throwaway one
  // takes it and only its duration is used.
  AnimationData scratch;
  ORVANTA_SKELETON_TRY(read_keys(scratch, std::move(t), json, place + ", events", [this](Timeline&, const Fields& f) -> Status {
    std::string name;
    ORVANTA_SKELETON_TRY(f.string("name", name, true));
    // The list of events is complete, because read handles the events section before the
    // animations.
    if (std::find(data_.events.begin(), data_.events.end(), name) == data_.events.end())
      return f.fail("name", "no event " + quote_name(name));
    int i = 0;
    float x = 0.0f;
    std::string s;
    bool present = false;
    ORVANTA_SKELETON_TRY(f.integer("int", -2147483647 - 1, 2147483647, i));
    ORVANTA_SKELETON_TRY(f.number("float", x));
    ORVANTA_SKELETON_TRY(f.string_or_null("string", s, present));
    ORVANTA_SKELETON_TRY(f.number("volume", x));
    ORVANTA_SKELETON_TRY(f.number("balance", x));
    return {};
  }));
  // An event at 2.0 in an animation whose timelines end at 1.5 makes the animation 2.0 long.
  animation.duration = std::max(animation.duration, scratch.duration);
  return {};
}

}  // namespace

// Each call starts with a new Reader, so no names, links or data carry over from one text to the
// next.
Result<SkeletonData> read_skeleton_json(std::string_view text) { return Reader{}.read(text); }

}  // namespace orvanta::skeleton
