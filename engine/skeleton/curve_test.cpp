// The easing of a key towards the next: worked out by hand from the cubic's definition.
#include <gtest/gtest.h>

#include "engine/skeleton/curve.h"

namespace orvanta::skeleton {
namespace {

struct EaseCase {
  const char* name;
  Curve curve;
  float p, eased;
};

void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }

const EaseCase kCases[] = {
    {"LinearIsTheFraction", {CurveKind::Linear}, 0.3f, 0.3f},
    {"SteppedHoldsUntilTheNextKey", {CurveKind::Stepped}, 0.999f, 0.0f},
    {"SteppedAtTheNextKey", {CurveKind::Stepped}, 1.0f, 1.0f},
    // cx = (0.5, 0.5), cy = (0, 1): at s = 1/4, x = 3·(9/16)·(1/4)·0.5 + 3·(3/4)·(1/16)·0.5 + 1/64
    // = 0.296875 and y = 3·(3/4)·(1/16) + 1/64 = 0.15625.
    {"BezierSolvedForTime", {CurveKind::Bezier, 0.5f, 0.0f, 0.5f, 1.0f}, 0.296875f, 0.15625f},
    {"BezierSymmetricMidpoint", {CurveKind::Bezier, 0.5f, 0.0f, 0.5f, 1.0f}, 0.5f, 0.5f},
    // cx = (1/3, 2/3) makes x(s) = s; cy = (0, 0) leaves y(s) = s³.
    {"BezierWithLinearTimeIsItsValueCurve", {CurveKind::Bezier, 1.0f / 3, 0.0f, 2.0f / 3, 0.0f}, 0.5f, 0.125f},
    // cx = (1, 0): x(s) has slope 0 at s = 1/2, where a Newton step alone stalls; x = y = 1/2 there.
    {"BezierTimeFlatInTheMiddle", {CurveKind::Bezier, 1.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0.5f},
    {"FractionsBelowZeroClamp", {CurveKind::Bezier, 0.5f, 0.0f, 0.5f, 1.0f}, -0.5f, 0.0f},
    {"FractionsAboveOneClamp", {CurveKind::Linear}, 1.5f, 1.0f},
};

class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, Eases) { EXPECT_NEAR(GetParam().curve.ease(GetParam().p), GetParam().eased, 1e-5f); }

INSTANTIATE_TEST_SUITE_P(Curves, EaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return info.param.name; });

TEST(Curve, BezierNeverFallsBackInValueWhereTimeRises) {
  const Curve curve{CurveKind::Bezier, 0.9f, 0.1f, 0.1f, 0.9f};
  float previous = 0.0f;
  for (int i = 0; i <= 1000; ++i) {
    const float eased = curve.ease(static_cast<float>(i) / 1000.0f);
    EXPECT_GE(eased, previous - 1e-6f) << "at " << i;
    previous = eased;
  }
  EXPECT_NEAR(previous, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace orvanta::skeleton
