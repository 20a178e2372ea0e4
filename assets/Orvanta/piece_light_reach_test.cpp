// A light's reach for the pieces (piece_cutting.h, piece_light) against the receiver's CPU
// reference: every point that a turned light of each kind lights lies inside its reach box and
// circle, and the box of a sector or a thin polygon is much smaller than its circle's square.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assets/Orvanta/piece_cutting.h"
#include "assets/Orvanta/receiver_reference.h"
#include "assets/Orvanta/testing/receiver_cases.h"

namespace orvanta::lighting {
namespace {

TEST(PieceLightReach, EveryLitPointLiesInTheLightsReachBoxAndCircle) {
  struct Case {
    std::string name;
    testing::Light light;
    double largest_share;  // of the circle's square that the box may take
  };
  const Case cases[] = {
      {"a sector point light, turned", testing::point_light(40, 300, 1).sector(-25, 17, 2).turned(30).at(20, -10), 0.4},
      {"a sector across the −x axis", testing::point_light(0, 250, 2).sector(150, 220).turned(-15), 0.45},
      {"a full-circle point light", testing::point_light(10, 200, 1).at(-30, 5), 1.0},
      {"a thin custom polygon, turned",
       testing::custom_polygon_light({{24.4f, 2.3f}, {-1.1f, 15.4f}, {887.7f, 30.2f}, {715.3f, -27.3f}}, 4, 39)
           .turned(-110),
       0.3},
      {"a sprite light, turned", testing::sprite_light(300, 80).turned(20).at(5, 5), 0.6},
      {"a rectangle light, turned", testing::rectangle_light(400, 60, 1, 20).turned(45), 0.8},
      {"a regular polygon", testing::regular_polygon_light(150, 5, 1, 23).turned(-0.2f), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PieceLight reach = piece_light(c.light.input());
    ASSERT_GT(reach.radius, 0);
    const glm::vec2 size = reach.box.max - reach.box.min;
    EXPECT_LE(size.x * size.y, c.largest_share * 4 * reach.radius * reach.radius + 1);

    testing::SceneBuilder scene;
    scene.light(c.light);
    constexpr float kStep = 12;
    const glm::vec2 centre = c.light.input().position;
    for (float y = -1000; y <= 1000; y += kStep)
      for (float x = -1000; x <= 1000; x += kStep) scene.at(centre.x + x, centre.y + y);
    const testing::ShadeRequest request = scene.build(render::ShaderForm::Glsl300);
    auto reference = testing::reference_scene(render::ShaderForm::Glsl300, request);
    ASSERT_TRUE(reference.ok()) << reference.message();
    int lit = 0;
    for (std::size_t i = 0; i < request.points.size(); ++i) {
      const std::optional<glm::dvec4> out = shade_receiver(*reference, testing::reference_fragment(request, i));
      if (!out || std::max({out->r, out->g, out->b}) <= 0) continue;
      ++lit;
      const glm::vec2 p{request.points[i][0], request.points[i][1]};
      EXPECT_TRUE(p.x >= reach.box.min.x && p.x <= reach.box.max.x && p.y >= reach.box.min.y && p.y <= reach.box.max.y)
          << "lit at (" << p.x << ", " << p.y << ")";
      EXPECT_LE(std::hypot(p.x - reach.centre.x, p.y - reach.centre.y), reach.radius) << "lit at (" << p.x << ", " << p.y << ")";
    }
    EXPECT_GT(lit, 20) << "the light lights something";
  }
}

}  // namespace
}  // namespace orvanta::lighting
