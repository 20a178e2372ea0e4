/*
 * Checks the reading of the light count and the adding of lights, including the exact wording of
 * each refusal. The reading test needs text alone; the scene tests share a fixture that builds a
 * small scene afresh for each of them. Its first area mixes point lights with nodes that must not
 * be counted, and its second shows whether lights leak into a neighbour. Node order matters
 * throughout, since the first child is the area that gets filled and its first point light is the
 * one copied.
 */
#include "assets/Orvanta-samples/bench_lights.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta/light_source.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::app {
namespace {

using lighting::LightKind;
using lighting::LightSource;

TEST(BenchLights, ReadsDigitsFromOneToTwentyAndQuotesWhatItRefuses) {
  // Both ends of the range are here, and "007" shows that leading zeros are accepted while the
  // text has at most three characters.
  for (auto [text, n] : std::vector<std::tuple<const char*, int>>{{"1", 1}, {"3", 3}, {"10", 10}, {"20", 20}, {"007", 7}}) {
    auto got = read_bench_lights(text);
    ASSERT_TRUE(got.ok()) << text << ": " << got.message();
    EXPECT_EQ(*got, n) << text;
  }
  const std::string range = " is not a number of lights from 1 to 20";
  // The refusals come from two places: "0" and "21" are well-formed numbers outside the range,
  // while the others fail the check of their characters or length. Both give the same wording, so
  // one suffix serves them all. The thirty nines also check that the quoted text is cut after 24
  // characters.
  for (auto [text, message] : std::vector<std::tuple<std::string, std::string>>{
           {"", "bench-lights: \"\"" + range},
           {"0", "bench-lights: \"0\"" + range},
           {"21", "bench-lights: \"21\"" + range},
           {"-3", "bench-lights: \"-3\"" + range},
           {"+3", "bench-lights: \"+3\"" + range},
           {"3.5", "bench-lights: \"3.5\"" + range},
           {" 3", "bench-lights: \" 3\"" + range},
           {"0010", "bench-lights: \"0010\"" + range},
           {"ten", "bench-lights: \"ten\"" + range},
           {std::string(30, '9'), "bench-lights: \"" + std::string(24, '9') + "...\"" + range}}) {
    auto got = read_bench_lights(text);
    ASSERT_FALSE(got.ok()) << text;
    EXPECT_EQ(got.message(), message);
  }
}

// Canvas/GameObjects with area 0 (two point lights, a sprite light, a plain node) and area 1
// (one point light).
class BenchLightsScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Node& objects = scene.root().create_child("Canvas").create_child("GameObjects");
    area0 = &objects.create_child("area_first");
    area1 = &objects.create_child("area_second");
    // Created before "green", so this is the light that gets copied. Its settings are given
    // distinct values, so that a copy which mixed up two of them, such as the inner and outer
    // radius, would show.
    LightSource& model = point(*area0, "red", {255, 0, 0, 255});
    model.set_intensity(0.9f);
    model.set_inner_radius(293.8f);
    model.set_outer_radius(303);
    model.set_falloff(2);
    model.set_light_to_layers(5);
    model.set_blend_mode(1);
    point(*area0, "green", {0, 255, 0, 255});
    // A light of another kind and a node without a light: neither may count, so the area has two
    // point lights of its own.
    area0->create_child("sprite").add_component<LightSource>().set_kind(LightKind::Sprite);
    area0->create_child("label");
    point(*area1, "other", {9, 9, 9, 255});
  }

  // Sets no kind, so the tests rely on a new LightSource being a point light by default.
  static LightSource& point(engine::Node& area, const std::string& name, engine::Color colour) {
    auto& light = area.create_child(name).add_component<LightSource>();
    light.set_color(colour);
    return light;
  }

  // Collects the lights in child order, which puts the area's own two at indices 0 and 1 and the
  // added ones after them.
  std::vector<LightSource*> points_of(engine::Node& area) {
    std::vector<LightSource*> out;
    for (engine::Node* child : area.children())
      for (LightSource* light : child->get_components<LightSource>())
        if (light->kind() == LightKind::Point) out.push_back(light);
    return out;
  }

  engine::Scene scene{"bench"};
  engine::Node* area0 = nullptr;
  engine::Node* area1 = nullptr;
};

