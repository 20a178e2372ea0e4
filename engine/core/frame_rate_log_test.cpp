// The frame-rate log's measurement: one report per second of the loop's clock, the rate over that
// second and the mean work of its frames, whatever the frames' spacing; and the line it is
// written as.
#include "engine/core/frame_rate_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/frame_rate_line.h"

namespace orvanta::engine {
namespace {

struct Frame {
  double start_ms, work_ms;
};

// The reports that the frames give, in order.
std::vector<FrameRateReport> reports_of(const std::vector<Frame>& frames) {
  FrameRateLog log;
  std::vector<FrameRateReport> out;
  for (const Frame& f : frames)
    if (auto r = log.add(f.start_ms, f.work_ms)) out.push_back(*r);
  return out;
}

std::vector<Frame> steady(double from_ms, double period_ms, int count, double work_ms) {
  std::vector<Frame> frames;
  for (int i = 0; i < count; ++i) frames.push_back({from_ms + i * period_ms, work_ms});
  return frames;
}

TEST(FrameRateLog, ASteadyLoopReportsOncePerSecond) {
  // 181 frames at 60 Hz span three seconds: the 61st, 121st and 181st frames close a window.
  const auto reports = reports_of(steady(5000, 1000.0 / 60, 181, 4.0));
  ASSERT_EQ(reports.size(), 3u);
  for (const FrameRateReport& r : reports) {
    EXPECT_NEAR(r.fps, 60.0, 1e-6);
    EXPECT_NEAR(r.frame_ms, 4.0, 1e-9);
  }
}

TEST(FrameRateLog, EachWindowCountsItsOwnFrames) {
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<FrameRateReport> expected;
  };
  const Case cases[] = {
      // Ten frames 100 ms apart, then the one that closes the window: it opens the next one, so
      // its work belongs there.
      {"uneven work",
       {{0, 1}, {100, 3}, {200, 1}, {300, 3}, {400, 1}, {500, 3}, {600, 1}, {700, 3}, {800, 1}, {900, 3}, {1000, 50}},
       {{10.0, 2.0}}},
      // A stall (a hidden page): the window stretches over it, and the rate shows it.
      {"a stall", {{0, 2}, {10, 2}, {4000, 2}}, {{0.5, 2.0}}},
      // Not a whole second yet: nothing to report.
      {"under a second", {{0, 2}, {500, 2}, {999.9, 2}}, {}},
      // A clock that goes back starts over: the first second after it is a whole window.
      {"a clock that goes back", {{400, 1}, {900, 1}, {100, 4}, {600, 4}, {1100, 9}}, {{2.0, 4.0}}},
      // Negative work (a clock read out of order) counts as none.
      {"negative work", {{0, -3}, {500, 3}, {1000, 0}}, {{2.0, 1.5}}},
  };
  for (const Case& c : cases) {
    const auto reports = reports_of(c.frames);
    ASSERT_EQ(reports.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      EXPECT_NEAR(reports[i].fps, c.expected[i].fps, 1e-9) << c.name;
      EXPECT_NEAR(reports[i].frame_ms, c.expected[i].frame_ms, 1e-9) << c.name;
    }
  }
}

TEST(FrameRateLine, OneDecimalForEachNumber) {
  EXPECT_EQ(frame_rate_line(59.84, 16.66), "fps 59.8 frame 16.7 ms");
  EXPECT_EQ(frame_rate_line(60, 0.04), "fps 60.0 frame 0.0 ms");
  EXPECT_EQ(frame_rate_line(0.5, 2000), "fps 0.5 frame 2000.0 ms");
  EXPECT_EQ(frame_rate_line(kMaxFrameRateValue, kMaxFrameRateValue), "fps 1000000.0 frame 1000000.0 ms");
}

}  // namespace
}  // namespace orvanta::engine
