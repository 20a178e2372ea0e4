// The light-receiver effect drawn on the GPU in both shader forms, against the CPU reference, over
// tables of cases per light kind and per switch. Every case is a set of light inputs packed by
// pack_lights() and written as the lighting system writes them (receiver_cases.h), so packing and
// the shader are checked together; the mend cases then write by hand what packing never writes.
// The light-budget view draws the same tables as counts, against the CPU's count of the lights
// evaluated. The drawing path is the probe's (shade_harness.h).
//
// Tolerance: 1e-4 absolute plus 1e-5 relative. The GPU works in 32-bit floats (a world position
// of a few hundred pixels carries about 3e-5 of rounding, atan/cos/sin are within a few ulps);
// cases keep their points off the shapes' hard edges, where a 1e-5 shift would flip the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "assets/Orvanta/light_budget.h"
#include "assets/Orvanta/testing/receiver_cases.h"
#include "engine/render/test_support/gpu_test.h"

namespace orvanta::lighting {
namespace {

using render::ShaderForm;
using testing::circle_light;
using testing::custom_polygon_light;
using testing::Light;
using testing::point_light;
using testing::rectangle_light;
using testing::ReceiverBlocks;
using testing::regular_polygon_light;
using testing::SceneBuilder;
using testing::sprite_light;

constexpr float kDeg = 3.14159265358979f / 180.0f;
// A sector wider than a full turn either way: every angle is inside.
constexpr float kWide = 229.2f;
// θ for which the shader's frame is (cos 0.6, sin 0.6): φ = −θ.
constexpr float kTurn = -34.38f;

struct Case {
  std::string name;
  SceneBuilder scene;
};

SceneBuilder& ring(SceneBuilder& b) {
  for (float r : {0.0f, 30.0f, 99.0f, 120.0f, 150.0f, 185.0f, 199.0f, 230.0f}) {
    for (float a : {0.0f, 37.0f, 95.0f, 181.0f, 250.0f, 333.0f}) b.at(r * std::cos(a * kDeg) + 7, r * std::sin(a * kDeg) - 3);
  }
  return b;
}

// Mends: values packing never writes.
auto kind_code(int slot, float code) {
  return [=](ReceiverBlocks& b) { b.uniforms.lightPositionsArr[slot].w = code; };
}
auto light_count(float count) {
  return [=](ReceiverBlocks& b) { b.params.lightCount = count; };
}

// A 4×4 sprite-light texture, sampled at its texel centres (where linear filtering is exact).
std::vector<uint8_t> sprite_texels() {
  std::vector<uint8_t> texels;
  for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {uint8_t(i * 16), uint8_t(255 - i * 10), uint8_t(i * 5), uint8_t(i * 17)});
  return texels;
}

std::vector<Case> point_cases() {
  std::vector<Case> cases;
  {
    SceneBuilder b;
    b.light(point_light(100, 200, 2).sector(-200, 200).at(7, -3).rgb(255, 128, 64).additive(1.5f));
    cases.push_back({"full circle, falloff 2", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(point_light(1000, 2000, 5).sector(-14, 34.4f, 4).at(7, -3));
    for (float a : {-16.0f, -17.5f, -15.0f, 0.0f, 20.0f, 36.4f, 37.0f, 90.0f, 200.0f}) b.at(7 + 300 * std::cos(a * kDeg), -3 + 300 * std::sin(a * kDeg));
    cases.push_back({"sector on an unturned light", b});
  }
  {
    SceneBuilder b;  // an outer span of 360° that the packed radians bring back just short of it
    b.light(point_light(1000, 2000, 5).sector(-250.4f, 99.6f, 5).at(7, -3));
    for (float a : {-253.0f, -251.0f, 0.0f, 101.0f, 103.0f}) b.at(7 + 300 * std::cos(a * kDeg), -3 + 300 * std::sin(a * kDeg));
    cases.push_back({"sector of the whole turn", b});
  }
  {
    SceneBuilder b;  // turned by 90°: a sector round local +x lights world +y
    b.light(point_light(50, 150, 3).sector(-30, 30, 30).turned(90).multiplying(1)).color({0.5f, 1, 0.25f, 1});
    cases.push_back({"turned sector, blend 0", ring(b)});
    SceneBuilder code = b;  // a code within 0.5 of 0 is a point light
    code.mend(kind_code(0, -0.3f));
    cases.push_back({"turned sector, kind code -0.3", ring(code)});
  }
  {
    SceneBuilder b;  // inner radius above outer: hard edge at the outer radius; 2.5 exponent
    b.light(point_light(300, 160, 2.5f).sector(-kWide, kWide).at(7, -3));
    b.light(point_light(50, 200, 2.5f).sector(-kWide, kWide).at(7, -3).rgb(0, 255, 0));
    cases.push_back({"reversed radii and exponent 2.5", ring(b)});
  }
  return cases;
}

// `count` custom polygons, each its own shape, so that a light reading another's slot shows; the
// the next ten after the first smaller and of other colours.
SceneBuilder custom_polygons(int count) {
  SceneBuilder b;
  for (int i = 0; i < count; ++i) {
    const float k = static_cast<float>(i % 10);
    const float scale = i < 10 ? 1.0f : 0.8f;
    std::vector<glm::vec2> shape =
        i % 2 == 0 ? std::vector<glm::vec2>{{-50 + 3 * k, -30}, {50 - 2 * k, -30}, {50 - 2 * k, 30 + 4 * k}, {-50 + 3 * k, 30 + 4 * k}}
                   : std::vector<glm::vec2>{{0, 0}, {90 - 5 * k, 20}, {20, 90 - 4 * k}};
    for (glm::vec2& p : shape) p *= scale;
    const int j = i % 10;
    Light light = custom_polygon_light(shape, 2, 40).at(7, -3).additive(0.3f);
    if (i < 10)
      light.rgb(uint8_t(26 * j), uint8_t(255 - 26 * j), 128);
    else
      light.rgb(uint8_t(13 + 26 * j), 128, uint8_t(255 - 26 * j));
    b.light(light);
  }
  return b;
}

std::vector<Case> shape_cases() {
  std::vector<Case> cases;
  {
    SceneBuilder b;
    b.light(regular_polygon_light(137.915f, 5, 2, 47).at(7, -3).additive(0.8f)).at(-128.0758f, -3).at(107, -3);
    b.light(regular_polygon_light(100, 8.4f, 3, 60).at(7, -3).turned(kTurn).rgb(0, 255, 0));
    b.light(regular_polygon_light(0.01f, 1, 1, 0).at(7, -3).rgb(0, 0, 255));
    cases.push_back({"regular polygons", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(rectangle_light(590.7f, 5.2f, 4, 93).at(7, -3).additive(1.3f)).at(7, 46.1f);
    b.light(rectangle_light(120, 40, 2.5f, 50).at(7, -3).turned(kTurn).rgb(0, 255, 0));
    cases.push_back({"rectangles", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(circle_light(134.029f, 3, 31).at(7, -3).additive(2));
    b.light(circle_light(60, 7, 0).at(7, -3).turned(kTurn).rgb(0, 255, 0));
    cases.push_back({"circles", ring(b)});
  }
  {
    SceneBuilder b;  // every exponent the band takes from 5 up: 10.5 counts as 10 in both forms
    for (float x : {5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.5f}) b.light(circle_light(50, x, 150).at(7, -3).additive(0.3f));
    cases.push_back({"band exponents 5 to 10", ring(b)});
  }
  {
    SceneBuilder b;
    b.texture("spriteLightTexture", 4, 4, sprite_texels()).color({0.5f, 1, 1, 1});
    b.light(sprite_light(40, 40).at(100, 50).rgb(255, 128, 191).multiplying(1.2f));
    for (float x : {-15.0f, -5.0f, 5.0f, 15.0f})
      for (float y : {-15.0f, -5.0f, 5.0f, 15.0f}) b.at(100 + x, 50 + y);
    b.at(100, 75).at(130, 50);
    cases.push_back({"sprite light texels", b});
    // A frame of the texture, as an atlas gives it: its 2×2 texels from column 1, row 2, sampled
    // at their centres.
    SceneBuilder frame;
    frame.texture("spriteLightTexture", 4, 4, sprite_texels());
    frame.light(sprite_light(40, 40, {0.25f, 0.5f}, {0.5f, 0.5f}).at(100, 50).rgb(255, 128, 191));
    for (float x : {-10.0f, 10.0f})
      for (float y : {-10.0f, 10.0f}) frame.at(100 + x, 50 + y);
    cases.push_back({"sprite light from a frame of its texture", frame});
  }
  {
    SceneBuilder b;  // concave polygon with a band, one with band 0.5, one turned
    b.light(custom_polygon_light({{-80, -60}, {80, -60}, {0, -10}, {-80, 60}}, 2, 40).at(7, -3));
    b.light(custom_polygon_light({{0, 0}, {90, 20}, {20, 90}}, 2, 0.5f).at(7, -3).rgb(0, 255, 0));
    b.light(custom_polygon_light({{-50, -30}, {50, -30}, {50, 30}, {-50, 30}}, 3, 30).at(7, -3).turned(kTurn).rgb(0, 0, 255));
    cases.push_back({"custom polygons", ring(b)});
  }
  {
    SceneBuilder b;  // the polygon's centre lies 60 px off the light's position
    b.light(custom_polygon_light({{20, -40}, {100, -40}, {100, 40}, {20, 40}}, 2, 40).at(7, -3).rgb(0, 0, 255));
    cases.push_back({"custom polygon off centre", ring(b)});
  }
  {
    // Mend: frames that scale as well as turn ((cos φ, sin φ) of length 0.5: a light reaches twice
    // as far in world units); packing writes unit frames only.
    SceneBuilder b;
    b.light(circle_light(60, 2, 40).at(7, -3));
    b.light(regular_polygon_light(50, 5, 2, 30).at(7, -3).rgb(0, 255, 0));
    b.mend([](ReceiverBlocks& p) {
      p.parametric.lightExtraDataArr[0].z = 0.5f, p.parametric.lightExtraDataArr[0].w = 0;
      p.parametric.lightExtraDataArr[1].z = 0.3f, p.parametric.lightExtraDataArr[1].w = 0.4f;
    });
    cases.push_back({"scaled frames", ring(b)});
  }
  {
    // Ten custom polygons: in 3.00 each takes its own polygon slot, the ninth and tenth slots 8
    // and 9; in 1.00 packing places the form's eight and leaves the other two out. Packed with the
    // 3.00 limit in both forms ("all packed"), the 1.00 shader must leave them out itself. Nine,
    // sixteen (every polygon slot of 3.00) and twenty (every light slot, four past the polygon
    // slots) pin the counting of polygon slots past the eighth.
    for (int count : {9, 10, 16, 20}) {
      const std::string name = std::to_string(count) + " custom polygons";
      SceneBuilder b = custom_polygons(count);
      SceneBuilder all = custom_polygons(count);
      all.custom_polygon_limit(kMaxCustomPolygons);
      cases.push_back({name, ring(b)});
      cases.push_back({name + ", all packed", ring(all)});
    }
  }
  {
    // Every kind, interleaved in slot order, two lights of several kinds: the same 4×4 texture as
    // above, sampled at texel centres by both sprite lights; the two custom polygons take their
    // polygon slots by their order among the custom-polygon lights.
    SceneBuilder b;
    b.texture("spriteLightTexture", 4, 4, sprite_texels()).color({0.5f, 1, 1, 1});
    b.light(point_light(100, 300, 2).sector(-kWide, kWide).at(100, 50).rgb(255, 128, 64).additive(0.5f));
    b.light(sprite_light(40, 40).at(100, 50).rgb(255, 128, 191).multiplying(1.2f));
    b.light(circle_light(60, 2, 80).at(100, 50).rgb(0, 255, 0));
    b.light(custom_polygon_light({{-80, -60}, {80, -60}, {0, -10}, {-80, 60}}, 2, 40).at(100, 50).rgb(255, 255, 0).additive(0.7f));
    b.light(sprite_light(80, 80).at(100, -100).rgb(64, 255, 255).additive(0.9f));
    b.light(rectangle_light(120, 40, 2.5f, 50).at(100, 50).turned(kTurn).rgb(0, 0, 255));
    b.light(point_light(50, 200, 1).sector(-kWide, kWide).at(100, -100).turned(-17.2f).rgb(128, 128, 255));
    b.light(regular_polygon_light(100, 5, 2, 47).at(100, 50).rgb(255, 0, 0).additive(0.8f));
    b.light(custom_polygon_light({{-30, -40}, {70, -20}, {10, 60}}, 2, 0.5f).at(100, 50).turned(kTurn).rgb(0, 255, 255));
    for (float x : {-15.0f, -5.0f, 5.0f, 15.0f})
      for (float y : {-15.0f, -5.0f, 5.0f, 15.0f}) b.at(100 + x, 50 + y);
    for (float x : {-30.0f, -10.0f, 10.0f, 30.0f})
      for (float y : {-30.0f, -10.0f, 10.0f, 30.0f}) b.at(100 + x, -100 + y);
    cases.push_back({"kinds interleaved", b});
    // Mend: the polygon indices swapped, which 3.00 follows and 1.00 ignores.
    SceneBuilder swapped = b;
    swapped.mend([](ReceiverBlocks& p) { p.uniforms.customTextureIndexArr[0] = {1, 0, 0, 0}; });
    cases.push_back({"kinds interleaved, polygon indices swapped", swapped});
  }
  return cases;
}

std::vector<Case> switch_cases() {
  std::vector<Case> cases;
  const auto circle = [] { return circle_light(80, 2, 60).at(7, -3); };
  {
    SceneBuilder b;  // mend: lightOnOff just off 0, still off
    b.light(circle()).ambient().color({0.5f, 0.25f, 1, 0.75f}).mend([](ReceiverBlocks& p) { p.params.lightOnOff = 0.00005f; });
    cases.push_back({"lighting off", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(circle()).ambient({1, 0.5f, 0.25f, 1}, 0.7f);
    cases.push_back({"ambient plus light", ring(b.color({0.5f, 1, 0.5f, 0.5f}))});
  }
  {
    SceneBuilder b;  // mend: codes on the halves and past the kinds belong to no kind
    const float codes[] = {-0.5f, 0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.0f};
    for (int i = 0; i < 8; ++i) b.light(circle()).mend(kind_code(i, codes[i]));
    cases.push_back({"kind codes on the halves", ring(b)});
  }
  {
    // Mends: light counts packing never writes. The slots hold 20 lights; a count above that
    // must stop at the last slot.
    SceneBuilder b;
    for (int i = 0; i < 20; ++i) b.light(circle().rgb(uint8_t(3 * i), 5, 8));
    b.mend(light_count(25));
    SceneBuilder f;
    for (int i = 0; i < 6; ++i) f.light(circle().rgb(uint8_t(26 * i), 5, 8));
    f.mend(light_count(3.5f));
    cases.push_back({"more than 20 lights", ring(b)});
    cases.push_back({"fractional light count", ring(f)});
    SceneBuilder n = b;  // a count that compares false with everything: every slot is lit
    n.mend(light_count(std::nanf("")));
    cases.push_back({"NaN light count", ring(n)});
  }
  {
    SceneBuilder b;  // normal map leaning towards +x, +y and one flat to 0.0055
    b.normal_map(2, 1, {200, 180, 220, 255, 128, 128, 255, 255}).uv(0.25f, 0.5f);
    const float turn = -63.0f;
    b.light(point_light(50, 200, 1).sector(-kWide, kWide).at(7, -3).turned(turn));
    b.light(regular_polygon_light(60, 6, 2, 80).at(7, -3).turned(turn).rgb(255, 0, 0));
    b.light(rectangle_light(60, 30, 2, 80).at(7, -3).turned(turn).rgb(0, 255, 0));
    b.light(circle_light(60, 2, 80).at(7, -3).turned(turn).rgb(0, 0, 255));
    b.light(custom_polygon_light({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 2, 40).at(7, -3).turned(turn).rgb(255, 255, 0));
    SceneBuilder flat = b;
    flat.uv(0.75f, 0.5f);
    SceneBuilder almost = b;  // mend: useNormalMap just off 1, which leaves the map off
    almost.mend([](ReceiverBlocks& p) { p.params.useNormalMap = 0.9999f; });
    cases.push_back({"normal map, turned lights", ring(b)});
    cases.push_back({"normal map texel 128 128 255", ring(flat)});
    cases.push_back({"normal map switched by 0.9999", ring(almost)});
  }
  {
    // Shadow map: left texel all bits clear, right texel bits 0, 9, 31 set; the shadow camera
    // over (0, 0)–(200, 100).
    SceneBuilder b;
    b.texture("shadowMap", 2, 1, {0, 0, 0, 0, 1, 2, 0, 128}).shadows(shadow_mapping({100, 50}, 50, 2, {}));
    const auto lamp = [] { return point_light(300, 400, 1).sector(-kWide, kWide).at(100, 50); };
    b.light(lamp().rgb(255, 0, 0).id(0));
    b.light(lamp().rgb(0, 255, 0).id(9));
    b.light(lamp().rgb(0, 0, 255).id(31));
    b.light(lamp().rgb(77, 77, 77).id(8));
    b.light(circle_light(80, 2, 60).at(100, 50).rgb(26, 26, 26).id(8));  // never shadowed
    b.at(50, 50).at(150, 50).at(20, 10).at(190, 90);
    SceneBuilder edit = b;
    edit.edit_mode();
    SceneBuilder white = b;
    white.texture("shadowMap", 1, 1, {255, 255, 255, 255});
    SceneBuilder faint = b;  // mend: shadowOnOff just off 0, still on
    faint.mend([](ReceiverBlocks& p) { p.params.shadowOnOff = 0.00001f; });
    cases.push_back({"shadow bits", b});
    cases.push_back({"shadows in edit mode", edit});
    cases.push_back({"white shadow map", white});
    cases.push_back({"shadows switched on by 0.00001", faint});
    // Mend: a mask offset that also scales, which the shadow camera's mapping never does. It moves
    // the boundary between the two texels from x = 100 to 240; x = 160 falls on the other side of
    // it without the scale, x = 220 and 230 without the offset.
    SceneBuilder moved = b;
    moved.mend([](ReceiverBlocks& p) { p.params.shadowMaskOffset = {40, -10, 0.5f, 1.2f}; });
    moved.at(160, 40).at(220, 20).at(230, 80).at(260, 60);
    cases.push_back({"shadow mask offset and scale", moved});
  }
  {
    SceneBuilder b;
    b.texture("cc_spriteTexture", 1, 2, {200, 100, 50, 255, 64, 0, 0, 0}).uv(0.5f, 0.25f);
    b.macro("TWO_COLORED").macro("CC_USE_EMBEDDED_ALPHA").dark({0.2f, 0.4f, 0.6f, 0.5f}).color({1, 0.8f, 0.6f, 0.9f});
    b.light(circle()).ambient();
    b.light(circle_light(80, 2, 60).at(7, -3).rgb(0, 255, 0).multiplying(1));
    cases.push_back({"two colours and embedded alpha", ring(b)});
  }
  {
    SceneBuilder b;
    b.macro("USE_ALPHA_TEST").alpha_threshold(0.5f).color({1, 1, 1, 0.4f}).light(circle());
    SceneBuilder keep = b;
    keep.color({1, 1, 1, 0.6f});
    cases.push_back({"alpha test discards", ring(b)});
    cases.push_back({"alpha test keeps", ring(keep)});
  }
  return cases;
}

class ReceiverGpu : public render::testing::GpuTest {
 protected:
  // GLSL ES 1.00 declares gl_FragColor mediump, so the 1.00 form's output is a 16-bit float:
  // within half a unit in its last place (2^-11 relative) of what the shader computed.
  double tolerance(double want) const {
    const double relative = glsl300() ? 1e-5 : std::ldexp(1.0, -10);
    return 1e-4 + relative * std::abs(want);
  }

  void run(const std::vector<Case>& cases) {
    auto effect = testing::load_receiver_effect();
    ASSERT_TRUE(effect.ok()) << effect.message();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const testing::ShadeRequest request = c.scene.build(form());
      auto gpu = testing::shade_points(device(), *effect, request);
      ASSERT_TRUE(gpu.ok()) << gpu.message();
      auto scene = testing::reference_scene(form(), request);
      ASSERT_TRUE(scene.ok()) << scene.message();
      int nonzero = 0;
      for (size_t i = 0; i < request.points.size(); ++i) {
        const std::optional<glm::dvec4> want = shade_receiver(*scene, testing::reference_fragment(request, i));
        const auto& got = (*gpu)[i];
        ASSERT_EQ(got.has_value(), want.has_value()) << "point " << i << " discarded on one side only";
        if (!want) continue;
        for (int ch = 0; ch < 4; ++ch) {
          const double w = (*want)[ch];
          if (ch < 3 && w > 1e-6) ++nonzero;
          EXPECT_NEAR((*got)[static_cast<size_t>(ch)], w, tolerance(w))
              << "point " << i << " (" << request.points[i][0] << ", " << request.points[i][1] << ") channel " << ch;
        }
      }
      // A case whose every point is black tests nothing unless it means to.
      if (c.name.find("halves") == std::string::npos && c.name.find("discards") == std::string::npos) {
        EXPECT_GT(nonzero, 0);
      }
    }
  }
};

TEST_P(ReceiverGpu, PointLightsMatchTheReference) { run(point_cases()); }
TEST_P(ReceiverGpu, ShapeLightsMatchTheReference) { run(shape_cases()); }
TEST_P(ReceiverGpu, SwitchesShadowsAndMacrosMatchTheReference) { run(switch_cases()); }

// The program without the point lights' angle code, drawing point lights that packing says shade
// as full circles (spans at and around the full turn, turned, next to a normal map's relief, with a
// second such light), gives the reference's pixels, which the angle code works out.
TEST_P(ReceiverGpu, FullCirclePointLightsShadeAsTheAngleCodeDoes) {
  struct Span {
    float inner_start, inner_end, expand;
  };
  std::vector<Case> cases;
  for (const Span s : {Span{0, 360, 0}, Span{-180, 180, 0}, Span{10, 370, 0}, Span{360, 0, 0}, Span{0, 359.995f, 0},
                       Span{0, 90, 135.01f}}) {
    const Light light = point_light(100, 200, 3).sector(s.inner_start, s.inner_end, s.expand).at(7, -3).turned(kTurn);
    const Light second = point_light(20, 120, 1).at(60, 40).rgb(40, 255, 90);
    ASSERT_TRUE(shades_as_full_circle(light.input()) && shades_as_full_circle(second.input()))
        << s.inner_start << " to " << s.inner_end << ", expanded by " << s.expand;
    SceneBuilder b;
    b.light(light).light(second).macro("FULL_CIRCLE_POINT_LIGHTS");
    cases.push_back({"sector " + std::to_string(s.inner_start) + " to " + std::to_string(s.inner_end), ring(b)});
  }
  SceneBuilder relief;
  relief.light(point_light(100, 200, 3).at(7, -3).turned(kTurn))
      .normal_map(1, 1, {200, 90, 230, 255})
      .macro("FULL_CIRCLE_POINT_LIGHTS");
  cases.push_back({"normal map", ring(relief)});
  run(cases);
}

// The programs without the point lights' turn (for point lights that pack unturned: a sector, a
// full circle, on a normal map's relief that the Lambert factor reads) and without the normal
// map's read (for useNormalMap 0, with a light of another kind too) give the reference's pixels.
TEST_P(ReceiverGpu, UnturnedPointLightsAndNoNormalMapShadeAsTheWholeProgramDoes) {
  std::vector<Case> cases;
  {
    SceneBuilder b;
    b.light(point_light(100, 200, 2).sector(-14, 34.4f, 4).at(7, -3)).light(point_light(50, 150, 1).at(-20, 30).rgb(90, 40, 255));
    b.normal_map(1, 1, {200, 90, 230, 255}).macro("UNTURNED_POINT_LIGHTS");
    for (float a : {-16.0f, 0.0f, 20.0f, 36.4f, 90.0f}) b.at(7 + 150 * std::cos(a * kDeg), -3 + 150 * std::sin(a * kDeg));
    cases.push_back({"unturned sector and circle on a relief", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(point_light(100, 200, 3).at(7, -3)).normal_map(1, 1, {60, 200, 180, 255});
    b.macro("UNTURNED_POINT_LIGHTS").macro("FULL_CIRCLE_POINT_LIGHTS");
    cases.push_back({"unturned full circle on a relief", ring(b)});
  }
  {
    SceneBuilder b;
    b.light(point_light(100, 200, 2).at(7, -3).turned(kTurn)).light(rectangle_light(120, 60, 2, 40).turned(kTurn));
    b.ambient().macro("NO_NORMAL_MAP");
    cases.push_back({"no normal map", ring(b)});
  }
  run(cases);
}

// The light-budget view over every case of the tables above: each point in the colour of the
// lights the CPU works out that the shading evaluates there (evaluated_lights: reach, shadow bits,
// kind codes, light counts), with its alpha and the alpha test as the lit view's. Over the limit,
// red on the stripes and the count between them.
TEST_P(ReceiverGpu, TheBudgetViewShowsHowManyLightsEachPixelEvaluates) {
  auto effect = testing::load_receiver_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  std::vector<Case> cases = point_cases();
  for (std::vector<Case> more : {shape_cases(), switch_cases()}) cases.insert(cases.end(), more.begin(), more.end());
  {
    SceneBuilder b;  // three lights over different regions: 0 to 3 of them at the points
    b.light(circle_light(40, 2, 20).at(0, 0))
        .light(point_light(10, 90, 1).at(60, 0))
        .light(rectangle_light(40, 40, 2, 10).at(30, 0));
    for (float x : {-70.0f, -35.0f, 0.0f, 20.0f, 30.0f, 45.0f, 80.0f, 140.0f, 200.0f}) b.at(x, 0.5f).at(x, 30.5f);
    cases.push_back({"three lights over different regions", b});
    SceneBuilder over = b;  // stripes where x + y + 4 falls in 0 to 8 (mod 16): (1.5, 0.5) on one, (8.5, 0.5) not
    over.macro("LIGHT_BUDGET_OVER_LIMIT").at(1.5f, 0.5f).at(8.5f, 0.5f);
    cases.push_back({"over the limit", over});
  }
  std::array<int, kBudgetMaxCount + 1> seen{};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool over_limit = c.name == "over the limit";
    const testing::ShadeRequest request = c.scene.macro("LIGHT_BUDGET_VIEW").build(form());
    auto gpu = testing::shade_points(device(), *effect, request);
    ASSERT_TRUE(gpu.ok()) << gpu.message();
    auto scene = testing::reference_scene(form(), request);
    ASSERT_TRUE(scene.ok()) << scene.message();
    for (size_t i = 0; i < request.points.size(); ++i) {
      const std::array<float, 2>& at = request.points[i];
      const lighting::FragmentInput fragment = testing::reference_fragment(request, i);
      const std::optional<glm::dvec4> lit = shade_receiver(*scene, fragment);
      const auto& got = (*gpu)[i];
      ASSERT_EQ(got.has_value(), lit.has_value()) << "point " << i << " discarded on one side only";
      if (!got) continue;
      const int evaluated = evaluated_lights(*scene, fragment);
      ++seen[static_cast<size_t>(evaluated)];
      const bool stripe = over_limit && on_budget_stripe({at[0], at[1]});
      const glm::vec3 want = stripe ? budget_over_limit_color() : budget_color(evaluated);
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR((*got)[static_cast<size_t>(ch)], want[ch], tolerance(want[ch]))
            << "point " << i << " (" << at[0] << ", " << at[1] << "), " << evaluated << " lights, channel " << ch;
      EXPECT_NEAR((*got)[3], (*lit)[3], tolerance((*lit)[3])) << "point " << i;
      const BudgetReading reading = read_budget_color({(*got)[0], (*got)[1], (*got)[2]});
      EXPECT_EQ(reading.over_limit, stripe) << "point " << i;
      if (!stripe) {
        EXPECT_EQ(reading.count, evaluated) << "point " << i;
      }
    }
  }
  // The tables reach every count from 0 to 3, several past 5, and all 20 slots.
  for (int n : {0, 1, 2, 3, 6, 16, 20}) EXPECT_GT(seen[static_cast<size_t>(n)], 0) << n << " lights";
}

// --- soft shadow edges ---

// The shadow map of the world (0, 0)-(256, 128), a texel per unit, as the shadow pass draws it for
// light id 3 at (32, 64) (reach 220) and light id 0 at (32, 20) (reach 120), both blocked by the
// box (60, 56)-(76, 72): a light's bit is set where the segment from it to the texel's centre
// misses the box. The upper edge of light 3's shadow is the line from it through (60, 72).
const glm::dvec2 kBoxLow{60, 56}, kBoxHigh{76, 72};
const glm::vec2 kSoftLamp{32, 64};

float upper_shadow_edge(float x) { return kSoftLamp.y + (x - kSoftLamp.x) * 8.0f / 28.0f; }

bool box_blocks(glm::dvec2 from, glm::dvec2 to) {
  double t0 = 0, t1 = 1;  // the segment's part within the box's slabs
  for (int axis = 0; axis < 2; ++axis) {
    const double step = to[axis] - from[axis];
    if (step == 0) {
      if (from[axis] < kBoxLow[axis] || from[axis] > kBoxHigh[axis]) return false;
      continue;
    }
    const double a = (kBoxLow[axis] - from[axis]) / step, b = (kBoxHigh[axis] - from[axis]) / step;
    t0 = std::max(t0, std::min(a, b));
    t1 = std::min(t1, std::max(a, b));
  }
  return t0 <= t1;
}

std::vector<uint8_t> box_shadow_map() {
  struct Caster {
    glm::dvec2 at;
    double reach;
    int bit;
  };
  const Caster casters[] = {{glm::dvec2(kSoftLamp), 220, 3}, {{32, 20}, 120, 0}};
  std::vector<uint8_t> rgba(256 * 128 * 4, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      const glm::dvec2 centre(x + 0.5, y + 0.5);
      uint8_t* texel = &rgba[(static_cast<size_t>(y) * 256 + x) * 4];
      texel[3] = 255;
      for (const Caster& c : casters)
        if (glm::length(centre - c.at) < c.reach && !box_blocks(c.at, centre))
          texel[0] = static_cast<uint8_t>(texel[0] | 1 << c.bit);
    }
  return rgba;
}

// Light 3, white and additive at full strength out to 200, with a size of 10 (penumbra half
// angle 10 / 220), over the map above; SOFT_SHADOWS on unless `soft_code` is false.
SceneBuilder soft_lamp_scene(bool soft_code = true) {
  SceneBuilder b;
  b.texture("shadowMap", 256, 128, box_shadow_map()).shadows(shadow_mapping({128, 64}, 64, 2, {}, {256, 128}));
  b.light(point_light(200, 220, 1).at(kSoftLamp.x, kSoftLamp.y).id(3).source_radius(10));
  if (soft_code) b.macro("SOFT_SHADOWS");
  return b;
}

// Points across the shadow's upper edge at three distances, in its umbra, beside it and by the box.
SceneBuilder& across_the_edges(SceneBuilder& b) {
  for (float x : {100.0f, 132.0f, 200.0f})
    for (float dy = -13.65f; dy < 14; dy += 1.37f) b.at(x, upper_shadow_edge(x) + dy);
  return b.at(150, 64).at(150, 20).at(90, 110).at(78, 64).at(58, 64).at(61, 77.3f);
}

TEST_P(ReceiverGpu, SoftShadowsMatchTheReference) {
  std::vector<Case> cases;
  {
    SceneBuilder b = soft_lamp_scene();
    cases.push_back({"soft light across its shadow's edges", across_the_edges(b)});
  }
  {
    // A hard light in the same material keeps its bit; the soft one takes its penumbra.
    SceneBuilder b = soft_lamp_scene();
    b.light(point_light(100, 120, 1).at(32, 20).rgb(0, 255, 0).id(0));
    cases.push_back({"soft and hard lights in one material", across_the_edges(b)});
  }
  {
    // Without the map's size each reading takes its texel's bit.
    SceneBuilder b = soft_lamp_scene();
    b.mend([](ReceiverBlocks& p) { p.params.shadowMaskArea.x = p.params.shadowMaskArea.y = 0; });
    cases.push_back({"soft light over a map of unknown size", across_the_edges(b)});
  }
  {
    SceneBuilder b = soft_lamp_scene(false);
    cases.push_back({"a source radius without the soft-shadow code shades hard", across_the_edges(b)});
  }
  {
    SceneBuilder b = soft_lamp_scene();
    b.edit_mode();
    cases.push_back({"soft light in edit mode, unshadowed", across_the_edges(b)});
  }
  {
    // Mend: a size past the outer radius, which the penumbra caps at half a radian each side.
    SceneBuilder b = soft_lamp_scene();
    b.mend([](ReceiverBlocks& p) { p.uniforms.lightParamsArr[0].z = 1000; });
    cases.push_back({"a size beyond the light's reach", across_the_edges(b)});
  }
  run(cases);
}

// What the soft program draws across a shadow's edge: fully lit, then partly, then dark, without
// a step back, over a band that widens with the distance behind the obstacle; the same light
// without the code, or with no size, keeps the hard edge.
TEST_P(ReceiverGpu, SoftShadowEdgesRampFromLitToDarkAndWidenBehindTheObstacle) {
  auto effect = testing::load_receiver_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  // The light's share down a column from 12 units inside the shadow to 12 above its edge.
  const auto column = [&](SceneBuilder b, float x) {
    for (float dy = -12; dy <= 12; dy += 0.25f) b.at(x, upper_shadow_edge(x) + dy);
    const auto out = testing::shade_points(device(), *effect, b.build(form()));
    EXPECT_TRUE(out.ok()) << out.message();
    std::vector<float> share;
    if (out.ok())
      for (const auto& px : *out) share.push_back(px.value()[0]);
    return share;
  };
  // How many units of the column are partly lit.
  const auto penumbra = [](const std::vector<float>& share) {
    return 0.25f * static_cast<float>(std::count_if(share.begin(), share.end(), [](float v) { return v > 0.01f && v < 0.99f; }));
  };
  std::vector<float> widths;
  for (float x : {100.0f, 200.0f}) {
    SCOPED_TRACE("x " + std::to_string(x));
    const std::vector<float> soft = column(soft_lamp_scene(), x);
    ASSERT_FALSE(soft.empty());
    EXPECT_NEAR(soft.front(), 0, 1e-4) << "dark inside the shadow";
    EXPECT_NEAR(soft.back(), 1, 1e-3) << "lit beyond its edge";
    for (std::size_t i = 1; i < soft.size(); ++i) EXPECT_GE(soft[i], soft[i - 1] - 1e-4f) << "step " << i;
    EXPECT_NEAR(soft[soft.size() / 2], 0.5f, 0.2f) << "half lit on the edge's line";
    widths.push_back(penumbra(soft));
    EXPECT_EQ(penumbra(column(soft_lamp_scene(false), x)), 0) << "without the code: the hard edge";
    SceneBuilder sizeless = soft_lamp_scene();
    sizeless.mend([](ReceiverBlocks& p) { p.uniforms.lightParamsArr[0].z = 0; });
    EXPECT_EQ(penumbra(column(sizeless, x)), 0) << "without a size: the hard edge";
  }
  // 2 × 10 / 220 of the distance, at about 71 and 175 units from the light (less where the
  // smoothstep's ends read as whole), measured along a column that crosses the edge at 16°.
  EXPECT_GT(widths[0], 3.0f);
  EXPECT_GT(widths[1], 2.0f * widths[0]);
  EXPECT_LT(widths[1], 3.0f * widths[0]);
}

TEST_P(ReceiverGpu, FormDifferencesShowOnTheGpu) {
  auto effect = testing::load_receiver_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  // Exponent 2.5 on a circle band: 0.5² in 3.00, 0.5³ in 1.00.
  SceneBuilder b;
  b.light(circle_light(100, 2.5f, 40)).at(120, 0);
  const auto band = testing::shade_points(device(), *effect, b.build(form()));
  ASSERT_TRUE(band.ok()) << band.message();
  EXPECT_NEAR((*band)[0].value()[0], glsl300() ? 0.25 : 0.125, 1e-5);

  // Mend: swapped polygon indices, honoured by 3.00 only; the red light then reads the far
  // triangle of the second (dark) light, and reaches it.
  SceneBuilder custom;
  custom.light(custom_polygon_light({{-10, -10}, {10, -10}, {0, 10}}, 1, 0.5f).rgb(255, 0, 0));
  custom.light(custom_polygon_light({{100, 0}, {200, 0}, {150, 100}}, 1, 0.5f).additive(0));
  custom.mend([](ReceiverBlocks& p) {
    p.uniforms.customTextureIndexArr[0] = {1, 0, 0, 0};
    p.parametric.lightExtraDataArr[0].w = 300;
  });
  custom.at(0, 0).at(150, 30);
  const auto polys = testing::shade_points(device(), *effect, custom.build(form()));
  ASSERT_TRUE(polys.ok()) << polys.message();
  EXPECT_NEAR((*polys)[0].value()[0], glsl300() ? 0.0 : 1.0, 1e-6);
  EXPECT_NEAR((*polys)[1].value()[0], glsl300() ? 1.0 : 0.0, 1e-6);

  // Light id 33, past the map's 32 bits: alpha in 3.00, nothing in 1.00.
  SceneBuilder shadow;
  shadow.texture("shadowMap", 1, 1, {0, 0, 0, 2}).shadows(shadow_mapping({50, 50}, 50, 1, {}));
  shadow.light(point_light(100, 200, 1).sector(-kWide, kWide).id(33)).at(10, 10);
  const auto bit = testing::shade_points(device(), *effect, shadow.build(form()));
  ASSERT_TRUE(bit.ok()) << bit.message();
  EXPECT_NEAR((*bit)[0].value()[0], glsl300() ? 1.0 : 0.0, 1e-6);
}

TEST_P(ReceiverGpu, BadRequestsAreRefusedBeforeDrawing) {
  auto effect = testing::load_receiver_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  testing::ShadeRequest r;
  r.points = {{0, 0}};
  r.uniforms = {{"lightCountt", {1}}};
  EXPECT_EQ(testing::shade_points(device(), *effect, r).message(), "unknown uniform 'lightCountt'");
  r.uniforms = {{"lightPositionsArr", std::vector<float>(84, 0.0f)}};
  EXPECT_EQ(testing::shade_points(device(), *effect, r).message(),
            "uniform 'lightPositionsArr' takes a multiple of 4 up to 80 values, got 84");
  r.uniforms = {};
  r.textures["normalMap"] = RgbaImage{2, 2, {1, 2, 3}};
  EXPECT_EQ(testing::shade_points(device(), *effect, r).message(), "texture 'normalMap' needs width × height × 4 bytes");
}

INSTANTIATE_FOR_BOTH_FORMS(ReceiverGpu);

}  // namespace
}  // namespace orvanta::lighting
