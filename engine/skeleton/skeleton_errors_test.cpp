// Damaged, unsupported and inconsistent skeleton files, and the exact message each must give:
// where (bone, slot, skin, attachment, animation, timeline, key) and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/skeleton/skeleton_json.h"

namespace orvanta::skeleton {
namespace {

// Feeds damaged skeleton documents to read_skeleton_json and compares the message it gives with
// the expected text, character for character. Small string builders wrap one piece of JSON in a
// rig the reader accepts, so a row of the table shows little more than its damage. The table is
// built once at program start from those builders, and the parameterized test then runs each row
// as a test of its own. The plain tests at the end read undamaged documents from the same
// builders, so a broken builder can be told apart from a changed message.
struct DamagedSkeleton {
  // Used as the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores; googletest stops at startup on a name that breaks this. The
  // pointer owns nothing and must outlive the row, which string literals do.
  const char* name;
  // The whole document as the reader receives it, not just the damaged part. It is a std::string
  // because most rows assemble it at run time through the builders below.
  std::string json;
  // The complete message, compared for equality. Rewording a message in the reader, even its
  // punctuation, means changing each row that quotes it.
  std::string error;
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as the struct. Without it a failing row would be printed as raw bytes
// instead of its name.
void PrintTo(const DamagedSkeleton& c, std::ostream* os) { *os << c.name; }

// A bare member without outer braces, ready to be joined to others by commas. The order matters:
// "root" is bone 0 and "hip" is bone 1, and a parent has to come before its child. With two bones
// the valid indices are 0 and 1, which is why WeightedUnknownBone expects "from 0 to 1" for index
// 9.
const std::string kBones = R"("bones": [{"name": "root"}, {"name": "hip", "parent": "root"}])";
// "body" shows the attachment "body" in the setup pose, and a setup attachment found in no skin is
// refused, so this text has to go together with kSkins. Rows without those skins write their own
// slots. "body" is at place 0 and "tail" at place 1 of the draw order, and the draw order rows
// count on exactly these two places.
const std::string kSlots = R"("slots": [{"name": "body", "bone": "hip", "attachment": "body"}, {"name": "tail", "bone": "hip"}])";
// A region "body" and an unweighted three-vertex mesh "mesh" in slot "body".
const std::string kSkins = R"("skins": [{"name": "default", "attachments": {"body": {
    "body": {"width": 10, "height": 10},
    "mesh": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]}}}}])";

// Adds the supported version in front and the closing brace behind. `body` is one or more
// top-level members separated by commas, with no comma at either end; an empty `body` would leave
// a comma before the brace and give invalid JSON. Rows that damage the version or the outermost
// value can't use this and spell out their document.
std::string doc(const std::string& body) { return R"({"skeleton": {"spine": "3.8.99"}, )" + body + "}"; }
// For damage that refers to things which must exist: both bones, both slots and the default skin
// are already there. `extra` must not be empty, for the same reason as in doc(), but may hold
// several members: EventIntFraction passes "events" and "animations" together.
std::string rig(const std::string& extra) { return doc(kBones + ", " + kSlots + ", " + kSkins + ", " + extra); }
// One attachment `json` as "body"/"a" of the default skin (the slot shows nothing in setup).
std::string attachment(const std::string& json) {
  // The slot is written out here instead of taken from kSlots, because that one names the setup
  // attachment "body", which this skin doesn't have, and the document would then hold a second
  // fault. `json` may be any value, so a row can pass a plain 3 where an object belongs. The
  // closing text ends, in order, the slot's attachments, the "attachments" object, the skin and
  // the list of skins.
  return doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip"}], "skins": [{"name": "default", "attachments": {"body": {"a": )" +
             json + "}}}]");
}
// `groups` is the inside of the animation "walk": members such as "bones" or "drawOrder", without
// braces around them. The expected messages therefore start with "animation 'walk'". Rows that
// damage the "animations" value itself, or need events defined beside it, call rig() directly.
std::string animation(const std::string& groups) { return rig(R"("animations": {"walk": {)" + groups + "}}"); }
// `keys` stands for the complete value of "rotate", brackets included, so that a row can also pass
// something that isn't a list, as KeysNotAList does with {}. Keys count from 0 in the messages,
// and a key without a time counts as time 0: [{"time": 1}, {}] is refused at key 1 with "got 0".
std::string rotate_keys(const std::string& keys) { return animation(R"("bones": {"hip": {"rotate": )" + keys + "}}"); }
// `offsets` is the list of moves of one draw order key. A slot's new place is its setup place plus
// its offset, and must stay within the list of slots and be taken once. With "body" at 0 and
// "tail" at 1, offset 5 for "body" is refused since only 0 to 1 fit, and "body" by 1 with "tail"
// by 0 is refused because both land on place 1.
std::string draw_order(const std::string& offsets) {
  // The single key gives no time, which the reader accepts, so the place in each of these messages
  // is "draw order key 0" followed by the index of the move.
  return animation(R"("drawOrder": [{"offsets": )" + offsets + "}]");
}

