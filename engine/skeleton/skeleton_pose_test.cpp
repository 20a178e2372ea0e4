// The pose through the player: timelines with each curve, looping and holding, slot colours and
// attachments, draw order, deform, skins, and the world vertices of region and mesh attachments,
// all against values worked out by hand from small fixtures. Also: no allocation per frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_test_support.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of the test program, so that a test can tell whether a call made any.
// GCC takes the free() below for a mismatch with operator new, which it is not: this pair replaces
// both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The nothrow form too (the standard library's temporary buffers take it): every allocation that
// these deletes release must come from malloc, or a memory checker sees a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace orvanta::skeleton {
namespace {

using testing::posed;

// Bones: "r" at (100, 50) turned 90° (world x = 100 − local y, world y = 50 + local x); "b1" at
// the origin; "b2" at (100, 0) turned 90°. Slots A (a 20 × 10 region at x 5 on r), B (a mesh
// weighted on b1 and b2), C (an unweighted mesh on b2, two linked meshes of it), D (empty).
const char* const kRig = R"({
  "skeleton": {"spine": "3.8.99"},
  "bones": [
    {"name": "root"},
    {"name": "b1", "parent": "root"},
    {"name": "b2", "parent": "root", "x": 100, "rotation": 90},
    {"name": "r", "parent": "root", "x": 100, "y": 50, "rotation": 90},
    {"name": "extra", "parent": "root", "skin": true}],
  "slots": [
    {"name": "A", "bone": "r", "color": "ff000080", "attachment": "box"},
    {"name": "B", "bone": "root", "attachment": "weighted", "blend": "additive"},
    {"name": "C", "bone": "b2", "attachment": "plain", "dark": "000000"},
    {"name": "D", "bone": "root"},
    {"name": "E", "bone": "extra", "attachment": "dot"}],
  "skins": [
    {"name": "default", "attachments": {
      "A": {"box": {"x": 5, "width": 20, "height": 10, "color": "ffffff80"},
            "other": {"width": 2, "height": 2}},
      "B": {"weighted": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "hull": 3,
            "vertices": [1, 1, 10, 0, 1,  2, 1, 0, 10, 0.5, 2, 0, 10, 0.5,  1, 2, 10, 0, 1]}},
      "C": {"plain": {"type": "mesh", "uvs": [0, 1, 1, 1, 0, 0], "triangles": [0, 1, 2], "hull": 3,
            "vertices": [0, 0, 10, 0, 0, 10]},
            "linked": {"type": "linkedmesh", "parent": "plain"},
            "unlinked": {"type": "linkedmesh", "parent": "plain", "deform": false}}}},
    {"name": "alt", "bones": ["extra"], "attachments": {
      "A": {"box": {"width": 4, "height": 4}},
      "E": {"dot": {"type": "point", "x": 3}}}}],
  "animations": {
    "colors": {"slots": {
      "A": {"color": [{"color": "ffffffff"}, {"time": 1, "color": "00000000"}],
            "attachment": [{"time": 0.5, "name": "other"}, {"time": 1, "name": null}]},
      "C": {"twoColor": [{"light": "ff0000ff", "dark": "00ff00"}]}}},
    "order": {"drawOrder": [
      {"offsets": [{"slot": "A", "offset": 2}]},
      {"time": 0.5, "offsets": [{"slot": "D", "offset": -3}, {"slot": "A", "offset": 1}]},
      {"time": 1}]},
    "bend": {"deform": {"default": {"C": {"plain": [{"offset": 1, "vertices": [5, 5]}, {"time": 1}]}}}},
    "linked": {"slots": {"C": {"attachment": [{"name": "linked"}]}},
               "deform": {"default": {"C": {"plain": [{"offset": 1, "vertices": [5, 5]}]}}}},
    "unlinked": {"slots": {"C": {"attachment": [{"name": "unlinked"}]}},
                 "deform": {"default": {"C": {"plain": [{"offset": 1, "vertices": [5, 5]}]}}}}
  }})";

const SlotPose& slot_pose(const Skeleton& s, const char* name) {
  const int slot = s.data().find_slot(name);
  for (const SlotPose& p : s.draw_order()) {
    if (p.slot == slot) return p;
  }
  static const SlotPose kNone;
  ADD_FAILURE() << "no slot " << name;
  return kNone;
}

