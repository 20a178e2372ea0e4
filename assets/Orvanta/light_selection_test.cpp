/*
 * Checks the layer rule, the reach and strength formulas, and the choice made when lights exceed
 * the limits. Most cases build lights with point_at, place them around kReceiver and compare the
 * chosen indices with those the distances predict. Tests that run several frames keep one chooser,
 * since its memory of kept keys and its one-time report are what they examine; the table-driven
 * cases create a new chooser each time so that no bonus carries over.
 */
#include "assets/Orvanta/light_selection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta::lighting {
namespace {

// The key serves for tie-breaking and for recognising the light in the next frame. Intensity and
// colour keep their defaults, so at equal reach the strength depends on distance alone.
LightInput point_at(std::uint64_t key, glm::vec2 position, float outer = 300, std::uint32_t layers = 1) {
  LightInput l;
  l.key = key;
  l.kind_code = 0;
  l.position = position;
  l.outer_radius = outer;
  l.layers = layers;
  return l;
}

// A 100 × 100 square about the origin. A light at {0, 0} has distance 0 and full strength, and one
// on the x axis beyond the square is x - 50 away.
const ReceiverView kReceiver{1, {{-50, -50}, {50, 50}}};

TEST(LayerRule, ALightReachesAReceiverOnlyThroughASharedBit) {
  // 3 holds bits 0 and 1, 5 holds bits 0 and 2. 2147483647 holds bits 0 to 30, so it matches
  // 0x40000000 but not 0x80000000.
  struct Case {
    std::uint32_t light, receiver;
    bool lit;
  } cases[] = {
      {3, 2, true},           {3, 4, false},          {3, 1, true},  // left light of the mask area
      {5, 2, false},          {5, 4, true},           {5, 1, true},  // right light
      {2147483647, 4, true},  {2147483647, 0x40000000, true}, {2147483647, 0x80000000, false},
      {1, 1, true},           {0, 1, false},          {1, 0, false}, {0xffffffff, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layers_match(c.light, c.receiver), c.lit) << c.light << " & " << c.receiver;
    LightChooser chooser;
    std::vector<std::uint32_t> chosen;
    // The light sits inside the bounds, so reach cannot reject it and the layer masks alone decide
    // the result.
    const std::vector<LightInput> lights = {point_at(1, {0, 0}, 300, c.light)};
    chooser.choose(lights, {c.receiver, kReceiver.bounds}, {}, chosen);
    EXPECT_EQ(chosen.size(), c.lit ? 1u : 0u) << c.light << " & " << c.receiver;
  }
}

TEST(Selection, WithinCapacityKeepsEveryPassingLightInGatheringOrder) {
  std::vector<LightInput> lights;
  // Indices 3 and 14 get mask 2 and fail the layer rule. Keys fall while indices rise, so a result
  // ordered by key would fail the sorted check. The farthest light is 160 px from the bounds, well
  // within its reach of 300.
  for (int i = 0; i < 22; ++i) lights.push_back(point_at(100 - i, {10.0f * i, 0}, 300, i % 11 == 3 ? 2 : 1));
  LightChooser chooser([](const DropReport&) { ADD_FAILURE() << "nothing is dropped"; });
  std::vector<std::uint32_t> chosen;
  chooser.choose(lights, kReceiver, {}, chosen);  // 20 pass (two have mask 2)
  ASSERT_EQ(chosen.size(), 20u);
  EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 3u), 0);
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 14u), 0);
}

// A light whose reach ends before the receiver's bounds adds nothing there and takes no slot;
// one whose reach just crosses them does. Bounds are (−50, −50) to (50, 50).
TEST(Selection, LightsThatCannotReachTheReceiverTakeNoSlot) {
  struct Case {
    const char* what;
    LightInput light;
    bool kept;
  };
  LightInput rect;
  rect.kind_code = 3;
  rect.rect_width = 200, rect.rect_height = 10, rect.falloff_range = 20;  // reach: half the diagonal of 240 × 50
  // The reach is about 122.6, so the two copies, 123 and 122 px from the right edge, fall on
  // either side of it.
  LightInput beyond = rect, within = rect;
  beyond.position = {50 + 123, 0};
  within.position = {50 + 122, 0};
  // At the corner, 213 px on both axes is about 301 px away and 211 px is about 298. Either offset
  // alone is below 300, so a check made per axis would accept both.
  const Case cases[] = {
      {"point light 1 px short", point_at(1, {351, 0}, 300), false},
      {"point light 1 px into the bounds", point_at(1, {349, 0}, 300), true},
      {"point light over the corner, diagonally out of reach", point_at(1, {50 + 213, 50 + 213}, 300), false},
      {"point light over the corner, diagonally in reach", point_at(1, {50 + 211, 50 + 211}, 300), true},
      {"rectangle light beyond its half diagonal", beyond, false},
      {"rectangle light within its half diagonal", within, true},
  };
  for (const Case& c : cases) {
    LightChooser chooser;
    std::vector<std::uint32_t> chosen;
    const std::vector<LightInput> lights = {c.light};
    chooser.choose(lights, kReceiver, {}, chosen);
    EXPECT_EQ(chosen.size(), c.kept ? 1u : 0u) << c.what;
  }
}

