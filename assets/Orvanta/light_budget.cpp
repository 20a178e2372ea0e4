/*
 * Maps a light count to a ramp colour and reads a colour back by searching that same ramp. Changed
 * stops therefore carry over to the reading, but the effect's ramp must be changed with them.
 */
#include "assets/Orvanta/light_budget.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "assets/Orvanta/light_packing.h"

namespace orvanta::lighting {

static_assert(kBudgetMaxCount == kMaxLights, "the view counts up to a receiver's light slots");

namespace {

float largest_difference(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = glm::abs(a - b);
  return std::max({d.r, d.g, d.b});
}

}  // namespace

glm::vec3 budget_color(int count) {
  // The stops of the effect's lightBudgetRamp, worked out in the same order of operations.
  const float n = static_cast<float>(std::min(count, kBudgetMaxCount));
  const glm::vec3 deep_blue(0.1f, 0.1f, 0.6f), blue(0.0f, 0.45f, 1.0f), teal(0.0f, 0.85f, 0.75f),
      green(0.35f, 0.85f, 0.15f), yellow(1.0f, 0.9f, 0.1f), orange(1.0f, 0.5f, 0.0f);
  if (n < 0.5f) return {0.06f, 0.06f, 0.08f};
  // Only a count of 1 gets here, giving plain deep blue; blue itself starts at 2.
  if (n < 2.0f) return glm::mix(deep_blue, blue, n - 1.0f);
  if (n < 4.0f) return glm::mix(blue, teal, (n - 2.0f) / 2.0f);
  if (n < 7.0f) return glm::mix(teal, green, (n - 4.0f) / 3.0f);
  if (n < 11.0f) return glm::mix(green, yellow, (n - 7.0f) / 4.0f);
  return glm::mix(yellow, orange, (n - 11.0f) / 9.0f);
}

// Diagonal bands 8 wide, repeating every 16 along x + y: sums from -4 up to 4 are on, 4 up to 12
// off. Using floor keeps the pattern unbroken below zero.
bool on_budget_stripe(glm::vec2 p) {
  const float t = (p.x + p.y + 4.0f) / 16.0f;
  return t - std::floor(t) < 0.5f;
}

// Starts from the over-limit colour; the strict comparison leaves ties with it, then with the
// lower count.
BudgetReading read_budget_color(glm::vec3 rgb) {
  BudgetReading best{0, true, largest_difference(rgb, budget_over_limit_color())};
  for (int count = 0; count <= kBudgetMaxCount; ++count)
    if (const float d = largest_difference(rgb, budget_color(count)); d < best.distance) best = {count, false, d};
  return best;
}

}  // namespace orvanta::lighting
