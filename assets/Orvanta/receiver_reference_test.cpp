// The CPU reference of the light receiver against worked values of the lighting model: each shape's
// attenuation at known points, the form differences, the switches, the shadow bits and the loop's
// kind decoding and custom-polygon numbering. Lights are light inputs packed as the lighting
// system packs them (receiver_cases.h); what packing never writes is mended in by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "assets/Orvanta/testing/receiver_cases.h"
#include "assets/Orvanta/receiver_reference.h"

namespace orvanta::lighting {
namespace {

using render::ShaderForm;
using testing::circle_light;
using testing::custom_polygon_light;
using testing::point_light;
using testing::ReceiverBlocks;
using testing::rectangle_light;
using testing::regular_polygon_light;
using testing::SceneBuilder;
using testing::sprite_light;

constexpr ShaderForm kForms[] = {ShaderForm::Glsl300, ShaderForm::Glsl100};
constexpr double kDeg = 3.14159265358979 / 180.0;

std::vector<std::optional<glm::dvec4>> shade_all(ShaderForm form, const SceneBuilder& b) {
  const testing::ShadeRequest r = b.build(form);
  auto scene = testing::reference_scene(form, r);
  EXPECT_TRUE(scene.ok()) << scene.message();
  std::vector<std::optional<glm::dvec4>> out;
  for (size_t i = 0; i < r.points.size(); ++i) out.push_back(shade_receiver(*scene, testing::reference_fragment(r, i)));
  return out;
}

// Mend: a kind code packing never writes.
auto kind_code(int slot, float code) {
  return [=](ReceiverBlocks& b) { b.uniforms.lightPositionsArr[slot].w = code; };
}

// Red channel of every point (lights here are white or red, receivers white).
std::vector<double> reds(ShaderForm form, const SceneBuilder& b) {
  std::vector<double> out;
  for (const auto& c : shade_all(form, b)) out.push_back(c ? c->r : -1.0);
  return out;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-4) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "point " << i;
}

TEST(ReceiverReference, PointLightRadialAndSectorFalloff) {
  for (ShaderForm form : kForms) {
    SCOPED_TRACE(render::shader_form_name(form));
    SceneBuilder ring;
    ring.light(point_light(100, 200, 2).sector(-200, 200)).at(150, 0).at(0, -150).at(50, 0).at(200.5f, 0);
    expect_values(reds(form, ring), {0.25, 0.25, 1.0, 0.0});

    SceneBuilder sector;
    sector.light(point_light(1000, 2000, 5).sector(-14, 34.4f, 4));
    for (double a : {-16.0, -17.5, -18.0, 36.4, 0.0, 90.0}) {
      sector.at(static_cast<float>(100 * std::cos(a * kDeg)), static_cast<float>(100 * std::sin(a * kDeg)));
    }
    expect_values(reds(form, sector), {0.03125, 0.0, 0.0, 0.03125, 1.0, 0.0}, 2e-4);

    // Outer spans of exactly 360° whose packed radians come back a few float steps short of it:
    // still the whole circle, lit fully in the expanded ends as well.
    for (float start : {-255.4f, -250.4f, -241.7f, -234.8f}) {
      SceneBuilder whole;
      whole.light(point_light(1000, 2000, 5).sector(start + 5, start + 355, 5));
      for (double a : {start + 2.0, start + 358.0, start + 180.0})
        whole.at(static_cast<float>(100 * std::cos(a * kDeg)), static_cast<float>(100 * std::sin(a * kDeg)));
      SCOPED_TRACE(start);
      expect_values(reds(form, whole), {1.0, 1.0, 1.0});
    }
  }
}

TEST(ReceiverReference, ShapeAttenuationAtKnownPoints) {
  for (ShaderForm form : kForms) {
    SCOPED_TRACE(render::shader_form_name(form));
    SceneBuilder pentagon;
    pentagon.light(regular_polygon_light(137.915f, 5, 2, 47).additive(0.8f)).at(-135.0758f, 0).at(100, 0);
    expect_values(reds(form, pentagon), {0.25 * 0.8, 0.8}, 2e-4);

    SceneBuilder rect;
    rect.light(rectangle_light(590.7f, 5.2f, 4, 93).additive(1.3f)).at(0, 49.1f).at(0, 0).at(0, 200);
    expect_values(reds(form, rect), {0.08125, 1.3, 0.0});

    SceneBuilder circle;
    circle.light(circle_light(134.029f, 3, 31).at(10, 20).additive(2)).at(159.529f, 20).at(10, 20).at(200, 20);
    expect_values(reds(form, circle), {0.25, 2.0, 0.0});
  }
}

TEST(ReceiverReference, PowerExponentIsTruncatedIn300AndRoundedIn100) {
  EXPECT_DOUBLE_EQ(intPow10(ShaderForm::Glsl300, 0.5, 2.5), 0.25);
  EXPECT_DOUBLE_EQ(intPow10(ShaderForm::Glsl100, 0.5, 2.5), 0.125);
  for (ShaderForm form : kForms) {
    EXPECT_DOUBLE_EQ(intPow10(form, 0.5, -3), 1.0);
    EXPECT_DOUBLE_EQ(intPow10(form, 0.5, 14), std::pow(0.5, 10));
    EXPECT_DOUBLE_EQ(intPow10(form, 2.0, 9), 512.0);
  }
}

TEST(ReceiverReference, AngleHelpers) {
  EXPECT_DOUBLE_EQ(normalizeDeg(180), -180);
  EXPECT_DOUBLE_EQ(normalizeDeg(-540), -180);
  EXPECT_DOUBLE_EQ(normalizeDeg(370), 10);
  EXPECT_TRUE(inAngleRange(-170, 170, -160));  // the arc across ±180
  EXPECT_FALSE(inAngleRange(0, 170, -160));
  EXPECT_TRUE(inAngleRange(123, 0, 359.995));
  EXPECT_TRUE(inAngleRange(10, 10, 20));
  EXPECT_TRUE(inAngleRange(20, 10, 20));
}

TEST(ReceiverReference, BlendModeAndSpriteLight) {
  for (ShaderForm form : kForms) {
    SCOPED_TRACE(render::shader_form_name(form));
    // A red circle light on a pure blue receiver: mode 1 adds red, mode 0 multiplies it away.
    for (int mode : {1, 0}) {
      SceneBuilder b;
      testing::Light red = circle_light(50, 1, 0).rgb(255, 0, 0);
      b.color({0, 0, 1, 1}).light(mode ? red.additive(1) : red.multiplying(1)).at(0, 0);
      const auto c = shade_all(form, b)[0];
      EXPECT_NEAR(c->r, mode ? 1.0 : 0.0, 1e-9);
      EXPECT_NEAR(c->b, 0.0, 1e-9);
      EXPECT_NEAR(c->a, 1.0, 1e-9);
    }
    // Texel (255, 255, 255, 128), colour (255, 128, 0), intensity 1: T.a × colour.
    SceneBuilder sprite;
    sprite.texture("spriteLightTexture", 1, 1, {255, 255, 255, 128})
        .light(sprite_light(40, 20).rgb(255, 128, 0))
        .at(5, 5).at(0, 15).at(0.00005f, 0);
    const auto c = shade_all(form, sprite);
    const double a = 128.0 / 255.0;
    EXPECT_NEAR(c[0]->r, a, 1e-7);
    EXPECT_NEAR(c[0]->g, a * a, 1e-7);
    EXPECT_NEAR(c[1]->r, 0.0, 1e-9);  // outside the 20 px height
    SceneBuilder thin;
    thin.light(sprite_light(40, 0.00005f)).at(0, 0);
    EXPECT_NEAR(shade_all(form, thin)[0]->r, 0.0, 1e-12);
  }
}

TEST(ReceiverReference, ShadowBitsPerForm) {
  const struct {
    glm::dvec4 texel;  // bytes
    double id;
    bool lit;
  } cases[] = {
      {{0, 2, 0, 0}, 9, true}, {{0, 1, 0, 0}, 9, false}, {{255, 0, 0, 0}, 0, true}, {{0, 0, 0, 128}, 31, true},
      {{0, 0, 0, 127}, 31, false}, {{0, 0, 4, 0}, 18, true}, {{0, 0, 4, 0}, 17, false},
  };
  for (ShaderForm form : kForms) {
    for (const auto& c : cases) {
      EXPECT_EQ(shadow_bit(form, c.texel / 255.0, c.id), c.lit) << render::shader_form_name(form) << " id " << c.id;
    }
  }
  // Past channel 3 (ids 32 and up) the 3.00 form reads alpha, the 1.00 form reads 0.
  EXPECT_TRUE(shadow_bit(ShaderForm::Glsl300, glm::dvec4(0, 0, 0, 1), 33));
  EXPECT_FALSE(shadow_bit(ShaderForm::Glsl100, glm::dvec4(0, 0, 0, 1), 33));
}

// A soft light at (100, 0) whose shadow map (200 × 1 texels over the world (0, 0)-(200, 100)) is
// dark left of x = 100 and lit right of it: the shadow's edge runs straight up from the light. α = 47 / 100 makes the readings' step 2π / 54, so
// that the edge (at 90°) lies on a step's border and the share along the arc is exact: the part of
// the arc (θ − α to θ + α) right of the edge, through smoothstep.
TEST(ReceiverReference, SoftShadowShareAlongTheArc) {
  constexpr double kAlpha = 0.47;
  for (ShaderForm form : kForms) {
    SCOPED_TRACE(render::shader_form_name(form));
    SceneBuilder b;
    std::vector<std::uint8_t> map(200 * 4, 255);
    for (int x = 0; x < 100; ++x) map[x * 4] = map[x * 4 + 1] = map[x * 4 + 2] = 0;
    b.texture("shadowMap", 200, 1, map).shadows(shadow_mapping({100, 50}, 50, 2, {}, {200, 1}));
    b.light(point_light(90, 100, 1).at(100, 0).source_radius(47)).macro("SOFT_SHADOWS");
    const struct {
      double angle;  // about the light, from the edge towards the dark side
      double share;
    } cases[] = {{-kAlpha, 1}, {-kAlpha / 2, 0.84375}, {0, 0.5}, {kAlpha / 2, 0.15625}, {kAlpha, 0}, {1.2, 0}, {-1.2, 1}};
    for (const auto& c : cases) {
      const double theta = 90 * kDeg + c.angle;
      b.at(static_cast<float>(100 + 50 * std::cos(theta)), static_cast<float>(50 * std::sin(theta)));
    }
    std::vector<double> want;
    for (const auto& c : cases) want.push_back(c.share);
    expect_values(reds(form, b), want, 1e-6);

    // Without a size the light's own bit at the pixel decides, as for any hard light; edit mode
    // shows it unshadowed.
    SceneBuilder hard = b;
    hard.mend([](ReceiverBlocks& p) { p.uniforms.lightParamsArr[0].z = 0; });
    SceneBuilder edit = b;
    edit.edit_mode();
    expect_values(reds(form, hard), {1, 1, 1, 0, 0, 0, 1});  // the pixel at 90° lies on x = 100: lit
    expect_values(reds(form, edit), {1, 1, 1, 1, 1, 1, 1});
  }
}

TEST(ReceiverReference, SwitchesAndKindCodes) {
  for (ShaderForm form : kForms) {
    SCOPED_TRACE(render::shader_form_name(form));
    const auto one = [&](SceneBuilder b) { return shade_all(form, b.at(0, 0))[0].value(); };
    const auto circle = [] { return circle_light(50, 1, 0); };
    {  // lighting off (mend: just off 0): texture × vertex colour, whatever else is set
      SceneBuilder b;
      b.light(circle()).ambient().color({0.5f, 0.25f, 1, 0.75f});
      b.mend([](ReceiverBlocks& p) { p.params.lightOnOff = 0.00005f; });
      const glm::dvec4 c = one(b);
      EXPECT_NEAR(c.r, 0.5, 1e-7);
      EXPECT_NEAR(c.a, 0.75, 1e-7);
    }
    {  // ambient alone: colour × intensity × base
      SceneBuilder b;
      b.ambient({1, 0.5f, 0.25f, 1}).color({0.5f, 1, 1, 0.5f});
      const glm::dvec4 c = one(b);
      EXPECT_NEAR(c.r, 0.2, 1e-7);
      EXPECT_NEAR(c.g, 0.2, 1e-7);
      EXPECT_NEAR(c.a, 0.5, 1e-7);
    }
    // Kind decoding (mends: codes packing never writes): −0.3 is a point light, −0.5, 1.5, 4.5,
    // 5.5 and 6 contribute nothing (a circle light carries the codes, lit with code 4).
    for (float kind : {-0.5f, 1.5f, 2.5f, 4.5f, 5.5f, 6.0f, -1.0f}) {
      SceneBuilder b;
      b.light(circle()).mend(kind_code(0, kind));
      EXPECT_NEAR(one(b).r, 0.0, 1e-12) << "kind " << kind;
    }
    {
      SceneBuilder b;
      b.light(point_light(10, 20, 1).sector(-229.2f, 229.2f)).mend(kind_code(0, -0.3f));
      EXPECT_NEAR(one(b).r, 1.0, 1e-9);
    }
    {  // fractional lightCount 1.5 (mend) evaluates slots 0 and 1
      SceneBuilder b;
      b.light(circle()).light(circle()).light(circle());
      b.mend([](ReceiverBlocks& p) { p.params.lightCount = 1.5f; });
      EXPECT_NEAR(one(b).r, 2.0, 1e-9);
    }
  }
}

TEST(ReceiverReference, CustomPolygonNumberingPerForm) {
  // Kind-5 lights in slots 2 and 6 with a sprite light in slot 4: polygons 0 and 1. The 3.00 form
  // follows customTextureIndexArr, the 1.00 form ignores it. Mends: the indices swapped, and each
  // light's reach widened to cover the other's polygon.
  SceneBuilder b;
  const auto none = [&] { b.light(circle_light(1, 0, 0).additive(0)); };
  none();
  none();
  b.light(custom_polygon_light({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, 1, 0.5f).rgb(255, 0, 0));  // a square
  none();
  b.light(sprite_light(0.00001f, 1));
  none();
  b.light(custom_polygon_light({{100, 0}, {200, 0}, {150, 100}}, 1, 0.5f).rgb(0, 255, 0));  // a triangle to the right
  b.at(0, 0).at(150, 30).at(50, 50);
  b.mend([](ReceiverBlocks& p) {
    p.uniforms.customTextureIndexArr[0] = {1, 0, 0, 0};
    p.parametric.lightExtraDataArr[2].w = 300;
    p.parametric.lightExtraDataArr[6].w = 300;
  });
  const auto gl3 = shade_all(ShaderForm::Glsl300, b);
  const auto gl1 = shade_all(ShaderForm::Glsl100, b);
  // 1.00: red light → square, green light → triangle.
  EXPECT_NEAR(gl1[0]->r, 1.0, 1e-9);
  EXPECT_NEAR(gl1[1]->g, 1.0, 1e-9);
  EXPECT_NEAR(gl1[2]->r + gl1[2]->g, 0.0, 1e-12);
  // 3.00 with the swapped index: red light → triangle; the green one has 3 vertices of the square.
  EXPECT_NEAR(gl3[1]->r, 1.0, 1e-9);
  EXPECT_NEAR(gl3[0]->r, 0.0, 1e-12);
  EXPECT_NEAR(gl3[0]->g, 1.0, 1e-9);
}

TEST(ReceiverReference, NormalMapLeansOffFlat) {
  for (ShaderForm form : kForms) {
    SceneBuilder b;
    b.normal_map(1, 1, {128, 128, 255, 255}).light(circle_light(100, 1, 0)).at(-50, -50).at(50, 50);
    const auto c = shade_all(form, b);
    // The normal leans 0.0055 towards +x, +y: lit only from a light on that side.
    EXPECT_GT(c[0]->r, 0.003);
    EXPECT_LT(c[0]->r, 0.0056);
    EXPECT_NEAR(c[1]->r, 0.0, 1e-12);
    b.mend([](ReceiverBlocks& p) { p.params.useNormalMap = 0.9999f; });  // not exactly 1: off
    EXPECT_NEAR(shade_all(form, b)[1]->r, 1.0, 1e-12);
  }
}

TEST(ReceiverReference, UnknownNamesAndSizesAreErrors) {
  ReceiverUniforms u;
  const double four[] = {1, 2, 3, 4};
  EXPECT_EQ(set_receiver_uniform(u, "nope", std::span<const double>(four, 1)).message(), "unknown uniform 'nope'");
  EXPECT_EQ(set_receiver_uniform(u, "lightCount", four).message(), "uniform 'lightCount' takes 1 values, got 4");
  EXPECT_EQ(set_receiver_uniform(u, "ambientColor", std::span<const double>(four, 3)).message(),
            "uniform 'ambientColor' takes 4 values, got 3");
  EXPECT_TRUE(set_receiver_uniform(u, "customTextureIndexArr", four).ok());
}

}  // namespace
}  // namespace orvanta::lighting
