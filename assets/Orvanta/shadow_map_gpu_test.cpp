// The shadow map's bit encoding, drawn on the GPU in both shader forms through the real
// light-shadow-mesh effect (shadow_map_harness), over a table of cases: which bit each light id
// owns, how covers add up, what the alpha channel keeps, ids that own no bit, and where world
// points land on the map. Also the effect's declarations and pass state, and the harness's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "engine/render/effect_source.h"
#include "engine/render/test_support/gpu_test.h"
#include "assets/Orvanta/testing/shadow_map_harness.h"

namespace orvanta::lighting::testing {
namespace {

using render::ShaderForm;

// Unless a case says otherwise: a 16 × 16 map over world (-8, -8)–(8, 8), one unit per pixel, so
// pixel (i, j) has its centre at world (i - 7.5, j - 7.5).
constexpr int kSide = 16;
constexpr float kHalf = 8;
constexpr ShadowMapTexel kClear{0, 0, 0, 255};

// The whole default view as two triangles that share the diagonal (-8, -8)–(8, 8), which passes
// through the centres of the pixels (i, i).
ShadowMeshDraw cover(float source_id) {
  return {source_id, {{{{-kHalf, -kHalf}, {kHalf, -kHalf}, {kHalf, kHalf}}}, {{{-kHalf, -kHalf}, {kHalf, kHalf}, {-kHalf, kHalf}}}}, {}};
}

ShadowMeshDraw triangle(float source_id, glm::vec2 a, glm::vec2 b, glm::vec2 c) { return {source_id, {{{a, b, c}}}, {}}; }

struct Probe {
  glm::vec2 point;
  ShadowMapTexel expected;
};

struct Case {
  std::string name;
  std::vector<ShadowMeshDraw> meshes;
  std::vector<Probe> probes;
  int width = kSide, height = kSide;
  ShadowMapView view{{0, 0}, kHalf};
};

// Points spread over the default map: corners, centre and on the shared diagonal.
std::vector<Probe> everywhere(ShadowMapTexel expected) {
  std::vector<Probe> probes;
  for (glm::vec2 p : {glm::vec2{-7.5f, -7.5f}, glm::vec2{7.5f, -7.5f}, glm::vec2{-7.5f, 7.5f}, glm::vec2{7.5f, 7.5f},
                      glm::vec2{0.5f, 0.5f}, glm::vec2{-3.2f, 5.9f}, glm::vec2{6.1f, -2.4f}}) {
    probes.push_back({p, expected});
  }
  return probes;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"NoMeshLeavesTheClearValue", {}, everywhere(kClear)});
  // Each shared-diagonal pixel is covered by exactly one of the two triangles, or R would be 0 or 2.
  out.push_back({"QuadCoversItsSharedEdgeOnce", {cover(0)}, everywhere({1, 0, 0, 0})});
  out.push_back({"Lights0And9SetBit0OfRedAndBit1OfGreen", {cover(0), cover(9)}, everywhere({1, 2, 0, 0})});
  {
    std::vector<ShadowMeshDraw> lights;
    for (int id = 0; id < 8; ++id) lights.push_back(cover(static_cast<float>(id)));
    out.push_back({"Lights0To7FillRed", lights, everywhere({255, 0, 0, 0})});
  }
  {
    std::vector<ShadowMeshDraw> lights;
    for (int id = 8; id < 24; ++id) lights.push_back(cover(static_cast<float>(id)));
    out.push_back({"Lights8To23FillGreenAndBlue", lights, everywhere({0, 255, 255, 0})});
  }
  // One light per channel; the last is in alpha, so alpha keeps its bit.
  out.push_back({"OneLightPerChannel", {cover(1), cover(10), cover(20), cover(27)}, everywhere({2, 4, 16, 8})});
  // Alpha is replaced, not summed: only the last light's bit remains.
  out.push_back({"AlphaKeepsOnlyTheLastFragment", {cover(24), cover(31)}, everywhere({0, 0, 0, 128})});
  out.push_back({"Light3AfterLight25ZeroesAlpha", {cover(25), cover(3)}, everywhere({8, 0, 0, 0})});
  out.push_back({"Light25AfterLight3KeepsItsBit", {cover(3), cover(25)}, everywhere({8, 0, 0, 2})});
  // Two covers by light 2 carry into bit 3: the pixel reads as light 3 lit and light 2 blocked.
  // The lower-left half (x + y < 0) and the lower-right half (x > y) overlap below both diagonals.
  out.push_back({"TwoCoversByOneLightCarry",
                 {{2, {{{{-8, -8}, {8, -8}, {-8, 8}}}, {{{-8, -8}, {8, -8}, {8, 8}}}}, {}}},
                 {{{0.5f, -6.5f}, {8, 0, 0, 0}},
                  {{-6.5f, 3.5f}, {4, 0, 0, 0}},
                  {{6.5f, 3.5f}, {4, 0, 0, 0}},
                  {{0.5f, 6.5f}, kClear}}});
  out.push_back({"IdsOutsideTheRangeLeaveAClearMapAlone",
                 {cover(-1), cover(32), cover(-0.5f), cover(40), cover(1e9f), cover(-1e9f)},
                 everywhere(kClear)});
  out.push_back({"IdsOutsideTheRangeLeaveEarlierBitsAlone",
                 {cover(2), cover(27), cover(-1), cover(32)},
                 everywhere({4, 0, 0, 8})});
  // The integer part counts.
  out.push_back({"FractionalIdsTruncate", {cover(8.9f)}, everywhere({0, 1, 0, 0})});
  out.push_back({"Id31Point99IsLight31", {cover(31.99f)}, everywhere({0, 0, 0, 128})});
  // A 32 × 16 map over x 60 to 140, y -70 to -30 (2.5 units per pixel, square pixels); a light-4
  // triangle in the bottom-left corner only. A wrong aspect, flipped rows or an off-centre view
  // would put it elsewhere.
  {
    Case c{"WorldPointsLandOnTheirPixels",
           {triangle(4, {60, -70}, {80, -70}, {60, -60})},
           {{{61, -69}, {16, 0, 0, 0}},
            {{65, -66}, {16, 0, 0, 0}},
            {{75, -69}, {16, 0, 0, 0}},
            {{61.2f, -61.2f}, {16, 0, 0, 0}},
            {{78, -62}, kClear},
            {{85, -69}, kClear},
            {{61, -31}, kClear},
            {{139, -69}, kClear},
            {{139, -31}, kClear},
            {{100, -50}, kClear}}};
    c.width = 32;
    c.height = 16;
    c.view = {{100, -50}, 20};
    out.push_back(c);
  }
  // USE_LOCAL: local triangles in the lower-left quarter, moved by the world matrix to the upper right.
  {
    ShadowMeshDraw moved{5, {{{{-8, -8}, {0, -8}, {0, 0}}}, {{{-8, -8}, {0, 0}, {-8, 0}}}}, glm::translate(glm::mat4(1.0f), {8, 8, 0})};
    out.push_back({"WorldMatrixMovesTheMesh", {moved}, {{{4.5f, 4.5f}, {32, 0, 0, 0}}, {{-4.5f, -4.5f}, kClear}, {{4.5f, -4.5f}, kClear}}});
  }
  return out;
}

