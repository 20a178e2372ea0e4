// Inverse kinematics through the player: one- and two-bone constraints, with mix, bend direction,
// softness, compress, stretch and an animated mix, against angles and points worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/skeleton/skeleton_test_support.h"

namespace orvanta::skeleton {
namespace {

using testing::posed;

// atan(3/4): a 3-4-5 triangle's smaller angle.
constexpr float kAngle345 = 36.869898f;

// A leg of two bones of length 5 (thigh at the origin, shin at its tip) reaching for "goal".
std::string leg(float goal_x, float goal_y, const std::string& ik_fields, const std::string& animations = "{}") {
  return R"({"skeleton": {"spine": "3.8.99"}, "bones": [
    {"name": "root"},
    {"name": "thigh", "parent": "root", "length": 5},
    {"name": "shin", "parent": "thigh", "length": 5, "x": 5},
    {"name": "goal", "parent": "root", "x": )" + std::to_string(goal_x) + R"(, "y": )" + std::to_string(goal_y) + R"(}],
    "ik": [{"name": "leg", "bones": ["thigh", "shin"], "target": "goal")" + ik_fields + R"(}],
    "animations": )" + animations + "}";
}

// One bone "arm" of length 10 under "base" (turned by `base_rotation`), aiming at "goal".
std::string arm(float goal_x, float goal_y, float base_rotation, const std::string& ik_fields) {
  return R"({"bones": [
    {"name": "root"},
    {"name": "base", "parent": "root", "rotation": )" + std::to_string(base_rotation) + R"(},
    {"name": "arm", "parent": "base", "length": 10},
    {"name": "goal", "parent": "root", "x": )" + std::to_string(goal_x) + R"(, "y": )" + std::to_string(goal_y) + R"(}],
    "ik": [{"name": "aim", "bones": ["arm"], "target": "goal")" + ik_fields + "}]}";
}

// The tip of a bone: its world point at (length, 0).
glm::vec2 tip(const Skeleton& s, int bone, float length) {
  const BoneWorld& w = s.bones()[bone];
  return {w.a * length + w.world_x, w.c * length + w.world_y};
}

struct TwoBoneCase {
  const char* name;
  float goal_x, goal_y;
  const char* fields;
  float thigh_rotation, shin_rotation, thigh_scale_x;
  glm::vec2 tip;  // the shin's tip in skeleton space
};

void PrintTo(const TwoBoneCase& c, std::ostream* os) { *os << c.name; }

const TwoBoneCase kTwoBone[] = {
    // d = 8 with l1 = l2 = 5: the knee at (4, -3), bending the shin by twice the 3-4-5 angle.
    {"ReachesThroughTheTriangle", 8, 0, "", -kAngle345, 2 * kAngle345, 1, {8, 0}},
    {"BendsTheOtherWay", 8, 0, R"(, "bendPositive": false)", kAngle345, -2 * kAngle345, 1, {8, 0}},
    // Target turned by 90°: the same triangle turned with it.
    {"FollowsTheTargetRound", 0, 8, "", 90 - kAngle345, 2 * kAngle345, 1, {0, 8}},
    {"HalfMixHalvesEachRotation", 8, 0, R"(, "mix": 0.5)", -kAngle345 / 2, kAngle345, 1, {NAN, NAN}},
    // Out of reach: straight at the target.
    {"StraightensPastReach", 20, 0, "", 0, 0, 1, {10, 0}},
    // Softness 2 at distance 9: the tip gets 8 + 2·(1 − e^(−1/2)) = 8.786939 out.
    {"SoftnessEasesTheLastUnits", 9, 0, R"(, "softness": 2)", NAN, NAN, 1, {8.786939f, 0}},
    // Stretch: the thigh's x scale grows by 15 / 10 and the straight chain reaches the target.
    {"StretchReachesFarTargets", 15, 0, R"(, "stretch": true)", 0, 0, 1.5f, {15, 0}},
    {"StretchLeavesNearTargetsAlone", 8, 0, R"(, "stretch": true)", -kAngle345, 2 * kAngle345, 1, {8, 0}},
    // Softness and stretch together: scaled by 9 / 8.786939, a chain that bends slightly.
    {"StretchWithSoftnessScalesByTheEasedShortfall", 9, 0, R"(, "softness": 2, "stretch": true)", NAN, NAN,
     9.0f / 8.786939f, {NAN, NAN}},
};

class TwoBoneIkTest : public ::testing::TestWithParam<TwoBoneCase> {};