std::vector<glm::vec2> vertices(const Skeleton& s, const char* name) {
  const SlotPose& p = slot_pose(s, name);
  const auto all = s.world_vertices();
  return {all.begin() + p.first_vertex, all.begin() + p.first_vertex + p.vertex_count};
}

void expect_points(const std::vector<glm::vec2>& got, const std::vector<glm::vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << "vertex " << i;
  }
}

std::string order_of(const Skeleton& s) {
  std::string names;
  for (const SlotPose& p : s.draw_order()) names += s.data().slots[p.slot].name;
  return names;
}

TEST(AttachmentVertices, RegionCornersFollowTheBone) {
  auto s = posed(kRig);
  ASSERT_TRUE(s);
  // Corners (−5, −5), (−5, 5), (15, 5), (15, −5) around the bone, which turns them by 90°.
  expect_points(vertices(*s, "A"), {{105, 45}, {95, 45}, {95, 65}, {105, 65}});
  const SlotPose& a = slot_pose(*s, "A");
  EXPECT_EQ(a.triangles.size(), 6u);
  const auto uvs = s->uvs();
  EXPECT_EQ(uvs[a.first_vertex], glm::vec2(0, 1));      // bottom-left: v runs down the image
  EXPECT_EQ(uvs[a.first_vertex + 2], glm::vec2(1, 0));  // top-right
}

TEST(AttachmentVertices, WeightedMeshSumsItsBones) {
  auto s = posed(kRig);
  ASSERT_TRUE(s);
  // (10, 0) on b1; half (0, 10) on b1 and half (0, 10) on b2 = (90, 0); (10, 0) on b2.
  expect_points(vertices(*s, "B"), {{10, 0}, {45, 5}, {100, 10}});
  EXPECT_EQ(slot_pose(*s, "B").blend, BlendMode::Additive);
  EXPECT_EQ(slot_pose(*s, "B").triangles.size(), 3u);
}

TEST(AttachmentVertices, UnweightedMeshIsInItsSlotsBone) {
  auto s = posed(kRig);
  ASSERT_TRUE(s);
  expect_points(vertices(*s, "C"), {{100, 0}, {100, 10}, {90, 0}});
  const SlotPose& c = slot_pose(*s, "C");
  EXPECT_EQ(s->uvs()[c.first_vertex + 1], glm::vec2(1, 1));
}

TEST(SlotColors, SkeletonSlotAndAttachmentMultiply) {
  auto s = posed(kRig);
  ASSERT_TRUE(s);
  const Color light = slot_pose(*s, "A").light;
  EXPECT_FLOAT_EQ(light.r, 1);
  EXPECT_FLOAT_EQ(light.g, 0);
  EXPECT_NEAR(light.a, (128.0f / 255) * (128.0f / 255), 1e-6f);
  EXPECT_FALSE(slot_pose(*s, "A").has_dark);
  EXPECT_TRUE(slot_pose(*s, "C").has_dark);
}

TEST(SlotColors, ColorAndTwoColorTimelines) {
  auto s = posed(kRig, "colors", 0.25f);
  ASSERT_TRUE(s);
  // A quarter of the way from white to clear, times the box's alpha.
  const Color a = slot_pose(*s, "A").light;
  EXPECT_NEAR(a.r, 0.75f, 1e-6f);
  EXPECT_NEAR(a.a, 0.75f * 128 / 255, 1e-6f);
  const SlotPose& c = slot_pose(*s, "C");
  EXPECT_FLOAT_EQ(c.light.r, 1);
  EXPECT_FLOAT_EQ(c.light.g, 0);
  EXPECT_FLOAT_EQ(c.dark.g, 1);
  EXPECT_FLOAT_EQ(c.dark.r, 0);
}

TEST(SlotAttachments, TimelineSwitchesAndClears) {
  struct Case {
    float time;
    const char* shown;  // null: nothing
  };
  for (const Case& c : {Case{0.25f, "box"}, Case{0.5f, "other"}, Case{0.99f, "other"}, Case{1.0f, nullptr}}) {
    // Not looped: at 1.0 the last key holds instead of wrapping to 0.
    auto data = testing::read_fixture(kRig);
    ASSERT_TRUE(data);
    Skeleton s(data);
    ASSERT_TRUE(s.set_animation("colors", false).ok());
    s.set_time(c.time);
    s.update();
    const SlotPose& a = slot_pose(s, "A");
    if (c.shown == nullptr) {
      EXPECT_EQ(a.attachment, -1) << "at " << c.time;
      EXPECT_EQ(a.vertex_count, 0u);
    } else {
      ASSERT_GE(a.attachment, 0) << "at " << c.time;
      EXPECT_EQ(s.data().attachments[a.attachment].name, c.shown) << "at " << c.time;
    }
  }
}

