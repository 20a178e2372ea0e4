/*
 * Checks a rendered picture against a stored PNG and leaves images on disk when they disagree. A
 * golden that cannot be loaded or has another size ends the check early, with only the actual
 * picture written. Otherwise a single pass over the pixels gathers the statistics and the
 * difference image together.
 */
#include "engine/renderers/test_support/golden_image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orvanta::engine::testing {

GoldenComparison compare_with_golden(const platform::Image& actual, const std::string& golden_path,
                                     const std::string& out_dir, const std::string& name, int tolerance) {
  GoldenComparison result;
  // Throws if the folder cannot be made; one that already exists is fine.
  std::filesystem::create_directories(out_dir);
  const std::string actual_path = out_dir + "/" + name + ".actual.png";
  const std::string diff_path = out_dir + "/" + name + ".diff.png";
  auto write_actual = [&] { (void)platform::write_png(actual_path, actual.width, actual.height, actual.rgba); };

  auto golden = platform::load_image(golden_path);
  if (!golden) {
    write_actual();
    result.message = "no golden image (" + golden.message() + "); the picture is in " + actual_path;
    return result;
  }
  // The loop below uses one index for both buffers, so the sizes must agree first.
  if (golden->width != actual.width || golden->height != actual.height) {
    write_actual();
    result.message = "the golden is " + std::to_string(golden->width) + "x" + std::to_string(golden->height) +
                     ", the picture " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                     "; the picture is in " + actual_path;
    return result;
  }
  std::vector<std::uint8_t> diff(actual.rgba.size());
  for (size_t p = 0; p < actual.rgba.size(); p += 4) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) {
      const int d = std::abs(int(actual.rgba[p + c]) - int(golden->rgba[p + c]));
      worst = std::max(worst, d);
      // A difference of 5 shows as 40, and 32 or more saturates at 255. Alpha counts towards worst
      // but has no colour here.
      if (c < 3) diff[p + c] = static_cast<std::uint8_t>(std::min(255, d * 8));
    }
    diff[p + 3] = 255;
    result.max_difference = std::max(result.max_difference, worst);
    // The limit is inclusive: with a tolerance of 2, a difference of 2 passes and 3 counts.
    if (worst > tolerance) {
      ++result.mismatched_pixels;
      // Only red is forced; green and blue keep their scaled differences.
      diff[p] = 255;
    }
  }
  result.matches = result.mismatched_pixels == 0;
  if (!result.matches) {
    write_actual();
    (void)platform::write_png(diff_path, actual.width, actual.height, diff);
    result.message = std::to_string(result.mismatched_pixels) + " pixels differ by more than " +
                     std::to_string(tolerance) + " (at most " + std::to_string(result.max_difference) +
                     "); see " + actual_path + " and " + diff_path;
  }
  return result;
}

}  // namespace orvanta::engine::testing