TEST_P(TwoBoneIkTest, Pose) {
  const TwoBoneCase& c = GetParam();
  auto s = posed(leg(c.goal_x, c.goal_y, c.fields));
  ASSERT_TRUE(s);
  const int thigh = s->data().find_bone("thigh"), shin = s->data().find_bone("shin");
  if (!std::isnan(c.thigh_rotation)) {
    EXPECT_NEAR(s->local_pose()[thigh].rotation, c.thigh_rotation, 1e-3f);
  }
  if (!std::isnan(c.shin_rotation)) {
    EXPECT_NEAR(s->local_pose()[shin].rotation, c.shin_rotation, 1e-3f);
  }
  EXPECT_NEAR(s->local_pose()[thigh].scale_x, c.thigh_scale_x, 1e-4f);
  if (!std::isnan(c.tip.x)) {
    const glm::vec2 p = tip(*s, shin, 5);
    EXPECT_NEAR(p.x, c.tip.x, 1e-3f);
    EXPECT_NEAR(p.y, c.tip.y, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Ik, TwoBoneIkTest, ::testing::ValuesIn(kTwoBone),
                         [](const ::testing::TestParamInfo<TwoBoneCase>& info) { return info.param.name; });

TEST(TwoBoneIk, AnimatedMixEasesBetweenForwardAndInverse) {
  const std::string animations = R"({"reach": {"ik": {"leg": [{"mix": 0}, {"time": 1, "mix": 1}]}}})";
  auto start = posed(leg(8, 0, "", animations), "reach", 0.0f);
  auto half = posed(leg(8, 0, "", animations), "reach", 0.5f);
  ASSERT_TRUE(start && half);
  const int thigh = start->data().find_bone("thigh");
  EXPECT_NEAR(start->local_pose()[thigh].rotation, 0, 1e-4f);
  EXPECT_NEAR(half->local_pose()[thigh].rotation, -kAngle345 / 2, 1e-3f);
}

TEST(TwoBoneIk, AnimatedBendDirectionHoldsFromItsKey) {
  const std::string animations =
      R"({"flip": {"ik": {"leg": [{"bendPositive": true}, {"time": 0.5, "bendPositive": false}, {"time": 1}]}}})";
  auto before = posed(leg(8, 0, "", animations), "flip", 0.49f);
  auto after = posed(leg(8, 0, "", animations), "flip", 0.5f);
  ASSERT_TRUE(before && after);
  const int shin = before->data().find_bone("shin");
  EXPECT_NEAR(before->local_pose()[shin].rotation, 2 * kAngle345, 1e-3f);
  EXPECT_NEAR(after->local_pose()[shin].rotation, -2 * kAngle345, 1e-3f);
}

struct OneBoneCase {
  const char* name;
  float goal_x, goal_y, base_rotation;
  const char* fields;
  float rotation, scale_x, scale_y;
};

void PrintTo(const OneBoneCase& c, std::ostream* os) { *os << c.name; }

const OneBoneCase kOneBone[] = {
    {"AimsAtTheTarget", 0, 10, 0, "", 90, 1, 1},
    {"AimsInItsParentsFrame", 0, 10, 30, "", 60, 1, 1},
    {"HalfMix", 0, 10, 0, R"(, "mix": 0.5)", 45, 1, 1},
    {"CompressShrinksToANearTarget", 5, 0, 0, R"(, "compress": true)", 0, 0.5f, 1},
    {"NoCompressKeepsTheLength", 5, 0, 0, "", 0, 1, 1},
    {"StretchGrowsToAFarTarget", 20, 0, 0, R"(, "stretch": true)", 0, 2, 1},
    {"UniformStretchGrowsBothAxes", 20, 0, 0, R"(, "stretch": true, "uniform": true)", 0, 2, 2},
    {"StretchLeavesNearTargets", 5, 0, 0, R"(, "stretch": true)", 0, 1, 1},
    {"HalfMixStretchesHalfway", 20, 0, 0, R"(, "stretch": true, "mix": 0.5)", 0, 1.5f, 1},
};

class OneBoneIkTest : public ::testing::TestWithParam<OneBoneCase> {};

TEST_P(OneBoneIkTest, Pose) {
  const OneBoneCase& c = GetParam();
  auto s = posed(arm(c.goal_x, c.goal_y, c.base_rotation, c.fields));
  ASSERT_TRUE(s);
  const LocalTransform& local = s->local_pose()[s->data().find_bone("arm")];
  EXPECT_NEAR(local.rotation, c.rotation, 1e-3f);
  EXPECT_NEAR(local.scale_x, c.scale_x, 1e-4f);
  EXPECT_NEAR(local.scale_y, c.scale_y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Ik, OneBoneIkTest, ::testing::ValuesIn(kOneBone),
                         [](const ::testing::TestParamInfo<OneBoneCase>& info) { return info.param.name; });

// Whatever the bone inherits from a turned, unevenly scaled parent, its x axis ends up pointing at
// the target.
TEST(OneBoneIk, AimsInEveryInheritMode) {
  for (const char* mode : {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"}) {
    const std::string json = R"({"bones": [
      {"name": "root"}, {"name": "base", "parent": "root", "rotation": 30, "scaleX": 2, "scaleY": 0.5},
      {"name": "arm", "parent": "base", "length": 10, "rotation": -70, "transform": ")" + std::string(mode) + R"("},
      {"name": "goal", "parent": "root", "x": 3, "y": 7}],
      "ik": [{"name": "aim", "bones": ["arm"], "target": "goal"}]})";
    auto s = posed(json);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->bones()[s->data().find_bone("arm")].rotation(), std::atan2(7.0f, 3.0f) * 180 / 3.14159265f, 1e-3f)
        << mode;
  }
}