TEST(DrawOrder, OffsetsMoveSlotsAndTheRestFillInOrder) {
  auto data = testing::read_fixture(kRig);
  ASSERT_TRUE(data);
  Skeleton s(data);
  EXPECT_EQ(order_of(s), "ABCDE");
  ASSERT_TRUE(s.set_animation("order", false).ok());
  for (auto [time, order] : {std::pair{0.25f, "BCADE"}, {0.75f, "DABCE"}, {1.0f, "ABCDE"}}) {
    s.set_time(time);
    s.update();
    EXPECT_EQ(order_of(s), order) << "at " << time;
  }
}

TEST(Deform, OffsetCountsFloatsAndKeysInterpolate) {
  // Offset 1 moves v0's y and v1's x by 5: v0 (0, 5), v1 (15, 0), then back to zero at 1.
  auto start = posed(kRig, "bend", 0.0f);
  auto half = posed(kRig, "bend", 0.5f);
  ASSERT_TRUE(start && half);
  expect_points(vertices(*start, "C"), {{95, 0}, {100, 15}, {90, 0}});
  expect_points(vertices(*half, "C"), {{97.5f, 0}, {100, 12.5f}, {90, 0}});
}

TEST(Deform, LinkedMeshesShareTheSourceAndItsDeformWhenAsked) {
  auto linked = posed(kRig, "linked");
  auto unlinked = posed(kRig, "unlinked");
  ASSERT_TRUE(linked && unlinked);
  expect_points(vertices(*linked, "C"), {{95, 0}, {100, 15}, {90, 0}});
  expect_points(vertices(*unlinked, "C"), {{100, 0}, {100, 10}, {90, 0}});
}

TEST(Skins, ActiveSkinFirstThenDefaultAndSkinBones) {
  auto data = testing::read_fixture(kRig);
  ASSERT_TRUE(data);
  Skeleton s(data);
  // Without "alt" the skin-only bone is inactive and its slot shows nothing.
  EXPECT_EQ(slot_pose(s, "E").attachment, -1);
  ASSERT_TRUE(s.set_skin("alt").ok());
  s.update();
  // alt's 4 × 4 box: its bottom-left corner (−2, −2) turned by the bone.
  EXPECT_NEAR(vertices(s, "A")[0].x, 102, 1e-4f);
  EXPECT_NEAR(vertices(s, "A")[0].y, 48, 1e-4f);
  // B is only in the default skin.
  EXPECT_GE(slot_pose(s, "B").attachment, 0);
  expect_points(vertices(s, "E"), {{3, 0}});
  EXPECT_EQ(s.set_skin("nope").message(), "no skin 'nope'");
}

TEST(BonePath, FindsTheChainAndNamesWhereItBreaks) {
  auto data = testing::read_fixture(kRig);
  ASSERT_TRUE(data);
  Skeleton s(data);
  auto r = s.find_bone_path("root/r");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, data->find_bone("r"));
  EXPECT_EQ(s.find_bone_path("root/x").message(), "bone path 'root/x': no bone 'x' under 'root'");
  EXPECT_EQ(s.find_bone_path("r").message(), "bone path 'r': no bone 'r' at the top");
  EXPECT_EQ(s.find_bone_path("root//r").message(), "bone path 'root//r': an empty name");
}

// One bone per curve; all keys from 0 to 1.
const char* const kCurves = R"({"bones": [
    {"name": "root"}, {"name": "lin", "parent": "root"}, {"name": "step", "parent": "root"},
    {"name": "bez38", "parent": "root"}, {"name": "bez37", "parent": "root"},
    {"name": "wrap", "parent": "root", "rotation": 10}, {"name": "late", "parent": "root", "rotation": 5},
    {"name": "move", "parent": "root", "x": 1}, {"name": "grow", "parent": "root", "scaleX": 0.5},
    {"name": "slant", "parent": "root", "shearY": 3}],
  "animations": {"curves": {"bones": {
    "lin": {"rotate": [{"angle": 0}, {"time": 1, "angle": 90}]},
    "step": {"rotate": [{"angle": 0, "curve": "stepped"}, {"time": 0.5, "angle": 90}, {"time": 1, "angle": 90}]},
    "bez38": {"rotate": [{"angle": 0, "curve": 0.5, "c2": 0, "c3": 0.5, "c4": 1}, {"time": 1, "angle": 100}]},
    "bez37": {"rotate": [{"angle": 0, "curve": [0.5, 0, 0.5, 1]}, {"time": 1, "angle": 100}]},
    "wrap": {"rotate": [{"angle": -38.86}, {"time": 1, "angle": -299.59}]},
    "late": {"rotate": [{"time": 0.5, "angle": 45}]},
    "move": {"translate": [{"x": 10, "y": 20}, {"time": 1, "x": 30, "y": 40}]},
    "grow": {"scale": [{"x": 2, "y": 3}, {"time": 1, "x": 4, "y": 3}]},
    "slant": {"shear": [{"y": 10}, {"time": 1, "y": 20}]}}}}})";

