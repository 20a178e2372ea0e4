// The light-receiver effect drawn on the GPU in both shader forms, against the CPU reference, over
// tables of cases per light kind and per switch. The drawing path is the probe's (shade_harness).
//
// Tolerance: 1e-4 absolute plus 1e-5 relative. The GPU works in 32-bit floats (a world position
// of a few hundred pixels carries about 3e-5 of rounding, atan/cos/sin are within a few ulps);
// cases keep their points off the shapes' hard edges, where a 1e-5 shift would flip the result.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/Orvanta/testing/receiver_cases.h"
#include "engine/render/test_support/gpu_test.h"

namespace orvanta::lighting {
namespace {

using render::ShaderForm;
using testing::additive;
using testing::kDeg;
using testing::kWhite;
using testing::multiplying;
using testing::SceneBuilder;
using testing::V4;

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

std::vector<Case> point_cases() {
  std::vector<Case> cases;
  {
    SceneBuilder b;
    b.light({7, -3, 0, 0}, {1, 0.5f, 0.25f, 1}, additive(1.5f), {100, -200 * kDeg, 200 * kDeg, 2}, {-200 * kDeg, 200 * kDeg, 200, 0});
    cases.push_back({"full circle, falloff 2", ring(b)});
  }
  {
    SceneBuilder b;
    b.light({7, -3, 0, 0}, kWhite, additive(1), {1000, -14 * kDeg, 34.4f * kDeg, 5}, {-18 * kDeg, 38.4f * kDeg, 2000, 0});
    for (float a : {-16.0f, -17.5f, -15.0f, 0.0f, 20.0f, 36.4f, 37.0f, 90.0f, 200.0f}) b.at(7 + 300 * std::cos(a * kDeg), -3 + 300 * std::sin(a * kDeg));
    cases.push_back({"sector on an unturned light", b});
  }
  {
    SceneBuilder b;  // turned by 90°: φ = −π/2; a sector round local +x lights world +y
    b.light({0, 0, 0, -0.3f}, kWhite, multiplying(1), {50, -30 * kDeg, 30 * kDeg, 3}, {-60 * kDeg, 60 * kDeg, 150, -90 * kDeg});
    b.color({0.5f, 1, 0.25f, 1});
    cases.push_back({"turned sector, blend 0, code -0.3", ring(b)});
  }
  {
    SceneBuilder b;  // inner radius above outer: hard edge at the outer radius; 2.5 exponent
    b.light({7, -3, 0, 0}, kWhite, additive(1), {300, -4, 4, 2.5f}, {-4, 4, 160, 0});
    b.light({7, -3, 0, 0}, {0, 1, 0, 1}, additive(1), {50, -4, 4, 2.5f}, {-4, 4, 200, 0});
    cases.push_back({"reversed radii and exponent 2.5", ring(b)});
  }
  return cases;
}

std::vector<Case> shape_cases() {
  std::vector<Case> cases;
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  {
    SceneBuilder b;
    b.light({7, -3, 0, 2}, kWhite, additive(0.8f), {137.915f, 5, 1, 0}, {2, 47, 0, 0}).at(-128.0758f, -3).at(107, -3);
    b.light({7, -3, 0, 2}, {0, 1, 0, 1}, additive(1), {100, 8.4f, c, s}, {3, 60, 0, 0});
    b.light({7, -3, 0, 2}, {0, 0, 1, 1}, additive(1), {0.01f, 1, 1, 0}, {1, 0, 0, 0});
    cases.push_back({"regular polygons", ring(b)});
  }
  {
    SceneBuilder b;
    b.light({7, -3, 0, 3}, kWhite, additive(1.3f), {590.7f, 5.2f, 1, 0}, {4, 93, 0, 0}).at(7, 46.1f);
    b.light({7, -3, 0, 3}, {0, 1, 0, 1}, additive(1), {120, 40, c, s}, {2.5f, 50, 0, 0});
    cases.push_back({"rectangles", ring(b)});
  }
  {
    SceneBuilder b;
    b.light({7, -3, 0, 4}, kWhite, additive(2), {134.029f, 0, 1, 0}, {3, 31, 0, 0});
    b.light({7, -3, 0, 4}, {0, 1, 0, 1}, additive(1), {60, 0, c, s}, {7, 0, 0, 0});
    cases.push_back({"circles", ring(b)});
  }
  {
    SceneBuilder b;  // every exponent the band takes from 5 up: 10.5 counts as 10 in both forms
    for (float x : {5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.5f}) b.light({7, -3, 0, 4}, kWhite, additive(0.3f), {50, 0, 1, 0}, {x, 150, 0, 0});
    cases.push_back({"band exponents 5 to 10", ring(b)});
  }
  {
    SceneBuilder b;  // 4×4 texture sampled at its texel centres (linear filtering is then exact)
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {uint8_t(i * 16), uint8_t(255 - i * 10), uint8_t(i * 5), uint8_t(i * 17)});
    b.texture("spriteLightTexture", 4, 4, texels).color({0.5f, 1, 1, 1});
    b.light({100, 50, 0, 1}, {1, 0.5f, 0.75f, 1}, multiplying(1.2f), {1, 0, 40, 40}, {0, 0, 1, 1});
    for (float x : {-15.0f, -5.0f, 5.0f, 15.0f})
      for (float y : {-15.0f, -5.0f, 5.0f, 15.0f}) b.at(100 + x, 50 + y);
    b.at(100, 75).at(130, 50);
    cases.push_back({"sprite light texels", b});
  }
  {
    SceneBuilder b;  // concave polygon with a band, one with band 0.5, one turned
    b.light({7, -3, 0, 5}, kWhite, additive(1), {4, 40, 2, 120}, {1, 0, 0, 0});
    b.light({7, -3, 0, 5}, {0, 1, 0, 1}, additive(1), {3, 0.5f, 2, 120}, {1, 0, 0, 0});
    b.light({7, -3, 0, 5}, {0, 0, 1, 1}, additive(1), {4, 30, 3, 120}, {c, s, 0, 0});
    b.polygon(0, {{-80, -60}, {80, -60}, {0, -10}, {-80, 60}});
    b.polygon(1, {{0, 0}, {90, 20}, {20, 90}});
    b.polygon(2, {{-50, -30}, {50, -30}, {50, 30}, {-50, 30}});
    b.set("customTextureIndexArr", {0, 1, 2, 0});
    cases.push_back({"custom polygons", ring(b)});
  }
  {
    // Frames that scale as well as turn ((cos φ, sin φ) of length 0.5: a light reaches twice as far
    // in world units), and a custom polygon whose centre lies off the light's position.
    SceneBuilder b;
    b.light({7, -3, 0, 4}, kWhite, additive(1), {60, 0, 0.5f, 0}, {2, 40, 0, 0});
    b.light({7, -3, 0, 2}, {0, 1, 0, 1}, additive(1), {50, 5, 0.3f, 0.4f}, {2, 30, 0, 0});
    b.light({7, -3, 0, 5}, {0, 0, 1, 1}, additive(1), {4, 40, 2, 60}, {1, 0, 60, 0});
    b.polygon(0, {{20, -40}, {100, -40}, {100, 40}, {20, 40}});
    cases.push_back({"scaled frames, custom polygon off centre", ring(b)});
  }
  {
    // Ten custom polygons: the ninth and tenth take polygon slots 1 and 0 in 3.00 (eight lights
    // before them) and none in 1.00 (past its eight slots).
    SceneBuilder b;
    for (int i = 0; i < 10; ++i) b.light({7, -3, 0, 5}, {0.1f * i, 1 - 0.1f * i, 0.5f, 1}, additive(0.3f), {4, 40, 2, 120}, {1, 0, 0, 0});
    b.polygon(0, {{-50, -30}, {50, -30}, {50, 30}, {-50, 30}});
    b.polygon(1, {{0, 0}, {90, 20}, {20, 90}});
    b.set("customTextureIndexArr", {0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    cases.push_back({"ten custom polygons", ring(b)});
  }
  {
    // Every kind, interleaved in slot order, two lights of several kinds: the same 4×4 texture as
    // above, sampled at texel centres by both sprite lights; the two custom polygons take their
    // polygon slots by their order among the custom-polygon lights (swapped in 3.00).
    SceneBuilder b;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {uint8_t(i * 16), uint8_t(255 - i * 10), uint8_t(i * 5), uint8_t(i * 17)});
    b.texture("spriteLightTexture", 4, 4, texels).color({0.5f, 1, 1, 1});
    b.light({100, 50, 0, 0}, {1, 0.5f, 0.25f, 1}, additive(0.5f), {100, -4, 4, 2}, {-4, 4, 300, 0});
    b.light({100, 50, 0, 1}, {1, 0.5f, 0.75f, 1}, multiplying(1.2f), {1, 0, 40, 40}, {0, 0, 1, 1});
    b.light({100, 50, 0, 4}, {0, 1, 0, 1}, additive(1), {60, 0, 1, 0}, {2, 80, 0, 0});
    b.light({100, 50, 0, 5}, {1, 1, 0, 1}, additive(0.7f), {4, 40, 2, 120}, {1, 0, 0, 0});
    b.light({100, -100, 0, 1}, {0.25f, 1, 1, 1}, additive(0.9f), {1, 0, 80, 80}, {0, 0, 1, 1});
    b.light({100, 50, 0, 3}, {0, 0, 1, 1}, additive(1), {120, 40, c, s}, {2.5f, 50, 0, 0});
    b.light({100, -100, 0, 0}, {0.5f, 0.5f, 1, 1}, additive(1), {50, -4, 4, 1}, {-4, 4, 200, 0.3f});
    b.light({100, 50, 0, 2}, {1, 0, 0, 1}, additive(0.8f), {100, 5, 1, 0}, {2, 47, 0, 0});
    b.light({100, 50, 0, 5}, {0, 1, 1, 1}, additive(1), {3, 0.5f, 2, 120}, {c, s, 0, 0});
    b.polygon(0, {{-80, -60}, {80, -60}, {0, -10}, {-80, 60}});
    b.polygon(1, {{-30, -40}, {70, -20}, {10, 60}});
    b.set("customTextureIndexArr", {1, 0, 0, 0});
    for (float x : {-15.0f, -5.0f, 5.0f, 15.0f})
      for (float y : {-15.0f, -5.0f, 5.0f, 15.0f}) b.at(100 + x, 50 + y);
    for (float x : {-30.0f, -10.0f, 10.0f, 30.0f})
      for (float y : {-30.0f, -10.0f, 10.0f, 30.0f}) b.at(100 + x, -100 + y);
    cases.push_back({"kinds interleaved", b});
  }
  return cases;
}

std::vector<Case> switch_cases() {
  std::vector<Case> cases;
  const auto circle = [](SceneBuilder& b, float kind, V4 color = kWhite) -> SceneBuilder& {
    return b.light({7, -3, 0, kind}, color, additive(1), {80, 0, 1, 0}, {2, 60, 0, 0});
  };
  {
    SceneBuilder b;
    circle(b, 4).set("lightOnOff", 0.00005f).set("ambientOnOffResult", 1).color({0.5f, 0.25f, 1, 0.75f});
    cases.push_back({"lighting off", ring(b)});
  }
  {
    SceneBuilder b;
    circle(b, 4).set("ambientOnOffResult", 1).set("ambientColor", {1, 0.5f, 0.25f, 1}).set("ambientIntensity", 0.7f);
    cases.push_back({"ambient plus light", ring(b.color({0.5f, 1, 0.5f, 0.5f}))});
  }
  {
    SceneBuilder b;
    for (float kind : {-0.5f, 0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.0f}) circle(b, kind);
    cases.push_back({"kind codes on the halves", ring(b)});
  }
  {
    SceneBuilder b;
    // The slots hold 20 lights; a count above that must stop at the last slot.
    for (int i = 0; i < 20; ++i) circle(b, 4, {0.01f * i, 0.02f, 0.03f, 1});
    b.set("lightCount", 25);
    SceneBuilder f;
    for (int i = 0; i < 6; ++i) circle(f, 4, {0.1f * i, 0.02f, 0.03f, 1});
    f.set("lightCount", 3.5f);
    cases.push_back({"more than 20 lights", ring(b)});
    cases.push_back({"fractional light count", ring(f)});
    SceneBuilder n;  // a count that compares false with everything: every slot is lit
    for (int i = 0; i < 20; ++i) circle(n, 4, {0.01f * i, 0.02f, 0.03f, 1});
    n.set("lightCount", std::nanf(""));
    cases.push_back({"NaN light count", ring(n)});
  }
  {
    SceneBuilder b;  // normal map leaning towards +x, +y and one flat to 0.0055
    b.texture("normalMap", 2, 1, {200, 180, 220, 255, 128, 128, 255, 255}).set("useNormalMap", 1).uv(0.25f, 0.5f);
    const float c = std::cos(1.1f), s = std::sin(1.1f);
    b.light({7, -3, 0, 0}, kWhite, additive(1), {50, -4, 4, 1}, {-4, 4, 200, 1.1f});
    b.light({7, -3, 0, 2}, {1, 0, 0, 1}, additive(1), {60, 6, c, s}, {2, 80, 0, 0});
    b.light({7, -3, 0, 3}, {0, 1, 0, 1}, additive(1), {60, 30, c, s}, {2, 80, 0, 0});
    b.light({7, -3, 0, 4}, {0, 0, 1, 1}, additive(1), {60, 0, c, s}, {2, 80, 0, 0});
    b.light({7, -3, 0, 5}, {1, 1, 0, 1}, additive(1), {4, 40, 2, 120}, {c, s, 0, 0});
    b.polygon(0, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}});
    SceneBuilder flat = b;
    flat.uv(0.75f, 0.5f);
    cases.push_back({"normal map, turned lights", ring(b)});
    cases.push_back({"normal map texel 128 128 255", ring(flat)});
  }
  {
    SceneBuilder b;  // shadow map: left texel all bits clear, right texel bits 0, 9, 31 set
    b.texture("shadowMap", 2, 1, {0, 0, 0, 0, 1, 2, 0, 128});
    b.set("shadowOnOff", 0.00001f).set("inEditMode", 0).set("shadowMaskOffset", {0, 0, 1, 1}).set("shadowMaskArea", {0, 0, 200, 100});
    const V4 E{300, -4, 4, 1}, F{-4, 4, 400, 0};
    b.light({100, 50, 0, 0}, {1, 0, 0, 1}, additive(1), E, F);
    b.light({100, 50, 9, 0}, {0, 1, 0, 1}, additive(1), E, F);
    b.light({100, 50, 31, 0}, {0, 0, 1, 1}, additive(1), E, F);
    b.light({100, 50, 8, 0}, {0.3f, 0.3f, 0.3f, 1}, additive(1), E, F);
    b.light({100, 50, 8, 4}, {0.1f, 0.1f, 0.1f, 1}, additive(1), {80, 0, 1, 0}, {2, 60, 0, 0});  // never shadowed
    b.at(50, 50).at(150, 50).at(20, 10).at(190, 90);
    SceneBuilder edit = b;
    edit.set("inEditMode", 1);
    SceneBuilder white = b;
    white.texture("shadowMap", 1, 1, {255, 255, 255, 255});
    cases.push_back({"shadow bits", b});
    cases.push_back({"shadows in edit mode", edit});
    cases.push_back({"white shadow map", white});
    // The mask's offset and scale move the boundary between the two texels from x = 100 to 240;
    // x = 160 falls on the other side of it without the scale, x = 220 and 230 without the offset.
    SceneBuilder moved = b;
    moved.set("shadowMaskOffset", {40, -10, 0.5f, 1.2f}).at(160, 40).at(220, 20).at(230, 80).at(260, 60);
    cases.push_back({"shadow mask offset and scale", moved});
  }
  {
    SceneBuilder b;
    b.texture("cc_spriteTexture", 1, 2, {200, 100, 50, 255, 64, 0, 0, 0}).uv(0.5f, 0.25f);
    b.macro("TWO_COLORED").macro("CC_USE_EMBEDDED_ALPHA").dark({0.2f, 0.4f, 0.6f, 0.5f}).color({1, 0.8f, 0.6f, 0.9f});
    circle(b, 4).set("ambientOnOffResult", 1);
    b.light({7, -3, 0, 4}, {0, 1, 0, 1}, multiplying(1), {80, 0, 1, 0}, {2, 60, 0, 0});
    cases.push_back({"two colours and embedded alpha", ring(b)});
  }
  {
    SceneBuilder b;
    b.macro("USE_ALPHA_TEST").set("alphaThreshold", 0.5f).color({1, 1, 1, 0.4f});
    circle(b, 4);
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
      const testing::ShadeRequest request = c.scene.build();
      auto gpu = testing::shade_points(device(), *effect, request);
      ASSERT_TRUE(gpu.ok()) << gpu.message();
      auto scene = testing::reference_scene(form(), request);
      ASSERT_TRUE(scene.ok()) << scene.message();
      FragmentInput in;
      in.color = {request.color[0], request.color[1], request.color[2], request.color[3]};
      in.dark = {request.dark[0], request.dark[1], request.dark[2], request.dark[3]};
      in.uv = {request.uv[0], request.uv[1]};
      int nonzero = 0;
      for (size_t i = 0; i < request.points.size(); ++i) {
        in.world = {request.points[i][0], request.points[i][1]};
        const std::optional<glm::dvec4> want = shade_receiver(*scene, in);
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
      if (c.name.find("halves") == std::string::npos && c.name.find("discards") == std::string::npos) EXPECT_GT(nonzero, 0);
    }
  }
};