TEST(OneBoneIk, ChildrenFollowTheSolvedBone) {
  const std::string json = R"({"bones": [
    {"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
    {"name": "hand", "parent": "arm", "x": 10}, {"name": "goal", "parent": "root", "y": 10}],
    "ik": [{"name": "aim", "bones": ["arm"], "target": "goal"}]})";
  auto s = posed(json);
  ASSERT_TRUE(s);
  const BoneWorld& hand = s->bones()[s->data().find_bone("hand")];
  EXPECT_NEAR(hand.world_x, 0, 1e-4f);
  EXPECT_NEAR(hand.world_y, 10, 1e-4f);
}

TEST(Constraints, RunInTheirOrder) {
  // "second" (order 1) aims the arm up at "up"; "first" (order 0) aimed it right at "right"
  // before. Listed the other way round in the file.
  const std::string json = R"({"bones": [
    {"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
    {"name": "up", "parent": "root", "y": 10}, {"name": "right", "parent": "root", "x": 10}],
    "ik": [{"name": "second", "order": 1, "bones": ["arm"], "target": "up"},
           {"name": "first", "order": 0, "bones": ["arm"], "target": "right"}]})";
  auto s = posed(json);
  ASSERT_TRUE(s);
  EXPECT_NEAR(s->local_pose()[s->data().find_bone("arm")].rotation, 90, 1e-3f);
}

TEST(TransformConstraint, MovesTheBoneTowardsItsTarget) {
  // The target at (10, 20), turned 45°; the bone follows it fully in rotation and halfway in
  // position, offset 5 along the target's x axis.
  const std::string json = R"({"bones": [
    {"name": "root"}, {"name": "follower", "parent": "root"},
    {"name": "leader", "parent": "root", "x": 10, "y": 20, "rotation": 45}],
    "transform": [{"name": "follow", "bones": ["follower"], "target": "leader", "x": 5,
                   "translateMix": 0.5, "scaleMix": 0, "shearMix": 0}]})";
  auto s = posed(json);
  ASSERT_TRUE(s);
  const BoneWorld& w = s->bones()[s->data().find_bone("follower")];
  EXPECT_NEAR(w.rotation(), 45, 1e-3f);
  EXPECT_NEAR(w.world_x, (10 + 5 * std::sqrt(0.5f)) / 2, 1e-3f);
  EXPECT_NEAR(w.world_y, (20 + 5 * std::sqrt(0.5f)) / 2, 1e-3f);
  EXPECT_NEAR(w.scale_x(), 1, 1e-4f);
}

TEST(TransformConstraint, ScaleAndShearTakeTheTargets) {
  const std::string json = R"({"bones": [
    {"name": "root"}, {"name": "follower", "parent": "root"},
    {"name": "leader", "parent": "root", "scaleX": 2, "scaleY": 3, "shearY": 30}],
    "transform": [{"name": "follow", "bones": ["follower"], "target": "leader", "scaleY": 1,
                   "rotateMix": 0, "translateMix": 0}]})";
  auto s = posed(json);
  ASSERT_TRUE(s);
  const BoneWorld& w = s->bones()[s->data().find_bone("follower")];
  EXPECT_NEAR(w.scale_x(), 2, 1e-4f);
  EXPECT_NEAR(w.scale_y(), 4, 1e-4f);  // the target's 3 and the offset 1
  // The y axis at 90° + 30° from the x axis.
  EXPECT_NEAR(std::atan2(w.d, w.b) * 180 / 3.14159265f, 120, 1e-3f);
}

}  // namespace
}  // namespace orvanta::skeleton