struct CurveCase {
  const char* name;
  float time;
  const char* bone;
  float LocalTransform::*field;
  float value;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

const CurveCase kCurveCases[] = {
    {"Linear", 0.25f, "lin", &LocalTransform::rotation, 22.5f},
    {"SteppedHolds", 0.49f, "step", &LocalTransform::rotation, 0},
    {"SteppedReachesTheNextKey", 0.5f, "step", &LocalTransform::rotation, 90},
    // The cubic of curve_test.cpp: 0.296875 of the time gives 0.15625 of the change.
    {"Bezier38Form", 0.296875f, "bez38", &LocalTransform::rotation, 15.625f},
    {"Bezier37Form", 0.296875f, "bez37", &LocalTransform::rotation, 15.625f},
    // From −38.86° to −299.59° is a turn of +99.27°, not −260.73°: halfway, 10 + 10.775.
    {"RotationTakesTheShortWay", 0.5f, "wrap", &LocalTransform::rotation, 20.775f},
    {"SetupStandsBeforeTheFirstKey", 0.25f, "late", &LocalTransform::rotation, 5},
    {"LastKeyHoldsAfter", 0.75f, "late", &LocalTransform::rotation, 50},
    {"TranslateAddsToSetupX", 0.5f, "move", &LocalTransform::x, 21},
    {"TranslateAddsToSetupY", 0.5f, "move", &LocalTransform::y, 30},
    {"ScaleMultipliesSetupX", 0.5f, "grow", &LocalTransform::scale_x, 1.5f},
    {"ScaleMultipliesSetupY", 0.5f, "grow", &LocalTransform::scale_y, 3},
    {"ShearAddsToSetup", 0.5f, "slant", &LocalTransform::shear_y, 18},
    {"LoopingWrapsTime", 1.25f, "lin", &LocalTransform::rotation, 22.5f},
};

class CurveTimelineTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTimelineTest, LocalValue) {
  const CurveCase& c = GetParam();
  auto s = posed(kCurves, "curves", c.time);
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->local_pose()[s->data().find_bone(c.bone)].*c.field, c.value, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Timelines, CurveTimelineTest, ::testing::ValuesIn(kCurveCases),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

TEST(Playback, WithoutLoopTheEndHolds) {
  auto data = testing::read_fixture(kCurves);
  ASSERT_TRUE(data);
  Skeleton s(data);
  ASSERT_TRUE(s.set_animation("curves", false).ok());
  s.set_time(0.5f);
  s.advance(0.75f);
  s.update();
  EXPECT_NEAR(s.local_pose()[data->find_bone("lin")].rotation, 90, 1e-4f);
  EXPECT_EQ(s.set_animation("nope").message(), "no animation 'nope'");
}

TEST(Playback, PositionMovesEveryBone) {
  auto data = testing::read_fixture(kRig);
  ASSERT_TRUE(data);
  Skeleton s(data);
  s.set_position(-10, 7);
  s.update();
  expect_points(vertices(s, "A"), {{95, 52}, {85, 52}, {85, 72}, {95, 72}});
}

TEST(Playback, UpdateAllocatesNothing) {
  auto data = testing::read_fixture(kRig);
  ASSERT_TRUE(data);
  Skeleton s(data);
  for (const char* animation : {"colors", "order", "bend", "linked", "unlinked"}) {
    ASSERT_TRUE(s.set_animation(animation).ok());
    const long before = g_allocations.load();
    for (int frame = 0; frame < 40; ++frame) {
      s.advance(1.0f / 30);
      s.update();
    }
    EXPECT_EQ(g_allocations.load(), before) << animation;
  }
}

}  // namespace
}  // namespace orvanta::skeleton