TEST_P(ReceiverGpu, PointLightsMatchTheReference) { run(point_cases()); }
TEST_P(ReceiverGpu, ShapeLightsMatchTheReference) { run(shape_cases()); }
TEST_P(ReceiverGpu, SwitchesShadowsAndMacrosMatchTheReference) { run(switch_cases()); }

TEST_P(ReceiverGpu, FormDifferencesShowOnTheGpu) {
  auto effect = testing::load_receiver_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  // Exponent 2.5 on a circle band: 0.5² in 3.00, 0.5³ in 1.00. Swapped customTextureIndexArr:
  // honoured by 3.00 only. Light id 33: alpha in 3.00, nothing in 1.00.
  SceneBuilder b;
  b.light({0, 0, 0, 4}, kWhite, additive(1), {100, 0, 1, 0}, {2.5f, 40, 0, 0}).at(120, 0);
  const auto band = testing::shade_points(device(), *effect, b.build());
  ASSERT_TRUE(band.ok()) << band.message();
  EXPECT_NEAR((*band)[0].value()[0], glsl300() ? 0.25 : 0.125, 1e-5);

  SceneBuilder custom;
  custom.light({0, 0, 0, 5}, {1, 0, 0, 1}, additive(1), {3, 0.5f, 1, 300}, {1, 0, 0, 0});
  custom.polygon(0, {{-10, -10}, {10, -10}, {0, 10}}).polygon(1, {{100, 0}, {200, 0}, {150, 100}});
  custom.set("customTextureIndexArr", {1, 0, 0, 0}).at(0, 0).at(150, 30);
  const auto polys = testing::shade_points(device(), *effect, custom.build());
  ASSERT_TRUE(polys.ok()) << polys.message();
  EXPECT_NEAR((*polys)[0].value()[0], glsl300() ? 0.0 : 1.0, 1e-6);
  EXPECT_NEAR((*polys)[1].value()[0], glsl300() ? 1.0 : 0.0, 1e-6);

  SceneBuilder shadow;
  shadow.texture("shadowMap", 1, 1, {0, 0, 0, 2}).set("shadowOnOff", 1).set("inEditMode", 0)
      .set("shadowMaskOffset", {0, 0, 1, 1}).set("shadowMaskArea", {0, 0, 100, 100})
      .light({0, 0, 33, 0}, kWhite, additive(1), {100, -4, 4, 1}, {-4, 4, 200, 0}).at(10, 10);
  const auto bit = testing::shade_points(device(), *effect, shadow.build());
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
