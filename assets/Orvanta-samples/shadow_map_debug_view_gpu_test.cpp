// The shadow-map debug view's material on the GPU, in both shader forms (the page runs the 1.00
// form on WebGL 1): each texel of a shadow map drawn through it, one pixel per texel, over a table
// of bit patterns — which light id each bit stands for, how several mix, the near black of no
// bit, and the alpha channel, whose clear value 255 is no light's.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/Orvanta-samples/shadow_map_debug_view.h"
#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"

namespace orvanta::app {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct TexelCase {
  const char* what;
  Rgba texel;                          // the shadow map's bytes r, g, b, a
  std::array<std::uint8_t, 3> shown;   // what the view paints, within 1 per channel
};

// Hues by light id, spread by the golden ratio: id 0 red, 1 azure, 8 rose, 23 chartreuse, 25
// spring green; a mix is their mean.
const TexelCase kCases[] = {
    {"no bit: near black", {0, 0, 0, 255}, {15, 15, 15}},
    {"id 0 (bit 0 of red)", {1, 0, 0, 255}, {255, 0, 0}},
    {"id 1 (bit 1 of red)", {2, 0, 0, 255}, {0, 74, 255}},
    {"ids 0 and 1: the mean of their hues", {3, 0, 0, 255}, {128, 37, 128}},
    {"id 8 (bit 0 of green)", {0, 1, 0, 255}, {255, 0, 85}},
    {"id 23 (bit 7 of blue)", {0, 0, 128, 255}, {181, 255, 0}},
    {"id 25 (bit 1 of alpha, below the clear value)", {0, 0, 0, 2}, {0, 255, 180}},
    {"ids 25 to 31 (alpha 254)", {0, 0, 0, 254}, {120, 150, 115}},
    {"ids 0, 8, 16 and 24: bit 0 of every channel", {1, 1, 1, 1}, {255, 0, 128}},
    {"alpha at its clear value is no light's", {1, 0, 0, 255}, {255, 0, 0}},
};

using ShadowMapDebugViewGpu = render::testing::GpuTest;

TEST_P(ShadowMapDebugViewGpu, PaintsEachLightsBitInItsHue) {
  auto effect = parse(shadow_map_debug_effect(), "shadow-map-debug.effect");
  ASSERT_TRUE(effect);
  const int n = static_cast<int>(std::size(kCases));
  std::vector<std::uint8_t> bytes;
  for (const TexelCase& c : kCases) bytes.insert(bytes.end(), c.texel.begin(), c.texel.end());
  auto map = device().create_texture({n, 1, render::Filter::Nearest, render::Wrap::Clamp}, bytes);
  ASSERT_TRUE(map.ok()) << map.message();

  render::MaterialInstance material(effect);
  ASSERT_TRUE(material.set_texture("shadowMap", *map).ok());
  const render::RenderTargetHandle target = make_target(n, 1);
  render::DrawList2D list;
  render::DrawItem2D item;
  item.material = &material;
  ASSERT_TRUE(list.add_quad(item, render::quad(0, 0, static_cast<float>(n), 1)).ok());
  render::RenderPipeline pipeline(device());
  const render::CameraView camera = render::testing::pixel_camera(target, n, 1, render::ClearFlags::SOLID_COLOR);
  const Status drawn = pipeline.render({std::span<const render::CameraView>(&camera, 1), &list, {}});
  ASSERT_TRUE(drawn.ok()) << drawn.message();

  auto pixels = device().read_pixels(target, {0, 0, n, 1});
  ASSERT_TRUE(pixels.ok()) << pixels.message();
  for (int i = 0; i < n; ++i) {
    const TexelCase& c = kCases[i];
    const Rgba got = pixels->at(i, 0);
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(got[k] - c.shown[k]), 1) << c.what << ", channel " << k;
    EXPECT_EQ(got[3], 255) << c.what << ": the view is opaque";
  }
}

INSTANTIATE_FOR_BOTH_FORMS(ShadowMapDebugViewGpu);

}  // namespace
}  // namespace orvanta::app
