// The built-in sprite effect in both forms: texture × vertex colour blended source-over, with
// USE_LOCAL (positions through cc_matWorld) and TWO_COLORED (the dark colour of a_color2).
#include "engine/renderers/builtin_effects.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"

namespace orvanta::engine {
namespace {

using Px = std::array<std::uint8_t, 4>;

// A class of its own gives the suite its name and lets it be instantiated apart from other GpuTest
// suites.
class BuiltinSpriteEffect : public render::testing::GpuTest {};

TEST_P(BuiltinSpriteEffect, DrawsTextureTimesColourWithItsMacros) {
  auto effect = builtin_effect(kBuiltinSpriteEffect);
  ASSERT_TRUE(effect.ok()) << effect.message();
  // A 1 × 1 texture of (200, 100, 50, 255) under a quad over the 2 × 2 target's left column,
  // drawn over a clear of (0, 0, 255, 255).
  const std::uint8_t texel[4] = {200, 100, 50, 255};
  auto texture = device().create_texture({1, 1, render::Filter::Nearest, render::Wrap::Clamp}, texel);
  ASSERT_TRUE(texture.ok());
  const render::RenderTargetHandle target = make_target(2, 2);
  render::RenderPipeline pipeline(device());

  struct Case {
    const char* name;
    bool two_colored, use_local;
    render::Rgba8 color, dark;
    Px left, right;
  };
  // Expected bytes for the left and right pixel. Colour: green is 100 × 128 / 255 ≈ 50. Half
  // alpha: blue is 50 × 0.502 + 255 × 0.498 ≈ 152, the clear colour showing through. Two colours:
  // the dark red adds 255 − 200 = 55 to the texel's 200 and gives 255, while green and blue have
  // no dark part and stay 100 and 50.
  const Case cases[] = {
      {"texture × colour", false, false, {255, 128, 255, 255}, {}, {200, 50, 50, 255}, {0, 0, 255, 255}},
      {"half alpha blends over the clear colour", false, false, {255, 255, 255, 128}, {}, {100, 50, 152, 255},
       {0, 0, 255, 255}},
      // rgb = ((a − 1) × dark.a + 1 − texel) × dark + texel × colour, with a = 1.
      {"two colours", true, false, {255, 255, 255, 255}, {255, 0, 0, 255}, {255, 100, 50, 255}, {0, 0, 255, 255}},
      {"local positions move by the world matrix", false, true, {255, 255, 255, 255}, {}, {0, 0, 255, 255},
       {200, 100, 50, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new instance per case, with both macros set explicitly, keeps one case's settings out of
    // the next.
    render::MaterialInstance material(*effect);
    ASSERT_TRUE(material.set_macro("TWO_COLORED", c.two_colored).ok());
    ASSERT_TRUE(material.set_macro("USE_LOCAL", c.use_local).ok());
    render::DrawList2D list;
    render::DrawItem2D item;
    item.material = &material;
    item.texture = *texture;
    // One unit to the right is one pixel here, so the quad leaves the left column and covers the
    // right one.
    if (c.use_local) item.world = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    if (c.two_colored) {
      // The same 1 × 2 rectangle as the quad below, written out by hand because its vertices also
      // carry the dark colour.
      const render::Vertex2DTwoColor v[4] = {{0, 0, 0, 0, 0, c.color, c.dark}, {1, 0, 0, 1, 0, c.color, c.dark},
                                             {1, 2, 0, 1, 1, c.color, c.dark}, {0, 2, 0, 0, 1, c.color, c.dark}};
      ASSERT_TRUE(list.add(item, v, indices).ok());
    } else {
      ASSERT_TRUE(list.add_quad(item, render::quad(0, 0, 1, 2, c.color)).ok());
    }
    const render::CameraView camera =
        render::testing::pixel_camera(target, 2, 2, render::ClearFlags::SOLID_COLOR, {0, 0, 1, 1});
    ASSERT_TRUE(pipeline.render({std::span<const render::CameraView>(&camera, 1), &list, {}}).ok());
    // One row of two pixels is enough, since the quad spans the full height of the target.
    auto pixels = device().read_pixels(target, {0, 0, 2, 1});
    ASSERT_TRUE(pixels.ok());
    for (int x = 0; x < 2; ++x) {
      const Px got = pixels->at(x, 0), want = x == 0 ? c.left : c.right;
      // A tolerance of 1 absorbs rounding in the blend, where exact results such as 152.1 fall
      // between two bytes.
      for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], want[ch], 1) << "x " << x << " channel " << ch;
    }
  }
  device().destroy(*texture);
}

// A plain TEST without the GPU fixture, so it also runs where no EGL display exists.
TEST(BuiltinEffects, UnknownNamesAreRefused) {
  EXPECT_TRUE(builtin_effect_source("nope").empty());
  auto effect = builtin_effect("nope");
  ASSERT_FALSE(effect.ok());
  EXPECT_EQ(effect.message(), "no built-in effect 'nope'");
}

INSTANTIATE_FOR_BOTH_FORMS(BuiltinSpriteEffect);

}  // namespace
}  // namespace orvanta::engine