// The place the reader reports for the attachment made by attachment(); the skin, slot and
// attachment names have to match the ones written there. It serves regions, bounding boxes and
// clipping attachments as well as meshes. The two linked mesh rows with their own skins also call
// their damaged attachment "a" in slot "body" so that they can share it.
const char* const kMeshPlace = "skin 'default', slot 'body', attachment 'a'";

// Joins place and complaint the way the reader does: "uvs: missing" becomes "skin 'default', slot
// 'body', attachment 'a': uvs: missing". The conversion to std::string is needed because two C
// strings can't be added.
std::string mesh_error(const std::string& what) { return std::string(kMeshPlace) + ": " + what; }

// Filled at program start by calling the builders, so it must stay below kBones, kSlots and
// kSkins: objects in one source file are initialized from top to bottom, and a fixture defined
// later would still be empty here. Some rows also settle which complaint comes first:
// BoneWithoutName has an unknown parent too, yet the missing name is expected. Positions count
// from 1: in {"bones": [} the stray brace is the 12th character, and of 600 opening brackets the
// 513th is the first beyond 512 levels.
const DamagedSkeleton kCases[] = {
    // --- the document ---
    {"NotJson", "{\"bones\": [}", "invalid JSON at line 1, column 12"},
    {"NotAnObject", "[1]", "expected a skeleton object, got [1]"},
    {"NestedTooDeep", std::string(600, '[') + std::string(600, ']'), "JSON nested deeper than 512 levels at line 1, column 513"},
    {"Version42", R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}]})",
     "skeleton: spine: version '4.2.22' is not supported (this player reads 3.8 exports)"},
    {"Version37", R"({"skeleton": {"spine": "3.7.94"}, "bones": [{"name": "root"}]})",
     "skeleton: spine: version '3.7.94' is not supported (this player reads 3.8 exports)"},
    {"VersionNotText", R"({"skeleton": {"spine": 3.8}, "bones": [{"name": "root"}]})",
     "skeleton: spine: expected a string, got 3.8"},

    // --- bones ---
    {"NoBones", doc(R"("slots": [])"), "bones: missing"},
    {"EmptyBones", doc(R"("bones": [])"), "bones: expected at least one bone"},
    {"BonesNotAList", doc(R"("bones": {})"), "bones: expected a list, got {}"},
    {"BoneWithoutName", doc(R"("bones": [{"parent": "x"}])"), "bones[0]: name: missing"},
    {"BoneNameNotText", doc(R"("bones": [{"name": 5}])"), "bones[0]: name: expected a string, got 5"},
    {"BoneNotAnObject", doc(R"("bones": [{"name": "root"}, 7])"), "bones[1]: expected an object, got 7"},
    {"DuplicateBone", doc(R"("bones": [{"name": "root"}, {"name": "root"}])"),
     "bones[1]: name: 'root' is taken by an earlier bone"},
    {"ParentAfterChild", doc(R"("bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "root"}])"),
     "bone 'a': parent: no earlier bone 'b'"},
    {"ParentIsItself", doc(R"("bones": [{"name": "a", "parent": "a"}])"), "bone 'a': parent: no earlier bone 'a'"},
    {"RotationText", doc(R"("bones": [{"name": "root", "rotation": "90"}])"),
     "bone 'root': rotation: expected a number, got \"90\""},
    {"BeyondFloat", doc(R"("bones": [{"name": "root", "x": 1e39}])"), "bone 'root': x: expected a number, got 1e+39"},
    {"UnknownInherit", doc(R"("bones": [{"name": "root", "transform": "noRotation"}])"),
     "bone 'root': transform: expected normal, onlyTranslation, noRotationOrReflection, noScale or noScaleOrReflection, "
     "got 'noRotation'"},
    {"SkinFlagNotBool", doc(R"("bones": [{"name": "root", "skin": 1}])"), "bone 'root': skin: expected true or false, got 1"},

    // --- slots ---
    {"SlotUnknownBone", doc(kBones + R"(, "slots": [{"name": "body", "bone": "leg"}])"), "slot 'body': bone: no bone 'leg'"},
    {"SlotWithoutBone", doc(kBones + R"(, "slots": [{"name": "body"}])"), "slot 'body': bone: missing"},
    {"SlotShortColor", doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip", "color": "ff00"}])"),
     "slot 'body': color: expected a colour \"RRGGBBAA\" or \"RRGGBB\", got \"ff00\""},
    {"SlotDarkNotHex", doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip", "dark": "gg0000"}])"),
     "slot 'body': dark: expected a colour \"RRGGBBAA\" or \"RRGGBB\", got \"gg0000\""},
    {"SlotUnknownBlend", doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip", "blend": "overlay"}])"),
     "slot 'body': blend: expected normal, additive, multiply or screen, got 'overlay'"},
    {"DuplicateSlot", doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip"}, {"name": "body", "bone": "hip"}])"),
     "slots[1]: name: 'body' is taken by an earlier slot"},
    {"SetupAttachmentInNoSkin", doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip", "attachment": "ghost"}])"),
     "slot 'body': attachment: 'ghost' is in no skin"},

    // --- skins and attachments ---
    {"SkinsNotAList", doc(kBones + R"(, "skins": 5)"), "skins: expected a list of skins, got 5"},
    {"SkinUnknownSlot", doc(kBones + R"(, "skins": [{"name": "default", "attachments": {"arm": {}}}])"),
     "skin 'default': no slot 'arm'"},
    {"OldFormSkinUnknownSlot", doc(kBones + R"(, "skins": {"default": {"arm": {}}})"), "skin 'default': no slot 'arm'"},
    {"SkinListsUnknownBone", doc(kBones + R"(, "skins": [{"name": "default", "bones": ["tail"]}])"),
     "skin 'default': bones: no bone 'tail'"},
    {"DuplicateSkin", doc(kBones + R"(, "skins": [{"name": "default"}, {"name": "default"}])"),
     "skins[1]: name: 'default' is taken by an earlier skin"},
    {"UnknownAttachmentType", attachment(R"({"type": "sprite"})"),
     mesh_error("type: expected region, mesh, linkedmesh, boundingbox, point, clipping or path, got 'sprite'")},
    {"AttachmentNotAnObject", attachment("3"), mesh_error("expected an attachment object, got 3")},
    {"RegionWidthText", attachment(R"({"width": "wide"})"), mesh_error("width: expected a number, got \"wide\"")},
    {"MeshWithoutUvs", attachment(R"({"type": "mesh", "triangles": [], "vertices": []})"), mesh_error("uvs: missing")},
    {"MeshOddUvs", attachment(R"({"type": "mesh", "uvs": [0, 0, 1], "triangles": [], "vertices": []})"),
     mesh_error("uvs: expected u, v pairs, got 3 values")},
    {"MeshUvText", attachment(R"({"type": "mesh", "uvs": [0, "a"], "triangles": [], "vertices": []})"),
     mesh_error("uvs: item 1: expected a number, got \"a\"")},
    {"MeshTriangleOutOfRange",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 0, 1]})"),
     mesh_error("triangles: item 2: expected a vertex index from 0 to 2, got 3")},
    {"MeshTrianglesNotTriples",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1], "vertices": [0, 0, 1, 0, 0, 1]})"),
     mesh_error("triangles: expected a list of vertex index triples, got [0, 1]")},
    {"MeshHullPastVertices",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [], "vertices": [0, 0, 1, 0, 0, 1], "hull": 4})"),
     mesh_error("hull: expected an integer from 0 to 3, got 4")},
    // Weighted vertices: a bone count, then (bone, x, y, weight) per bone.
    {"WeightedBoneCountPastTheList",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [], "vertices": [9, 0, 0, 0, 1, 1, 0, 0, 0, 1]})"),
     mesh_error("vertices: weighted vertex 0: bone count: expected an integer from 1 to 2, got 9")},
    {"WeightedBoneCountFraction",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [], "vertices": [1.5, 0, 0, 0, 1, 1, 0, 0, 0, 1]})"),
     mesh_error("vertices: weighted vertex 0: bone count: expected an integer from 1 to 2, got 1.5")},
    {"WeightedUnknownBone",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [], "vertices": [1, 9, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1]})"),
     mesh_error("vertices: weighted vertex 0: bone index: expected an integer from 0 to 1, got 9")},
    {"WeightedTooFew",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [], "vertices": [1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1]})"),
     mesh_error("vertices: weighted vertex 2: cut short (expected 3 vertices as x, y pairs or weighted)")},
    {"WeightedLeftOver",
     attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [],
                   "vertices": [1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 7, 7]})"),
     mesh_error("vertices: 2 values left over after 3 weighted vertices")},
    {"BoundingBoxCountPastItsVertices", attachment(R"({"type": "boundingbox", "vertexCount": 1000000, "vertices": [0, 0, 1, 0, 0, 1]})"),
     mesh_error("vertexCount: expected an integer from 0 to 3, got 1000000")},
    {"BoundingBoxWithoutCount", attachment(R"({"type": "boundingbox", "vertices": [0, 0]})"),
     mesh_error("vertexCount: missing")},
    {"ClippingUnknownEnd", attachment(R"({"type": "clipping", "vertexCount": 0, "vertices": [], "end": "ghost"})"),
     mesh_error("end: no slot 'ghost'")},
    {"LinkedMeshWithoutSource", attachment(R"({"type": "linkedmesh", "parent": "ghost"})"),
     mesh_error("parent: no attachment 'ghost' in this slot of skin 'default'")},
    {"LinkedMeshUnknownSkin", attachment(R"({"type": "linkedmesh", "parent": "a", "skin": "other"})"),
     mesh_error("skin: no skin 'other'")},
    {"LinkedMeshOfARegion",
     doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip"}], "skins": [{"name": "default", "attachments": {"body": {
        "a": {"type": "linkedmesh", "parent": "b"}, "b": {"width": 1}}}}])"),
     mesh_error("parent: 'b' is not a mesh")},
    {"LinkedMeshesInALoop",
     doc(kBones + R"(, "slots": [{"name": "body", "bone": "hip"}], "skins": [{"name": "default", "attachments": {"body": {
        "a": {"type": "linkedmesh", "parent": "b"}, "b": {"type": "linkedmesh", "parent": "a"}}}}])"),
     mesh_error("parent: 'b' is a linked mesh whose sources loop")},

    // --- constraints ---
    {"IkUnknownTarget", doc(kBones + R"(, "ik": [{"name": "leg", "bones": ["hip"], "target": "foot"}])"),
     "ik 'leg': target: no bone 'foot'"},
    {"IkWithoutBones", doc(kBones + R"(, "ik": [{"name": "leg", "target": "root"}])"), "ik 'leg': bones: missing"},
    {"IkUnknownBone", doc(kBones + R"(, "ik": [{"name": "leg", "bones": ["knee"], "target": "root"}])"),
     "ik 'leg': bones: no bone 'knee'"},
    {"IkThreeBones",
     doc(R"("bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"}, {"name": "c", "parent": "b"}],
          "ik": [{"name": "leg", "bones": ["a", "b", "c"], "target": "root"}])"),
     "ik 'leg': bones: expected 1 or 2 bones, got 3"},
    {"IkPairNotParentAndChild",
     doc(R"("bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "root"}],
          "ik": [{"name": "leg", "bones": ["a", "b"], "target": "root"}])"),
     "ik 'leg': bones: 'b' is not a child of 'a'"},
    {"IkTargetsItsOwnBone", doc(kBones + R"(, "ik": [{"name": "leg", "bones": ["hip"], "target": "hip"}])"),
     "ik 'leg': target: 'hip' is one of the constrained bones"},
    {"IkNegativeSoftness", doc(kBones + R"(, "ik": [{"name": "leg", "bones": ["hip"], "target": "root", "softness": -1}])"),
     "ik 'leg': softness: expected a distance of 0 or more, got -1"},
    {"IkBendText", doc(kBones + R"(, "ik": [{"name": "leg", "bones": ["hip"], "target": "root", "bendPositive": "yes"}])"),
     "ik 'leg': bendPositive: expected true or false, got \"yes\""},
    {"TransformLocal",
     doc(kBones + R"(, "transform": [{"name": "follow", "bones": ["hip"], "target": "root", "local": true}])"),
     "transform 'follow': local and relative transform constraints are not supported"},
    {"PathConstraint", doc(kBones + R"(, "path": [{"name": "rail", "bones": ["hip"], "target": "body"}])"),
     "path constraint 'rail': path constraints are not supported"},

    // --- animations ---
    {"AnimationsNotAnObject", rig(R"("animations": [])"), "animations: expected animations by name, got []"},
    {"UnknownTimelineGroup", animation(R"("sounds": {})"),
     "animation 'walk': unknown timeline group 'sounds' (expected bones, slots, ik, transform, path, deform, drawOrder or "
     "events)"},
    {"BonesNotAnObject", animation(R"("bones": [])"), "animation 'walk', bones: expected timelines by bone, got []"},
    {"AnimatesUnknownBone", animation(R"("bones": {"leg": {}})"), "animation 'walk', bones: no bone 'leg'"},
    {"AnimatesUnknownSlot", animation(R"("slots": {"leg": {}})"), "animation 'walk', slots: no slot 'leg'"},
    {"SlotTimelinesNotAnObject", animation(R"("slots": {"body": []})"),
     "animation 'walk', slot 'body': expected timelines by kind, got []"},
    {"UnknownBoneTimeline", animation(R"("bones": {"hip": {"wobble": []}})"),
     "animation 'walk', bone 'hip': unknown timeline 'wobble' (expected rotate, translate, scale or shear)"},
    {"LaterFormatSlotTimeline", animation(R"("slots": {"body": {"rgba": []}})"),
     "animation 'walk', slot 'body': unknown timeline 'rgba' (expected attachment, color or twoColor)"},
    {"KeysNotAList", rotate_keys("{}"), "animation 'walk', bone 'hip', rotate: expected a list of keys, got {}"},
    {"KeyNotAnObject", rotate_keys("[{}, 4]"), "animation 'walk', bone 'hip', rotate key 1: expected an object, got 4"},
    {"KeyTimeText", rotate_keys(R"([{}, {"time": 1}, {"time": "x"}])"),
     "animation 'walk', bone 'hip', rotate key 2: time: expected a number, got \"x\""},
    {"KeysOutOfOrder", rotate_keys(R"([{"time": 1}, {"time": 0.5}])"),
     "animation 'walk', bone 'hip', rotate key 1: time: expected no earlier than the key before, got 0.5"},
    {"KeyWithoutTimeAfterATimedOne", rotate_keys(R"([{"time": 1}, {}])"),
     "animation 'walk', bone 'hip', rotate key 1: time: expected no earlier than the key before, got 0"},
    {"NegativeKeyTime", rotate_keys(R"([{"time": -1}])"),
     "animation 'walk', bone 'hip', rotate key 0: time: expected 0 or more seconds, got -1"},
    {"AngleText", rotate_keys(R"([{"angle": "left"}])"),
     "animation 'walk', bone 'hip', rotate key 0: angle: expected a number, got \"left\""},
    {"UnknownCurveName", rotate_keys(R"([{"curve": "smooth"}, {"time": 1}])"),
     "animation 'walk', bone 'hip', rotate key 0: curve: expected \"stepped\", a number or [cx1, cy1, cx2, cy2], got "
     "\"smooth\""},
    {"CurveListTooShort", rotate_keys(R"([{"curve": [0.5, 0]}, {"time": 1}])"),
     "animation 'walk', bone 'hip', rotate key 0: curve: expected \"stepped\", a number or [cx1, cy1, cx2, cy2], got "
     "[0.5, 0]"},
    {"CurveControlText", rotate_keys(R"([{"curve": 0.5, "c3": "x"}, {"time": 1}])"),
     "animation 'walk', bone 'hip', rotate key 0: c3: expected a number, got \"x\""},
    {"AttachmentKeyInNoSkin", animation(R"("slots": {"body": {"attachment": [{"name": "ghost"}]}})"),
     "animation 'walk', slot 'body', attachment key 0: name: 'ghost' is in no skin for this slot"},
    {"ColorKeyBad", animation(R"("slots": {"body": {"color": [{"color": "red"}]}})"),
     "animation 'walk', slot 'body', color key 0: color: expected a colour \"RRGGBBAA\" or \"RRGGBB\", got \"red\""},
    {"AnimatesUnknownIk", animation(R"("ik": {"arm": []})"), "animation 'walk', ik: no ik constraint 'arm'"},
    {"AnimatesUnknownTransform", animation(R"("transform": {"arm": []})"),
     "animation 'walk', transform: no transform constraint 'arm'"},
    {"AnimatesPath", animation(R"("path": {"rail": {}})"), "animation 'walk', path 'rail': path constraints are not supported"},
    {"DeformUnknownSkin", animation(R"("deform": {"fancy": {}})"), "animation 'walk', deform: no skin 'fancy'"},
    {"DeformUnknownSlot", animation(R"("deform": {"default": {"ghost": {}}})"),
     "animation 'walk', deform 'default': no slot 'ghost'"},
    {"DeformUnknownAttachment", animation(R"("deform": {"default": {"body": {"ghost": []}}})"),
     "animation 'walk', deform 'default', slot 'body': no attachment 'ghost'"},
    {"DeformRegion", animation(R"("deform": {"default": {"body": {"body": []}}})"),
     "animation 'walk', deform 'default', slot 'body', attachment 'body': has no vertices to deform"},
    {"DeformPastTheMesh", animation(R"("deform": {"default": {"body": {"mesh": [{"offset": 2, "vertices": [1, 1, 1, 1, 1]}]}}})"),
     "animation 'walk', deform 'default', slot 'body', attachment 'mesh' key 0: vertices: offset 2 and 5 values pass the "
     "attachment's 6"},
    {"DeformOffsetPastTheMesh", animation(R"("deform": {"default": {"body": {"mesh": [{"offset": 7}]}}})"),
     "animation 'walk', deform 'default', slot 'body', attachment 'mesh' key 0: offset: expected an integer from 0 to 6, got 7"},
    {"DrawOrderUnknownSlot", draw_order(R"([{"slot": "ghost", "offset": 1}])"),
     "animation 'walk', draw order key 0, offsets[0]: slot: no slot 'ghost'"},
    {"DrawOrderOffBeyondTheEnd", draw_order(R"([{"slot": "body", "offset": 5}])"),
     "animation 'walk', draw order key 0, offsets[0]: offset: expected an integer from 0 to 1, got 5"},
    {"DrawOrderWithoutOffset", draw_order(R"([{"slot": "body"}])"),
     "animation 'walk', draw order key 0, offsets[0]: offset: missing"},
    {"DrawOrderSlotTwice", draw_order(R"([{"slot": "body", "offset": 1}, {"slot": "body", "offset": 0}])"),
     "animation 'walk', draw order key 0, offsets[1]: slot: 'body' is moved twice"},
    {"DrawOrderOnePlaceTwice", draw_order(R"([{"slot": "body", "offset": 1}, {"slot": "tail", "offset": 0}])"),
     "animation 'walk', draw order key 0, offsets[1]: offset: place 1 is taken by slot 'body'"},
    {"UnknownEvent", animation(R"("events": [{"name": "step"}])"), "animation 'walk', events key 0: name: no event 'step'"},
    {"EventIntFraction", rig(R"("events": {"step": {}}, "animations": {"walk": {"events": [{"name": "step", "int": 1.5}]}})"),
     "animation 'walk', events key 0: int: expected an integer from -2147483648 to 2147483647, got 1.5"},
};

