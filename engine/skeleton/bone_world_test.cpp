// World transforms per inherit mode, against matrices worked out by hand from the formulas in
// bone_world.h, and the way back from world to local.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/bone_world.h"

namespace orvanta::skeleton {
namespace {

constexpr float kCos30 = 0.8660254f;

struct InheritCase {
  const char* name;
  BoneWorld parent;
  LocalTransform local;
  Inherit inherit;
  BoneWorld world;
};

void PrintTo(const InheritCase& c, std::ostream* os) { *os << c.name; }

// A parent turned 90° with x scale 2: P = [0 -1; 2 0]. A child at (10, 0) under it sits at (0, 20).
constexpr BoneWorld kTurnedStretched{0, -1, 2, 0, 0, 0};
// A parent mirrored in x: P = [-1 0; 0 1], at (5, 5).
constexpr BoneWorld kMirrored{-1, 0, 0, 1, 5, 5};

const InheritCase kCases[] = {
    {"NormalTakesAll", kTurnedStretched, {10, 0, 0}, Inherit::Normal, {0, -1, 2, 0, 0, 20}},
    {"OnlyTranslationKeepsItsOwnAxes", kTurnedStretched, {10, 0, 0}, Inherit::OnlyTranslation, {1, 0, 0, 1, 0, 20}},
    // q = 4, s = |det| / q = 1/2, pr = 90°: P' = [0 -1; 2 0], L(-90°) = [0 1; -1 0], P'·L = [1 0; 0 2].
    {"NoRotationOrReflectionDropsTheTurn", kTurnedStretched, {10, 0, 0}, Inherit::NoRotationOrReflection,
     {1, 0, 0, 2, 0, 20}},
    // z = normalize(P·(1, 0)) = (0, 1): a pure turn by 90°.
    {"NoScaleTurnsOnly", kTurnedStretched, {10, 0, 0}, Inherit::NoScale, {0, -1, 1, 0, 0, 20}},
    {"NoScaleOrReflectionTurnsOnly", kTurnedStretched, {10, 0, 0}, Inherit::NoScaleOrReflection, {0, -1, 1, 0, 0, 20}},
    // A child turned 30° under the mirror.
    {"NormalMirrors", kMirrored, {1, 2, 30}, Inherit::Normal, {-kCos30, 0.5f, 0.5f, kCos30, 4, 7}},
    {"NoScaleKeepsTheMirror", kMirrored, {1, 2, 30}, Inherit::NoScale, {-kCos30, 0.5f, 0.5f, kCos30, 4, 7}},
    // z = (-cos 30°, sin 30°) at 150°, y axis at 240°.
    {"NoScaleOrReflectionTurnsOutOfTheMirror", kMirrored, {1, 2, 30}, Inherit::NoScaleOrReflection,
     {-kCos30, -0.5f, 0.5f, -kCos30, 4, 7}},
    // pr = 180°, P' = [-1 0; 0 -1], L(30° - 180°) turns back to 30°.
    {"NoRotationOrReflectionIgnoresTheMirror", kMirrored, {1, 2, 30}, Inherit::NoRotationOrReflection,
     {kCos30, -0.5f, 0.5f, kCos30, 4, 7}},
    // Shear turns each axis by itself: x at 10°, y at 90° + 20°, scaled 2 and 3.
    {"ShearAndScaleUnderIdentity", {1, 0, 0, 1, 0, 0}, {0, 0, 0, 2, 3, 10, 20}, Inherit::Normal,
     {2 * 0.98480775f, 3 * -0.34202014f, 2 * 0.17364818f, 3 * 0.93969262f, 0, 0}},
};

class InheritTest : public ::testing::TestWithParam<InheritCase> {};

TEST_P(InheritTest, WorldTransform) {
  const InheritCase& c = GetParam();
  const BoneWorld w = compute_world(c.local, c.inherit, &c.parent, 0, 0);
  EXPECT_NEAR(w.a, c.world.a, 1e-5f);
  EXPECT_NEAR(w.b, c.world.b, 1e-5f);
  EXPECT_NEAR(w.c, c.world.c, 1e-5f);
  EXPECT_NEAR(w.d, c.world.d, 1e-5f);
  EXPECT_NEAR(w.world_x, c.world.world_x, 1e-4f);
  EXPECT_NEAR(w.world_y, c.world.world_y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, InheritTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InheritCase>& info) { return info.param.name; });

// world_to_local must give back a local transform that rebuilds the same world transform: the
// transform constraint leaves its result that way for the steps after it. (noScale bones are
// approximated, so only the exact modes are held to it.)
TEST(BoneWorld, WorldToLocalRebuildsTheSameWorld) {
  for (const InheritCase& c : kCases) {
    if (c.inherit == Inherit::NoScale || c.inherit == Inherit::NoScaleOrReflection) continue;
    SCOPED_TRACE(c.name);
    const BoneWorld w = compute_world(c.local, c.inherit, &c.parent, 0, 0);
    LocalTransform back{};
    back.shear_x = c.local.shear_x;
    world_to_local(w, c.inherit, &c.parent, 0, 0, back);
    const BoneWorld again = compute_world(back, c.inherit, &c.parent, 0, 0);
    EXPECT_NEAR(again.a, w.a, 1e-5f);
    EXPECT_NEAR(again.b, w.b, 1e-5f);
    EXPECT_NEAR(again.c, w.c, 1e-5f);
    EXPECT_NEAR(again.d, w.d, 1e-5f);
    EXPECT_NEAR(again.world_x, w.world_x, 1e-4f);
    EXPECT_NEAR(again.world_y, w.world_y, 1e-4f);
  }
}


TEST(BoneWorld, RootSitsAtTheSkeletonPosition) {
  const BoneWorld w = compute_world({3, 4, 90}, Inherit::Normal, nullptr, 100, 200);
  EXPECT_FLOAT_EQ(w.world_x, 103);
  EXPECT_FLOAT_EQ(w.world_y, 204);
  EXPECT_NEAR(w.rotation(), 90, 1e-4f);
}

TEST(BoneWorld, SocketValuesOfAMirroredScaledBone) {
  const BoneWorld w{0, 3, 2, 0, 0, 0};  // x axis (0, 2), y axis (3, 0): mirrored
  EXPECT_NEAR(w.rotation(), 90, 1e-4f);
  EXPECT_FLOAT_EQ(w.scale_x(), 2);
  EXPECT_FLOAT_EQ(w.scale_y(), -3);
}

TEST(BoneWorld, WrapDegrees) {
  EXPECT_NEAR(wrap_degrees(-260.73f), 99.27f, 1e-4f);
  EXPECT_FLOAT_EQ(wrap_degrees(180), -180);
  EXPECT_FLOAT_EQ(wrap_degrees(-180), -180);
  EXPECT_FLOAT_EQ(wrap_degrees(725), 5);
}

}  // namespace
}  // namespace orvanta::skeleton
