// Golden images for the renderers' GPU tests: comparing a rendered picture with a committed PNG
// under a small per-channel tolerance, and writing the picture and a difference image next to the
// build when they differ. Test support, native only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/native/image_io.h"
#include "common/result.h"

namespace orvanta::engine::testing {

struct GoldenComparison {
  bool matches = false;
  int mismatched_pixels = 0;  // pixels with a channel off by more than the tolerance
  int max_difference = 0;     // the largest channel difference anywhere
  std::string message;        // why it failed, with the paths of the written images
};

// Compares `actual` (top row first) with the PNG at `golden_path`. On a mismatch writes
// "<out_dir>/<name>.actual.png" and "<name>.diff.png" (the differences ×8 in colour, red where
// over the tolerance) and says so in the message. A missing golden counts as a mismatch.
GoldenComparison compare_with_golden(const platform::Image& actual, const std::string& golden_path,
                                     const std::string& out_dir, const std::string& name, int tolerance);

}  // namespace orvanta::engine::testing
