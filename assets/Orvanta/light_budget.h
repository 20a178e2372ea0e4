// The light-budget view: a receiver's pixels drawn, in place of their lit colours, in a colour
// that says how many lights the receiver effect evaluates at each of them, so that a scene's
// author sees where lights are spent on pixels they do not light and where a receiver's slots ran
// out. The effect draws it itself (its macros LIGHT_BUDGET_VIEW and LIGHT_BUDGET_OVER_LIMIT, which
// the lighting system sets on every receiver's materials while LightingSystem::budget_view() is
// on); this file holds the same rules for the legend and for reading a drawn view back.
//
// The rules:
//   - count: the lights whose light function a pixel's shading goes through, past the cheap
//     reject tests: a point light within its outer radius whose shadow bit does not hide it, a
//     light of another kind within its reach bound (the tests the 3.00 form sorts the slots by;
//     the 1.00 form counts by the same ones). At most 20. With the lighting switched off, 0.
//   - colour: budget_color(count): 0 near black, then deep blue (1), blue (2), teal (4), green
//     (7), yellow (11), orange (20), in even steps between these, so that the few counts most
//     pixels have lie far apart; alpha stays the receiver's own, so a label's glyphs keep their
//     shapes.
//   - over the limit: a receiver whose LightChooser left out lights that reach it because its
//     slots were full (20 lights, 16 custom polygons, 8 in the 1.00 form: the verdicts
//     OverLightLimit and OverCustomPolygonLimit) is striped: its pixels on the stripes
//     (on_budget_stripe: (x + y + 4) mod 16 < 8 in world units) are pure red, a colour the ramp
//     never takes; between the stripes each pixel shows its count. The limit is the receiver's:
//     a receiver drawn in pieces (material_pieces.h) is striped in every piece, while each piece
//     counts the lights it holds and evaluates.
// What it does not do: draw anything (the effect does) or decide what a receiver holds.
// Pure: no GL.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace orvanta::lighting {

// The highest count the view shows: a receiver's light slots.
inline constexpr int kBudgetMaxCount = 20;

// The colour of `count` evaluated lights, rgb 0 to 1, as the effect computes it (counts past
// kBudgetMaxCount as that).
glm::vec3 budget_color(int count);

// The stripes' colour on a receiver over its limit.
inline glm::vec3 budget_over_limit_color() { return {1.0f, 0.0f, 0.0f}; }

// Whether world position `p` lies on a stripe of a receiver over its limit.
bool on_budget_stripe(glm::vec2 p);

// What a pixel of the view says: the count whose colour lies nearest (the largest channel
// difference, in 0 to 1), or the stripes' red.
struct BudgetReading {
  int count = 0;
  bool over_limit = false;  // the stripes' red lies nearest
  float distance = 0;
};
BudgetReading read_budget_color(glm::vec3 rgb);

}  // namespace orvanta::lighting