TEST_F(BenchLightsScene, AddsCopiesOfTheFirstPointLightOnTheEllipseInColoursOfTheirOwn) {
  // A total of 8 less the area's own 2 leaves 6 lights to add.
  ASSERT_TRUE(add_bench_lights(scene, 8).ok());
  const std::vector<LightSource*> lights = points_of(*area0);
  ASSERT_EQ(lights.size(), 8u);
  EXPECT_EQ(points_of(*area1).size(), 1u);
  EXPECT_EQ(lights[1]->color(), (engine::Color{0, 255, 0, 255}));  // the area's own stay as they were
  std::set<std::tuple<int, int, int>> colours;
  // Starts past the area's own two lights, so the loop sees the six copies alone.
  for (std::size_t i = 2; i < lights.size(); ++i) {
    const LightSource& l = *lights[i];
    EXPECT_FLOAT_EQ(l.intensity(), 0.9f);
    EXPECT_FLOAT_EQ(l.inner_radius(), 293.8f);
    EXPECT_FLOAT_EQ(l.outer_radius(), 303);
    EXPECT_FLOAT_EQ(l.falloff(), 2);
    EXPECT_EQ(l.light_to_layers(), 5u);
    EXPECT_EQ(l.stored_blend_mode(), 1);
    const glm::vec3 p = l.node().position();
    // A point lies on the ellipse when (x / 440)² + (y / 230)² is 1; the tolerance allows for
    // float rounding.
    EXPECT_NEAR(p.x * p.x / (kBenchLightEllipse.x * kBenchLightEllipse.x) +
                    p.y * p.y / (kBenchLightEllipse.y * kBenchLightEllipse.y), 1.0, 1e-4);
    colours.insert({l.color().r, l.color().g, l.color().b});
  }
  // The set drops duplicates, so a size of 6 means that no two added lights share a colour.
  EXPECT_EQ(colours.size(), 6u);
  // Evenly round: the first at the top, the fourth of six at the bottom.
  EXPECT_NEAR(bench_light_position(0, 6).y, kBenchLightEllipse.y, 1e-3);
  // Light 3 of 6 is half a turn from the top: pi/2 + pi = 3pi/2, which gives (0, -230) up to
  // rounding.
  EXPECT_NEAR(bench_light_position(3, 6).y, -kBenchLightEllipse.y, 1e-3);
  EXPECT_NEAR(bench_light_position(3, 6).x, 0, 1e-3);
}

TEST_F(BenchLightsScene, RefusesWhatItCannotDoAndChangesNothing) {
  const std::size_t children = area0->children().size();
  // A total of 1 passes the range check and fails against the area's own two lights; 21 and 0 are
  // refused before the scene is looked at.
  for (auto [total, message] : std::vector<std::tuple<int, std::string>>{
           {1, "bench-lights: area 0 has 2 point lights of its own, more than 1"},
           {21, "bench-lights: 21 is not a number of lights from 1 to 20"},
           {0, "bench-lights: 0 is not a number of lights from 1 to 20"}}) {
    const Status s = add_bench_lights(scene, total);
    ASSERT_FALSE(s.ok()) << total;
    EXPECT_EQ(s.message(), message);
  }
  ASSERT_TRUE(add_bench_lights(scene, 2).ok());  // as many as the area has: nothing to add
  EXPECT_EQ(area0->children().size(), children);

  // Turns the remaining point lights into sprite lights, so the area is still found but offers
  // nothing to copy. This has to come after the checks above, which need the two point lights.
  for (engine::Node* child : area0->children())
    for (LightSource* light : child->get_components<LightSource>()) light->set_kind(LightKind::Sprite);
  EXPECT_EQ(add_bench_lights(scene, 5).message(), "bench-lights: area 0 has no point light to copy");
  engine::Scene bare("bare");
  // The path exists, but its first child does not begin with "area_", so the search for the area
  // fails rather than the search for a light.
  bare.root().create_child("Canvas").create_child("GameObjects").create_child("notes");
  EXPECT_EQ(add_bench_lights(bare, 5).message(),
            "bench-lights: the scene has no area 0 (a first child \"area_...\" of Canvas/GameObjects)");
}

}  // namespace
}  // namespace orvanta::app