class ShadowMapEncoding : public render::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto effect = load_shadow_mesh_effect();
    ASSERT_TRUE(effect.ok()) << effect.message();
    effect_ = *effect;
  }
  std::shared_ptr<const render::Effect> effect_;
};

std::string texel_text(const ShadowMapTexel& t) {
  return "(" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + ", " + std::to_string(t[3]) + ")";
}

TEST_P(ShadowMapEncoding, EveryCaseReadsItsBytes) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ShadowMapRequest request;
    request.width = c.width;
    request.height = c.height;
    request.view = c.view;
    request.meshes = c.meshes;
    for (const Probe& p : c.probes) request.points.push_back(p.point);
    auto texels = draw_shadow_map(device(), effect_, request);
    ASSERT_TRUE(texels.ok()) << texels.message();
    ASSERT_EQ(texels->size(), c.probes.size());
    for (size_t i = 0; i < c.probes.size(); ++i) {
      const Probe& p = c.probes[i];
      EXPECT_EQ(texel_text((*texels)[i]), texel_text(p.expected)) << "at (" << p.point.x << ", " << p.point.y << ")";
    }
  }
}

INSTANTIATE_FOR_BOTH_FORMS(ShadowMapEncoding);

// The effect file's declarations: what the lighting system and the harness rely on.
TEST(ShadowMeshEffect, DeclaresOnePassWithItsStateMacroAndParams) {
  auto effect = load_shadow_mesh_effect();
  ASSERT_TRUE(effect.ok()) << effect.message();
  const render::EffectDesc& desc = (*effect)->desc();
  EXPECT_EQ(desc.name, "../Orvanta/light-shadow-mesh");
  ASSERT_EQ(desc.techniques.size(), 1u);
  ASSERT_EQ(desc.techniques[0].passes.size(), 1u);
  const render::PassDesc& pass = desc.techniques[0].passes[0];
  EXPECT_EQ(pass.vertex, "mesh-vs");
  EXPECT_EQ(pass.fragment, "mesh-fs");

  render::PassState state;
  state.blend = true;
  state.color = {render::BlendFactor::One, render::BlendFactor::One, render::BlendOp::Add};
  state.alpha = {render::BlendFactor::One, render::BlendFactor::Zero, render::BlendOp::Add};
  state.write_mask = 0xF;
  state.cull = render::CullMode::None;
  state.depth_test = false;
  state.depth_write = false;
  EXPECT_TRUE(pass.state == state);

  ASSERT_EQ(pass.macros.size(), 1u);
  EXPECT_EQ(pass.macros[0].name, "USE_LOCAL");
  EXPECT_FALSE(pass.macros[0].default_on);

  const render::PassUniforms& u = pass.uniforms;
  EXPECT_TRUE(u.textures.empty());
  ASSERT_EQ(u.blocks.size(), 1u);
  EXPECT_EQ(u.blocks[0].name, "PARAMS");
  ASSERT_EQ(u.uniforms.size(), 2u);
  const int color = u.find_uniform("color");
  const int source_id = u.find_uniform("sourceId");
  ASSERT_GE(color, 0);
  ASSERT_GE(source_id, 0);
  const render::UniformSlot& c = u.uniforms[static_cast<size_t>(color)];
  const render::UniformSlot& s = u.uniforms[static_cast<size_t>(source_id)];
  EXPECT_EQ(c.type, render::UniformType::Vec4);
  EXPECT_TRUE(c.in_glsl300);
  EXPECT_FALSE(c.in_glsl100);
  EXPECT_EQ(s.type, render::UniformType::Float);
  EXPECT_TRUE(s.in_glsl300);
  EXPECT_TRUE(s.in_glsl100);

  // Defaults: color (0, 0, 0, 1), sourceId 0.
  const std::vector<std::byte>& defaults = u.block_defaults[0];
  auto at = [&](uint32_t offset) {
    float v;
    std::memcpy(&v, defaults.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(at(c.offset), 0.0f);
  EXPECT_EQ(at(c.offset + 4), 0.0f);
  EXPECT_EQ(at(c.offset + 8), 0.0f);
  EXPECT_EQ(at(c.offset + 12), 1.0f);
  EXPECT_EQ(at(s.offset), 0.0f);
}

TEST(ShadowMapHarness, WorldPointsMapToPixelsFromTheBottomLeft) {
  const ShadowMapView view{{100, -50}, 20};  // 32 × 16: x 60 to 140, y -70 to -30
  struct Row {
    glm::vec2 point;
    std::optional<std::array<int, 2>> pixel;
  };
  const Row rows[] = {
      {{60, -70}, std::array<int, 2>{0, 0}},
      {{62.49f, -67.51f}, std::array<int, 2>{0, 0}},
      {{62.5f, -67.5f}, std::array<int, 2>{1, 1}},
      {{100, -50}, std::array<int, 2>{16, 8}},
      {{139.99f, -30.01f}, std::array<int, 2>{31, 15}},
      {{140, -50}, std::nullopt},  // the right edge belongs to no pixel
      {{100, -30}, std::nullopt},  // nor does the top one
      {{59.99f, -50}, std::nullopt},
      {{100, -70.01f}, std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(world_to_pixel(view, 32, 16, r.point), r.pixel) << "(" << r.point.x << ", " << r.point.y << ")";
  }
}

TEST(ShadowMapHarness, RefusesRequestsItCannotDraw) {
  const auto base = [] {
    ShadowMapRequest r;
    r.width = 16;
    r.height = 8;
    r.view = {{0, 0}, 4};
    r.points = {{0, 0}};
    return r;
  };
  struct Row {
    const char* name;
    ShadowMapRequest request;
    std::string message;
  };
  std::vector<Row> rows;
  {
    ShadowMapRequest r = base();
    r.width = 0;
    rows.push_back({"ZeroWidth", r, "the map's width and height must be 1 to 4096 pixels, got 0x8"});
  }
  {
    ShadowMapRequest r = base();
    r.height = 4097;
    rows.push_back({"TooTall", r, "the map's width and height must be 1 to 4096 pixels, got 16x4097"});
  }
  {
    ShadowMapRequest r = base();
    r.view.half_height = 0;
    rows.push_back({"FlatView", r, "the view's half height must be a positive number, got 0"});
  }
  {
    ShadowMapRequest r = base();
    r.meshes.push_back(triangle(0, {0, 0}, {1, 0}, {0, INFINITY}));
    rows.push_back({"InfiniteCorner", r, "mesh 0, triangle 0: corners must be finite"});
  }
  {
    ShadowMapRequest r = base();
    r.points.push_back({8, 0});
    rows.push_back({"PointOnTheRightEdge", r, "point 1 (8, 0) is outside the map (x -8 to 8, y -4 to 4, upper ends excluded)"});
  }
  for (const Row& r : rows) {
    const Status s = check_shadow_map_request(r.request);
    ASSERT_FALSE(s.ok()) << r.name;
    EXPECT_EQ(s.message(), r.message) << r.name;
  }
  EXPECT_TRUE(check_shadow_map_request(base()).ok());
}

}  // namespace
}  // namespace orvanta::lighting::testing