// Holds no state; it only ties the row type to the suite so that GetParam() returns a
// DamagedSkeleton. TEST_P and the instantiation below both refer to it by this name.
class DamagedSkeletonTest : public ::testing::TestWithParam<DamagedSkeleton> {};

// The body is the same for the whole table, so a new kind of damage needs only a new row. Since a
// row is a separate test, one wrong message doesn't hide the results of the rows after it.
TEST_P(DamagedSkeletonTest, RefusedWithItsMessage) {
  // The reader reports damage through its return value, which carries either the skeleton or a
  // message. It gets only the text, so no row depends on a file on disk.
  const auto result = read_skeleton_json(GetParam().json);
  // ASSERT rather than EXPECT: if the document was read after all there is no refusal to compare,
  // and the test ends here with the clearer text instead of a second, confusing mismatch.
  ASSERT_FALSE(result.ok()) << "read without complaint";
  // Equality, not a search for a part, so the way values are quoted back is fixed too: 1e39 in the
  // document is expected as 1e+39, and [0, 1] with a space after the comma.
  EXPECT_EQ(result.message(), GetParam().error);
}

// ValuesIn takes the array's length from its type, so added rows are picked up without a count to
// update. The lambda replaces googletest's numbered names with the row's own, giving
// Skeleton/DamagedSkeletonTest.RefusedWithItsMessage/NotJson, which can be used in a test filter
// and doesn't shift when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Skeleton, DamagedSkeletonTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamagedSkeleton>& info) { return info.param.name; });

