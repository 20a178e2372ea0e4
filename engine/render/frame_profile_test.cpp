// The frame breakdown's arithmetic: exclusive time of nested scopes, nothing charged while no
// profile is active, and the pass-off differencing of paired frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/frame_breakdown.h"
#include "engine/render/frame_profile.h"

namespace orvanta::render {
namespace {

// A clock that moves only when told, so that every charge is exact.
struct ManualClock {
  double now = 0;
  FrameProfile::Clock fn() {
    return [this] { return now; };
  }
};

TEST(FrameProfile, NestedScopesChargeExclusiveTimeAndOnlyWhileActive) {
  ManualClock clock;
  FrameProfile profile(clock.fn());
  {
    FrameProfile::Scope unmeasured(CpuPart::Batching);  // no profile active: charges nothing
    clock.now += 5;
  }
  FrameProfile::activate(&profile);
  profile.begin_frame();
  {
    FrameProfile::Scope lighting(CpuPart::LightingUpdate);
    clock.now += 1;
    {
      FrameProfile::Scope meshes(CpuPart::ShadowMeshes);
      clock.now += 2;
      {
        FrameProfile::Scope upload(CpuPart::Uploads);
        clock.now += 4;
      }
      clock.now += 8;
    }
    clock.now += 16;
  }
  clock.now += 32;  // outside every scope
  {
    FrameProfile::Scope upload(CpuPart::Uploads);
    clock.now += 64;
  }
  FrameProfile::activate(nullptr);
  EXPECT_EQ(profile.ms(CpuPart::LightingUpdate), 17);
  EXPECT_EQ(profile.ms(CpuPart::ShadowMeshes), 10);
  EXPECT_EQ(profile.ms(CpuPart::Uploads), 68);
  EXPECT_EQ(profile.ms(CpuPart::Batching), 0);
  profile.begin_frame();
  EXPECT_EQ(profile.ms(CpuPart::Uploads), 0);
}

TEST(FrameBreakdown, PassOffCostIsTheMedianOfPairedDifferencesAtLeastZero) {
  struct Case {
    const char* what;
    std::vector<double> with, without;
    double cost;
  };
  const Case cases[] = {
      {"odd count", {10, 12, 11}, {7, 9, 10}, 3},
      {"even count: mean of the middle two", {10, 10, 10, 10}, {9, 8, 6, 5}, 3},
      // The machine slows down during the second pair: the difference of the two medians
      // (30 − 9) would show the slowdown as the pass's cost, the paired median does not.
      {"a slowdown spoils only its own pair", {10, 30, 30}, {9, 9, 29}, 1},
      {"a free pass reads as 0, not below", {5, 5, 5}, {6, 5.5, 7}, 0},
      {"pairs beyond the shorter side ignored", {10, 10, 100}, {8, 8}, 2},
      {"no pairs", {}, {}, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pass_off_cost(c.with, c.without), c.cost) << c.what;
}

TEST(FrameBreakdown, JsonRowsAndErrorAreWholeAndEscaped) {
  const BreakdownRow rows[] = {{"CPU", "batching", 0.25, "timed"}, {"GPU", "receivers' \"draws\"", 1.5, "off"}};
  EXPECT_EQ(breakdown_json(rows),
            "[{\"side\":\"CPU\",\"component\":\"batching\",\"ms\":0.2500,\"method\":\"timed\"},"
            "{\"side\":\"GPU\",\"component\":\"receivers' \\\"draws\\\"\",\"ms\":1.5000,\"method\":\"off\"}]");
  EXPECT_EQ(breakdown_error_json("engine: benchmarks need the running scene"),
            "{\"error\":\"engine: benchmarks need the running scene\"}");
}

}  // namespace
}  // namespace orvanta::render