TEST(Selection, OverCapacityKeepsTheStrongestAndReportsOnce) {
  // 26 lights at distances 0, 10, 20, ... from the receiver's edge: the nearest 20 are kept.
  std::vector<LightInput> lights;
  // Light 25 touches the edge and light 0 is 250 px away, so indices 6 to 25 are the strongest.
  // Multiplying by 7 modulo 26 gives each light a distinct key in an order unrelated to distance.
  for (int i = 0; i < 26; ++i) lights.push_back(point_at(1000 + (i * 7) % 26, {50.0f + 10.0f * (25 - i), 0}));
  lights.push_back(point_at(1, {5000, 0}));  // out of reach: not counted as dropped
  int reports = 0;
  DropReport last;
  LightChooser chooser([&](const DropReport& r) {
    ++reports;
    last = r;
  });
  std::vector<std::uint32_t> chosen;
  // Lights are dropped in all five frames, yet the handler must run only in the first.
  for (int frame = 0; frame < 5; ++frame) {
    chooser.choose(lights, kReceiver, {}, chosen);
    ASSERT_EQ(chosen.size(), 20u);
    for (std::uint32_t i = 6; i < 26; ++i) EXPECT_NE(std::find(chosen.begin(), chosen.end(), i), chosen.end()) << i;
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(last.passing, 26);
  EXPECT_EQ(last.kept, 20);
  EXPECT_EQ(last.message, "lights dropped: 26 reach the receiver, 20 kept");
  EXPECT_TRUE(chooser.reported());
}

TEST(Selection, NearlyEqualRivalsDoNotSwapFromFrameToFrame) {
  // 19 strong lights hold their slots; two rivals for the last slot flicker by ±5 % each frame.
  std::vector<LightInput> lights;
  // These lie inside the bounds and score at least 1, far above both rivals, so only one slot is
  // contested.
  for (int i = 0; i < 19; ++i) lights.push_back(point_at(10 + i, {0, 0}));
  // Both rivals are 150 px from the bounds, half their reach, so each scores half its intensity.
  lights.push_back(point_at(1, {200, 0}));
  lights.push_back(point_at(2, {200, 0}));
  LightChooser chooser;
  std::vector<std::uint32_t> chosen;
  int switches = 0;
  std::uint32_t holder = 0;
  for (int frame = 0; frame < 40; ++frame) {
    const bool odd = frame % 2 == 1;
    // Light 19 wins frame 0 with 0.525 against 0.475. In odd frames its 0.475 is raised by the
    // bonus to about 0.594, which still beats the rival's 0.525.
    lights[19].intensity = odd ? 0.95f : 1.05f;
    lights[20].intensity = odd ? 1.05f : 0.95f;
    chooser.choose(lights, kReceiver, {}, chosen);
    ASSERT_EQ(chosen.size(), 20u);
    // The chosen indices ascend and lights 0 to 18 are always in, so the last entry is the rival
    // that holds the slot.
    const std::uint32_t now = chosen.back();
    ASSERT_TRUE(now == 19 || now == 20);
    if (frame > 0 && now != holder) ++switches;
    holder = now;
  }
  EXPECT_EQ(switches, 0);
  // A rival that becomes clearly stronger does take the slot.
  lights[holder].intensity = 0.3f;
  // Even with the bonus the holder now scores only about 0.19, against 0.5 for the other.
  lights[holder == 19 ? 20 : 19].intensity = 1.0f;
  chooser.choose(lights, kReceiver, {}, chosen);
  EXPECT_NE(chosen.back(), holder);
}

TEST(Selection, KeepsToTheCustomPolygonCapacityOfEachForm) {
  std::vector<LightInput> lights;
  for (int i = 0; i < 12; ++i) {
    LightInput l = point_at(i, {0, 0});
    l.kind_code = 5;
    // The count must be at least 3, or light_reach gives 0 and the polygon never becomes a
    // candidate.
    l.vertex_count = 4;
    l.vertices = {glm::vec2{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    // The corners lie about 14.14 from the centre, so this radius just encloses them.
    l.radius = 14.2f;
    l.falloff_range = 20;
    l.intensity = 2;  // stronger than every point light
    lights.push_back(l);
  }
  for (int i = 0; i < 4; ++i) lights.push_back(point_at(100 + i, {0, 0}));
  struct Case {
    int max_custom;
    std::size_t want_custom, want_total;
  } cases[] = {{16, 12, 16}, {8, 8, 12}};
  // With room for 16 polygons, all 12 and the 4 point lights fit. With room for 8, four polygons
  // are refused although slots remain, and the point lights still get in: 8 + 4 = 12.
  for (const Case& c : cases) {
    LightChooser chooser;
    std::vector<std::uint32_t> chosen;
    chooser.choose(lights, kReceiver, {kMaxLights, c.max_custom}, chosen);
    const auto customs = std::count_if(chosen.begin(), chosen.end(), [](std::uint32_t i) { return i < 12; });
    EXPECT_EQ(static_cast<std::size_t>(customs), c.want_custom) << c.max_custom;
    EXPECT_EQ(chosen.size(), c.want_total) << c.max_custom;
    EXPECT_EQ(chooser.over_limit(), c.want_custom < 12) << c.max_custom;
  }
}

// The limit is met only where a light that adds something at the receiver is left out: not by
// lights out of reach or that add nothing, however many.
TEST(Selection, OverTheLimitOnlyWhereALightThatAddsSomethingIsLeftOut) {
  // In the faint case 23 candidates exceed the 20 slots, so scoring runs, but only 20 score above
  // 0 and all of those are kept. Lights out of reach never become candidates.
  struct Case {
    const char* name;
    int reaching, faint, far;
    bool over_limit;
  } cases[] = {{"20 reach", 20, 0, 0, false},
               {"21 reach", 21, 0, 0, true},
               {"20 reach, 3 add nothing", 20, 3, 0, false},
               {"20 reach, 5 out of reach", 20, 0, 5, false}};
  for (const Case& c : cases) {
    std::vector<LightInput> lights;
    for (int i = 0; i < c.reaching; ++i) lights.push_back(point_at(10 + i, {0, 0}));
    for (int i = 0; i < c.faint; ++i) lights.push_back(point_at(100 + i, {0, 0})), lights.back().intensity = 0;
    for (int i = 0; i < c.far; ++i) lights.push_back(point_at(200 + i, {5000, 0}));
    LightChooser chooser;
    std::vector<std::uint32_t> chosen;
    chooser.choose(lights, kReceiver, {}, chosen);
    EXPECT_EQ(chooser.over_limit(), c.over_limit) << c.name;
    // over_limit is worked out again on every choose(), unlike reported(), which stays true once
    // set.
    lights.resize(5);  // and it follows the last choice
    chooser.choose(lights, kReceiver, {}, chosen);
    EXPECT_FALSE(chooser.over_limit()) << c.name;
  }
}

// explain() runs the selection's own code: on each receiver its choice is choose()'s, frame
// after frame (the memory of the last frame included), and every light left out has the reason.
TEST(SelectionReasons, AgreeWithTheChoiceAndNameWhyEachLightIsLeftOut) {
  std::vector<LightInput> lights;
  // The distances run from 0 to 105 px, so the strengths fall from 1 to 0.65 and a higher index
  // means a weaker light.
  for (int i = 0; i < 22; ++i) lights.push_back(point_at(10 + i, {50.0f + 5.0f * i, 0}));  // 22 reach
  lights.push_back(point_at(1, {0, 0}, 300, 2));    // 22: layer rule
  lights.push_back(point_at(2, {5000, 0}));         // 23: out of reach
  LightInput dark = point_at(3, {0, 0});
  dark.intensity = 0;                               // 24: reaches, adds nothing
  lights.push_back(dark);
  for (int i = 0; i < 3; ++i) {                     // 25-27: custom polygons, the strongest lights
    LightInput l = point_at(40 + i, {0, 0});
    l.kind_code = 5;
    l.vertex_count = 4;
    l.vertices = {glm::vec2{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    l.radius = 14.2f;
    l.falloff_range = 20;
    l.intensity = 3;
    lights.push_back(l);
  }
  // The second receiver is out of reach of every light, so its choice is empty. The third has
  // layer 2, which only light 22 shares.
  const ReceiverView receivers[] = {kReceiver, {1, {{-500, -500}, {-400, -400}}}, {2, kReceiver.bounds}};
  for (const ReceiverView& receiver : receivers) {
    LightChooser chooser;
    std::vector<std::uint32_t> chosen, explained;
    std::vector<LightVerdict> verdicts;
    for (int frame = 0; frame < 3; ++frame) {
      // explain() has to run first: choose() replaces the remembered keys, and both must start
      // from the same memory to be comparable.
      chooser.explain(lights, receiver, {kMaxLights, 2}, explained, verdicts);
      chooser.choose(lights, receiver, {kMaxLights, 2}, chosen);
      EXPECT_EQ(explained, chosen) << frame;
      ASSERT_EQ(verdicts.size(), lights.size());
      EXPECT_EQ(chooser.over_limit(), std::any_of(verdicts.begin(), verdicts.end(), [](LightVerdict v) {
                  return v == LightVerdict::OverLightLimit || v == LightVerdict::OverCustomPolygonLimit;
                })) << frame;
      for (std::uint32_t i = 0; i < lights.size(); ++i) {
        const bool kept = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
        EXPECT_EQ(verdicts[i] == LightVerdict::Kept, kept) << i;
      }
    }
  }
  // On the first receiver, each reason where it belongs.
  LightChooser chooser;
  std::vector<std::uint32_t> chosen;
  std::vector<LightVerdict> v;
  chooser.explain(lights, kReceiver, {kMaxLights, 2}, chosen, v);
  EXPECT_EQ(v[22], LightVerdict::LayerRule);
  EXPECT_EQ(v[23], LightVerdict::OutOfReach);
  EXPECT_EQ(v[24], LightVerdict::TooFaint);
  // The three polygons score equally, so the tie goes by key and the one with key 42, at index 27,
  // is refused.
  EXPECT_EQ(std::count(v.begin(), v.end(), LightVerdict::OverCustomPolygonLimit), 1);
  EXPECT_EQ(std::count(v.begin() + 25, v.end(), LightVerdict::Kept), 2);
  // 22 point lights and 2 custom polygons contest 20 slots: the 4 farthest point lights lose.
  for (int i = 18; i < 22; ++i) EXPECT_EQ(v[static_cast<std::size_t>(i)], LightVerdict::OverLightLimit) << i;
  EXPECT_FALSE(chooser.reported());  // explaining reports nothing and remembers nothing
  EXPECT_STREQ(verdict_text(LightVerdict::OverLightLimit), "over the limit of lights per receiver");
}

TEST(Selection, ReachAndStrengthFollowTheShapeOfEachKind) {
  LightInput sprite = point_at(1, {0, 0});
  sprite.kind_code = 1;
  sprite.rect_size = {60, 80};
  LightInput thin = sprite;
  // A width below the 0.0001 threshold gives reach 0, although half the diagonal would be about
  // 40.
  thin.rect_size = {0.00001f, 80};
  LightInput rect = point_at(2, {0, 0});
  rect.kind_code = 3;
  // A falloff of 93 on both sides adds 186 to each dimension, giving the 776.7 × 191.2 expected
  // below.
  rect.rect_width = 590.7f, rect.rect_height = 5.2f, rect.falloff_range = 93;
  LightInput odd = point_at(3, {0, 0});
  // This code lies between two kinds. The light still has the outer radius 300 from point_at, so a
  // reach of 0 shows that it was not taken for a point light.
  odd.kind_code = 1.5;
  struct Case {
    const char* what;
    LightInput light;
    float reach;
  } cases[] = {{"point", point_at(4, {0, 0}, 300), 300},
               {"sprite", sprite, 50},
               {"zero-width sprite", thin, 0},
               {"rectangle", rect, 0.5f * std::hypot(776.7f, 191.2f)},
               {"half code", odd, 0}};
  for (const Case& c : cases) EXPECT_NEAR(light_reach(c.light), c.reach, 1e-3f) << c.what;

  LightInput dim = point_at(5, {150, 0}, 200);  // 100 px from the bounds, half its reach
  dim.color = {0, 128, 0, 255};
  EXPECT_NEAR(light_strength_at(dim, kReceiver.bounds), 0.5f * 128 / 255.0f, 1e-5f);
  // Distance and reach are both 200. light_strength_at returns a literal 0 from that point on, so
  // an exact comparison works here.
  dim.position = {250, 0};  // exactly at its reach
  EXPECT_EQ(light_strength_at(dim, kReceiver.bounds), 0.0f);
}

}  // namespace
}  // namespace orvanta::lighting