// Guards the builders. If a stricter reader began to refuse one of these base documents, many rows
// would fail with a message about the fixture instead of their damage, and this test would point
// to the cause. An empty "animations" object counts as sound, while the empty list in
// AnimationsNotAnObject does not.
TEST(SkeletonJson, TheFixturesOfTheTableAreSoundWithoutTheDamage) {
  // The table's documents differ from readable ones only by their damage.
  EXPECT_TRUE(read_skeleton_json(rig(R"("animations": {})")).ok());
  // The weighted form of a three-vertex mesh: each vertex is a bone count of 1, then bone 0, x, y
  // and weight 1, so 3 times 5 gives 15 numbers, against 6 for plain x, y pairs. The weighted rows
  // are variations of this list: two more numbers give "2 values left over", and stopping after 11
  // leaves vertex 2 with its count alone, "cut short". The triangle uses 2, the highest index
  // three vertices allow.
  EXPECT_TRUE(read_skeleton_json(attachment(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
      "vertices": [1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1]})")).ok());
  // The two slots swap: "body" goes from 0 to 1 and "tail" from 1 to 0, so each place is taken
  // once. DrawOrderOnePlaceTwice differs only in the offset of "tail", 0 instead of -1. This also
  // shows that negative offsets are accepted as long as the resulting place exists.
  EXPECT_TRUE(read_skeleton_json(draw_order(R"([{"slot": "body", "offset": 1}, {"slot": "tail", "offset": -1}])")).ok());
}

// Only a version that is present and different gets refused, as in the Version42 and Version37
// rows; leaving it out is no error.
TEST(SkeletonJson, WithoutAVersionTheFileIsReadAs38) {
  // Written out in full because doc() would add the version. It is also the smallest document
  // these tests expect to be read: one bone, with no slots, skins or animations, whereas a missing
  // or empty list of bones is refused.
  EXPECT_TRUE(read_skeleton_json(R"({"bones": [{"name": "root"}]})").ok());
}

}  // namespace
}  // namespace orvanta::skeleton
