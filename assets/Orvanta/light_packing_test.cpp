/*
 * Checks the packing on the CPU alone, against values written out in the tests. Most cases take
 * one fixture light with the fields of every kind filled, change what is under test, pack it
 * through a helper that chooses all lights in order, and read the slots and counts back from the
 * returned blocks. Angles are expected through a float constant while the packer converts in
 * double, so computed values get a tolerance; copied, cleared and default values are mostly
 * compared exactly. The last test holds the structs against the render layer's own std140
 * calculation.
 */
#include "assets/Orvanta/light_packing.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/std140.h"

namespace orvanta::lighting {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

::testing::AssertionResult near4(const Vec4f& got, const Vec4f& want, float eps = 1e-4f) {
  // A NaN difference fails `<=`, so a NaN in any component counts as a mismatch.
  if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps && std::fabs(got.z - want.z) <= eps &&
      std::fabs(got.w - want.w) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                       << "), want (" << want.x << ", " << want.y << ", " << want.z << ", "
                                       << want.w << ")";
}

// All the output of one packing, kept together so that a test can hand the same blocks to
// pack_lights() a second time.
struct Packed {
  LightUniformsBlock u;
  LightParametricBlock p;
  ParamsBlock params;
  PackResult result;
};

// Chooses every light in index order, so a light's slot equals its index in `lights` until a light
// is skipped or the slots run out.
Packed pack(const std::vector<LightInput>& lights, int max_custom = kMaxCustomPolygons) {
  std::vector<std::uint32_t> all(lights.size());
  std::iota(all.begin(), all.end(), 0u);
  Packed out;
  out.result = pack_lights(lights, all, out.u, out.p, out.params, max_custom);
  return out;
}

TEST(KindCode, DecodesOnlyCodesStrictlyWithinHalfOfAKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // −0.49 rounds to −0.0, which is not below 0, so it gives kind 0. −0.7 rounds to −1 and lies
  // only 0.3 away, so it is the range test that refuses it. −0.5 and 5.5 round away from zero to
  // −1 and 6, exactly 0.5 off, and fail the strict comparison.
  struct Case {
    double code;
    int kind;  // -1: contributes nothing
  } cases[] = {{-1.0, -1}, {-0.7, -1}, {-0.5, -1}, {-0.49, 0}, {0.0, 0},  {0.49, 0}, {0.5, -1},
               {1.0, 1},   {1.5, -1},  {1.51, 2},  {3.2, 3},    {4.5, -1}, {5.49, 5}, {5.5, -1},
               {6.0, -1},  {nan, -1},  {inf, -1},  {-inf, -1}};
  for (const Case& c : cases) {
    const std::optional<LightKind> kind = decode_kind_code(c.code);
    ASSERT_EQ(kind.has_value(), c.kind >= 0) << "code " << c.code;
    if (kind) EXPECT_EQ(static_cast<int>(*kind), c.kind) << "code " << c.code;
  }
}

// One light of every kind at (100, -40), turned by θ = 30° (so φ = −30°), light id 7.
LightInput base(double kind) {
  LightInput l;
  l.kind_code = kind;
  l.position = {100, -40};
  l.rotation = 30;
  l.light_id = 7;
  // 51 / 255 = 0.2 checks the scaling. The alpha of 128 must not reach the block, where the fourth
  // component is a constant 1.
  l.color = {255, 51, 0, 128};
  l.intensity = 1.3f;
  // The fields of all kinds are set at once, so a packing branch that reads another kind's field
  // tends to give a wrong number instead of a zero that happens to match.
  l.inner_radius = 204.5f, l.outer_radius = 222.8f, l.falloff = 5;
  l.inner_angle_start = -14, l.inner_angle_end = 34.4f, l.outer_angle_start = -18, l.outer_angle_end = 38.4f;
  l.rect_size = {150, 120};
  l.uv_origin = {0.25f, 0.5f}, l.uv_size = {0.25f, 0.125f};
  l.radius = 137.915f, l.sides = 5, l.rect_width = 590.7f, l.rect_height = 5.2f;
  l.falloff_range = 47, l.falloff_exponent = 2;
  l.vertices = {glm::vec2{-50, -50}, {-50, 50}, {169.3f, 135}, {120.9f, -124.4f}};
  l.vertex_count = 4;
  // The mean of the four vertices above: (−50 − 50 + 169.3 + 120.9) / 4 = 47.55 and (−50 + 50 +
  // 135 − 124.4) / 4 = 2.65. Packing copies it without working it out again, so it has to be kept
  // in step by hand.
  l.vertex_mean = {47.55f, 2.65f};
  return l;
}

TEST(Packing, WritesEachKindsSlotAsTheShaderReadsIt) {
  // About 0.866 and −0.5: a packer that used +θ would give a sine of the wrong sign.
  const float c = std::cos(-30 * kDeg), s = std::sin(-30 * kDeg);
  // Kind 5 stores the falloff range before the exponent (47, 2), the reverse of kinds 2 to 4 (2,
  // 47), so the two orders must not be unified here alone.
  struct Case {
    int kind;
    int blend;
    Vec4f e, f;
  } cases[] = {
      {0, 0, {204.5f, -14 * kDeg, 34.4f * kDeg, 5}, {-18 * kDeg, 38.4f * kDeg, 222.8f, -30 * kDeg}},
      {1, 1, {c, s, 150, 120}, {0.25f, 0.5f, 0.25f, 0.125f}},
      {2, 0, {137.915f, 5, c, s}, {2, 47, 0, 0}},
      {3, 2, {590.7f, 5.2f, c, s}, {2, 47, 0, 0}},
      {4, 0, {137.915f, 0, c, s}, {2, 47, 0, 0}},
      {5, 0, {4, 47, 2, 137.915f}, {c, s, 47.55f, 2.65f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    LightInput l = base(k.kind);
    l.blend_mode = k.blend;
    const Packed out = pack({l});
    ASSERT_EQ(out.result.light_count, 1);
    EXPECT_EQ(out.params.lightCount, 1.0f);
    EXPECT_TRUE(near4(out.u.lightPositionsArr[0], {100, -40, 7, static_cast<float>(k.kind)}));
    EXPECT_TRUE(near4(out.u.lightColorsArr[0], {1.0f, 0.2f, 0.0f, 1.0f}));
    // Every non-zero blend mode adds: 2 packs as 1.
    EXPECT_TRUE(near4(out.u.lightParamsArr[0], {1.3f, k.blend == 0 ? 0.0f : 1.0f, 0, 0}));
    EXPECT_TRUE(near4(out.p.lightExtraDataArr[0], k.e));
    EXPECT_TRUE(near4(out.p.lightExtraDataArr2[0], k.f));
    EXPECT_EQ(out.result.custom_polygon_count, k.kind == 5 ? 1 : 0);
  }
}

// R.z carries a point light's size to the soft-shadow code; the other kinds cast no shadow, and a
// size that means nothing packs as a hard light.
TEST(Packing, APointLightsSourceRadiusGoesIntoRzAndOnlyIfItIsASize) {
  // The negative and NaN sizes fail the test for being above 0; infinity passes that one and is
  // stopped by the finiteness test. The last row has a usable size and still expects 0 because of
  // its kind.
  struct Case {
    int kind;
    float source_radius;
    float want;
  } cases[] = {
      {0, 12.5f, 12.5f},
      {0, 0, 0},
      {0, -3, 0},
      {0, std::numeric_limits<float>::quiet_NaN(), 0},
      {0, std::numeric_limits<float>::infinity(), 0},
      {4, 12.5f, 0},
  };
  for (const Case& k : cases) {
    LightInput l = base(k.kind);
    l.source_radius = k.source_radius;
    const Packed out = pack({l});
    // Compared exactly, since the size is copied with no scaling.
    EXPECT_EQ(out.u.lightParamsArr[0].z, k.want) << "kind " << k.kind << ", source radius " << k.source_radius;
    EXPECT_EQ(soft_source_radius(l), k.want);
  }
}

TEST(Packing, RotationGivesPhiAsMinusTheta) {
  // Angles are not wrapped: 400° packs as about −6.98 rad, and 360° does not count as unturned
  // although it points the same way as 0°. The smallest angle, 0.001°, gives a φ of about
  // −0.000017, which is still not zero.
  for (float theta : {0.0f, -0.0f, 90.0f, 25.02f, -45.0f, 400.0f, 360.0f, 1e-3f}) {
    SCOPED_TRACE(theta);
    // Kind 0 carries φ itself and kind 4 its cosine and sine, so slots 0 and 1 cover both ways an
    // angle is packed.
    LightInput point = base(0), circle = base(4);
    point.rotation = circle.rotation = theta;
    const Packed out = pack({point, circle});
    const float phi = -theta * kDeg;
    EXPECT_NEAR(out.p.lightExtraDataArr2[0].w, phi, 1e-5f);
    EXPECT_EQ(packs_unturned(point), theta == 0.0f);
    // Negating a zero angle gives −0.0, which compares equal to 0.0, so either sign of zero
    // passes.
    if (theta == 0.0f) EXPECT_EQ(out.p.lightExtraDataArr2[0].w, 0.0f) << "the world's frame exactly";
    EXPECT_NEAR(out.p.lightExtraDataArr[1].z, std::cos(phi), 1e-6f);
    EXPECT_NEAR(out.p.lightExtraDataArr[1].w, std::sin(phi), 1e-6f);
    // The shader's turn (d.x cos φ − d.y sin φ, d.x sin φ + d.y cos φ) brings the light's own +x
    // axis, which points at θ in the world, back onto local +x.
    const float dx = std::cos(theta * kDeg), dy = std::sin(theta * kDeg);
    const float cs = out.p.lightExtraDataArr[1].z, sn = out.p.lightExtraDataArr[1].w;
    // For θ = 90° the axis is (0, 1) with cs = 0 and sn = −1, so the turn gives (0 + 1, 0 + 0) =
    // (1, 0).
    EXPECT_NEAR(dx * cs - dy * sn, 1.0f, 1e-5f);
    EXPECT_NEAR(dx * sn + dy * cs, 0.0f, 1e-5f);
  }
}

// The receiver effect takes a sector as whole from an outer span of 360°, or from outer and inner
// spans of 359.99° both; a point light shades as a full circle only clear of those thresholds by
// more than the GPU's rounding of the packed angles, where the angle code surely agrees.
TEST(Packing, APointLightShadesAsAFullCircleOnlyWhereTheAngleCodeSurelyTakesItWhole) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The margin is 0.001 plus a millionth of the angles' sizes. For 0 to 360 the outer span alone
  // would need 360.00136, so the default row passes through the other test, which needs 359.99136
  // of both spans. A NaN inner angle fails that one too, hence false in spite of the full outer
  // span.
  struct Case {
    float inner_start, inner_end, outer_start, outer_end;
    bool full;
  } cases[] = {
      {0, 360, 0, 360, true},  // the component's default
      {-180, 180, -180, 180, true},
      {10, 370, 10, 370, true},
      {360, 0, 360, 0, true},  // clockwise: the span's size counts
      {0, 720, -90, 810, true},
      {0, 359.995f, 0, 359.995f, true},  // both spans past 359.99
      {0, 359.99f, 0, 359.99f, false},   // at that threshold: within rounding
      {0, 359.98f, 0, 359.98f, false},
      {0, 90, -135.01f, 225.01f, true},    // outer past 360: the inner sector does not matter
      {0, 90, -135, 225, false},           // outer exactly 360 with a partial inner sector
      {0, 90, -134.995f, 224.995f, false}, // outer past 359.99 only
      {0, 359.995f, 0, 90, false},
      {nan, 360, 0, 360, false},
      {0, 360, nan, 360, false},
  };
  for (const Case& c : cases) {
    LightInput l = base(0);
    l.inner_angle_start = c.inner_start, l.inner_angle_end = c.inner_end;
    l.outer_angle_start = c.outer_start, l.outer_angle_end = c.outer_end;
    EXPECT_EQ(shades_as_full_circle(l), c.full)
        << "inner " << c.inner_start << " to " << c.inner_end << ", outer " << c.outer_start << " to " << c.outer_end;
  }
  // These angles pass for a point light, so only the kind can turn the answer to false.
  LightInput circle = base(4);
  circle.inner_angle_start = 0, circle.inner_angle_end = 360, circle.outer_angle_start = 0, circle.outer_angle_end = 360;
  EXPECT_FALSE(shades_as_full_circle(circle)) << "not a point light";
}

TEST(Packing, NumbersCustomPolygonsBySlotOrderSkippingLightsThatGiveNothing) {
  LightInput triangle = base(5);
  // The fourth vertex lies past vertex_count; its (99, 99) would show up in the edges if packing
  // read it.
  triangle.vertices = {glm::vec2{0, 0}, {10, 0}, {0, 20}, {99, 99}};
  triangle.vertex_count = 3;
  LightInput two_points = base(5);
  // The fixture's four vertices stay in the array: the count alone decides that this light is left
  // out.
  two_points.vertex_count = 2;
  // slots: 0 point, 1 point, 2 point, 3 custom(quad), [4.5 skipped], [2-vertex custom skipped],
  // 4 circle, 5 circle, 6 circle, 7 custom(triangle)
  const Packed out = pack({base(0), base(0), base(0), base(5), base(4.5), two_points, base(4), base(4), base(4), triangle});
  ASSERT_EQ(out.result.light_count, 8);
  EXPECT_EQ(out.result.custom_polygon_count, 2);
  EXPECT_EQ(out.params.customPolygonCount, 2.0f);
  EXPECT_EQ(out.u.lightPositionsArr[3].w, 5.0f);
  // The circle follows the quad directly, so the two skipped lights left no gap in the slots.
  EXPECT_EQ(out.u.lightPositionsArr[4].w, 4.0f);
  EXPECT_EQ(out.u.lightPositionsArr[7].w, 5.0f);
  // The floats number custom slots, not light slots: light slots 3 and 7 hold custom polygons 0
  // and 1. Unused floats are 0 as well, so only the count tells them from polygon 0.
  EXPECT_EQ(out.u.customTextureIndexArr[0], (Vec4f{0, 1, 0, 0}));
  // Quad in custom slot 0: vertex j and the edge to vertex j + 1, closed back to vertex 0.
  EXPECT_TRUE(near4(out.p.customArr[0], {-50, -50, 0, 100}));
  EXPECT_TRUE(near4(out.p.customArr[1], {-50, 50, 219.3f, 85}));
  EXPECT_TRUE(near4(out.p.customArr[2], {169.3f, 135, -48.4f, -259.4f}));
  // The next index wraps, (3 + 1) mod 4 = 0, giving the closing edge (−50 − 120.9, −50 + 124.4).
  EXPECT_TRUE(near4(out.p.customArr[3], {120.9f, -124.4f, -170.9f, 74.4f}));
  // Triangle in custom slot 1: three entries, the fourth left empty.
  EXPECT_TRUE(near4(out.p.customArr[4], {0, 0, 10, 0}));
  EXPECT_TRUE(near4(out.p.customArr[5], {10, 0, -10, 20}));
  // The wrap uses the light's own 3 vertices, so this edge runs back to vertex 0: (0 − 0, 0 − 20).
  EXPECT_TRUE(near4(out.p.customArr[6], {0, 20, 0, -20}));
  EXPECT_EQ(out.p.customArr[7], Vec4f{});
  EXPECT_EQ(out.p.lightExtraDataArr[7].x, 3.0f);
}

TEST(Packing, KeepsToTheSlotAndPolygonCapacities) {
  // A custom polygon past the cap takes no light slot either: 18 of them with a cap of 8 give 8
  // lights, not 18.
  struct Case {
    int points, customs, max_custom;
    int want_lights, want_custom;
  } cases[] = {{25, 0, 16, 20, 0}, {0, 18, 16, 16, 16}, {0, 18, 8, 8, 8}, {10, 12, 16, 20, 12}, {3, 2, 8, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, " << c.customs << " customs, cap " << c.max_custom);
    std::vector<LightInput> lights;
    // The custom polygons go first and so get the slots first: with 12 of them and 10 points, all
    // 12 fit and 8 points fill the rest. In the other order only 10 custom polygons would find
    // room.
    for (int i = 0; i < c.customs; ++i) lights.push_back(base(5));
    for (int i = 0; i < c.points; ++i) lights.push_back(base(0));
    const Packed out = pack(lights, c.max_custom);
    EXPECT_EQ(out.result.light_count, c.want_lights);
    EXPECT_EQ(out.params.lightCount, static_cast<float>(c.want_lights));
    EXPECT_EQ(out.result.custom_polygon_count, c.want_custom);
    // Custom index floats count 0, 1, 2 ... up to the used slots and nothing beyond.
    for (int k = 0; k < 16; ++k) {
      const Vec4f& v = out.u.customTextureIndexArr[k / 4];
      // Picks float k out of the vec4s: k = 6 is component y of element 1.
      const float got = k % 4 == 0 ? v.x : k % 4 == 1 ? v.y : k % 4 == 2 ? v.z : v.w;
      EXPECT_EQ(got, k < c.want_custom ? static_cast<float>(k) : 0.0f) << "float " << k;
    }
  }
}

TEST(Packing, ClearsWhatAnEarlierFrameWrote) {
  // The custom polygon comes first, so slot 0 and customArr[0] hold non-zero values before the
  // second call.
  Packed out = pack({base(5), base(2), base(0)});
  const std::vector<std::uint32_t> none;
  out.params.ambientIntensity = 0.7f;  // the system's value: packing leaves it alone
  // With nothing chosen the packing loop never runs, so the zeros checked below come from the
  // reset at the start of pack_lights(). The temporary vector lives until the call has returned,
  // long enough for the span over it.
  pack_lights(std::vector<LightInput>{}, none, out.u, out.p, out.params);
  EXPECT_EQ(out.params.lightCount, 0.0f);
  EXPECT_EQ(out.params.ambientIntensity, 0.7f);
  EXPECT_EQ(out.u.lightPositionsArr[0], Vec4f{});
  EXPECT_EQ(out.p.customArr[0], Vec4f{});
  EXPECT_EQ(out.u.customTextureIndexArr[0], Vec4f{});
}

TEST(Packing, ParamsStartAtTheEffectDefaults) {
  // The members' own initialisers supply these values, so a plain declaration is enough.
  const ParamsBlock p;
  EXPECT_EQ(p.ambientColor, (Vec4f{1, 1, 1, 1}));
  EXPECT_EQ(p.ambientIntensity, 0.4f);
  EXPECT_EQ(p.ambientOnOffResult, 1.0f);
  EXPECT_EQ(p.lightOnOff, 1.0f);
  EXPECT_EQ(p.inEditMode, 1.0f);
  EXPECT_EQ(p.shadowOnOff, 0.0f);
  EXPECT_EQ(p.useNormalMap, 0.0f);
  EXPECT_EQ(p.lightCount, 0.0f);
  EXPECT_EQ(p.shadowMaskArea, Vec4f{});
}

// The structs match the std140 layout that the render layer computes from the GLSL declarations.
TEST(Packing, BlockStructsMatchTheStd140LayoutOfTheDeclarations) {
  using render::UniformType;
  struct Member {
    const char* name;
    UniformType type;
    // The number of elements, or 0 for a member that is not an array.
    uint32_t array;
    std::size_t offset;
  };
  // In std140 an array of vec4 has a stride of 16 bytes, the size of Vec4f, so 20 entries take 320
  // bytes on both sides. The single floats of PARAMS lie 4 bytes apart and end at 84, which the
  // block's alignment rounds up to 96.
  struct Block {
    const char* name;
    std::vector<Member> members;
    std::size_t size;
  } blocks[] = {
      {"LightUniforms",
       {{"lightPositionsArr", UniformType::Vec4, 20, offsetof(LightUniformsBlock, lightPositionsArr)},
        {"lightColorsArr", UniformType::Vec4, 20, offsetof(LightUniformsBlock, lightColorsArr)},
        {"lightParamsArr", UniformType::Vec4, 20, offsetof(LightUniformsBlock, lightParamsArr)},
        {"customTextureIndexArr", UniformType::Vec4, 4, offsetof(LightUniformsBlock, customTextureIndexArr)}},
       sizeof(LightUniformsBlock)},
      {"LightParametric",
       {{"lightExtraDataArr", UniformType::Vec4, 20, offsetof(LightParametricBlock, lightExtraDataArr)},
        {"lightExtraDataArr2", UniformType::Vec4, 20, offsetof(LightParametricBlock, lightExtraDataArr2)},
        {"customArr", UniformType::Vec4, 64, offsetof(LightParametricBlock, customArr)}},
       sizeof(LightParametricBlock)},
      {"PARAMS",
       {{"shadowMaskArea", UniformType::Vec4, 0, offsetof(ParamsBlock, shadowMaskArea)},
        {"shadowMaskOffset", UniformType::Vec4, 0, offsetof(ParamsBlock, shadowMaskOffset)},
        {"ambientColor", UniformType::Vec4, 0, offsetof(ParamsBlock, ambientColor)},
        {"ambientIntensity", UniformType::Float, 0, offsetof(ParamsBlock, ambientIntensity)},
        {"ambientOnOffResult", UniformType::Float, 0, offsetof(ParamsBlock, ambientOnOffResult)},
        {"bitmaskId", UniformType::Float, 0, offsetof(ParamsBlock, bitmaskId)},
        {"useNormalMap", UniformType::Float, 0, offsetof(ParamsBlock, useNormalMap)},
        {"lightCount", UniformType::Float, 0, offsetof(ParamsBlock, lightCount)},
        {"lightOnOff", UniformType::Float, 0, offsetof(ParamsBlock, lightOnOff)},
        {"shadowOnOff", UniformType::Float, 0, offsetof(ParamsBlock, shadowOnOff)},
        {"inEditMode", UniformType::Float, 0, offsetof(ParamsBlock, inEditMode)},
        {"customPolygonCount", UniformType::Float, 0, offsetof(ParamsBlock, customPolygonCount)}},
       sizeof(ParamsBlock)},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.name);
    std::vector<render::UniformDecl> decls;
    // Offsets follow from the order of declaration, so the tables above must list members in the
    // order of the structs.
    for (const Member& m : b.members) decls.push_back({m.name, m.type, m.array, 0});
    const auto layout = render::layout_std140(b.name, decls);
    // The layout is read through right below, so a failure has to stop here. An ASSERT leaves the
    // whole test, and the blocks after this one then go unchecked.
    ASSERT_TRUE(layout.ok()) << layout.message();
    EXPECT_EQ(layout->size, b.size);
    for (const Member& m : b.members) {
      const render::BlockMember* got = layout->find(m.name);
      ASSERT_NE(got, nullptr) << m.name;
      EXPECT_EQ(got->offset, m.offset) << m.name;
    }
  }
}

}  // namespace
}  // namespace orvanta::lighting
