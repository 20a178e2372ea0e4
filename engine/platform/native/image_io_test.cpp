// PNG output of a render texture and image loading: row order and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/platform/native/image_io.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/render/test_support/test_effects.h"

namespace orvanta::platform {
namespace {

using namespace orvanta::render;
using ImageIo = orvanta::render::testing::GpuTest;

// Writes a two-colour texture to a PNG and loads it in both row orders. The first pixel is enough
// to tell them apart, since each row has one colour.
TEST_P(ImageIo, RenderTexturePngKeepsTheTopRowOnTop) {
  // Bottom row red, top row blue.
  const RenderTargetHandle target = make_target(3, 2);
  auto effect = parse(orvanta::render::testing::kSolidEffect);
  ASSERT_TRUE(effect);
  MaterialInstance red(effect), blue(effect);
  ASSERT_TRUE(red.set_vec4("tint", {1, 0, 0, 1}).ok());
  ASSERT_TRUE(blue.set_vec4("tint", {0, 0, 1, 1}).ok());
  DrawList2D list;
  DrawItem2D item;
  item.material = &red;
  // The red quad covers y from 0 to 1 and the blue one y from 1 to 2, so together they fill the 3
  // × 2 target without overlap.
  ASSERT_TRUE(list.add_quad(item, quad(0, 0, 3, 1)).ok());
  item.material = &blue;
  ASSERT_TRUE(list.add_quad(item, quad(0, 1, 3, 2)).ok());
  RenderPipeline pipeline(device());
  const CameraView camera = orvanta::render::testing::pixel_camera(target, 3, 2, ClearFlags::SOLID_COLOR);
  ASSERT_TRUE(pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());

  const std::string path = ::testing::TempDir() + "image_io_test.png";
  const Status saved = save_render_texture_png(device(), target, path);
  ASSERT_TRUE(saved.ok()) << saved.message();

  auto as_file = load_image(path);
  ASSERT_TRUE(as_file.ok()) << as_file.message();
  EXPECT_EQ(as_file->width, 3);
  EXPECT_EQ(as_file->height, 2);
  const std::vector<uint8_t> blue_px = {0, 0, 255, 255}, red_px = {255, 0, 0, 255};
  // The first four bytes are one RGBA pixel, here the left end of the top row.
  EXPECT_EQ(std::vector<uint8_t>(as_file->rgba.begin(), as_file->rgba.begin() + 4), blue_px);  // file: top first
  // The same file is loaded again, so the changed first pixel can only come from the flip.
  auto for_gl = load_image(path, /*flip_for_gl=*/true);
  ASSERT_TRUE(for_gl.ok());
  EXPECT_EQ(std::vector<uint8_t>(for_gl->rgba.begin(), for_gl->rgba.begin() + 4), red_px);  // GL: bottom first
  std::remove(path.c_str());
}

// The parameterised test runs once for each form listed here.
INSTANTIATE_TEST_SUITE_P(Forms, ImageIo, ::testing::Values(ShaderForm::Glsl300), orvanta::render::testing::form_name);

// Needs no GL context, hence a plain TEST.
TEST(ImageFiles, ReportWhatCouldNotBeReadOrWritten) {
  auto missing = load_image("/nonexistent/missing.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.code(), ErrorCode::IoError);
  // The text after the last colon is stb's own reason, passed through by from_stb.
  EXPECT_EQ(missing.message(), "cannot decode '/nonexistent/missing.png': can't fopen");
  const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(decode_image(garbage).ok());
  const uint8_t px[4] = {0, 0, 0, 0};
  // Four bytes fit 1 × 1, so the size check passes and the failure comes from opening the file.
  EXPECT_EQ(write_png("/nonexistent/out.png", 1, 1, px).message(), "cannot write '/nonexistent/out.png'");
  // 2 × 1 needs 8 bytes but px has 4, so this is refused before a file is touched.
  EXPECT_EQ(write_png("/tmp/x.png", 2, 1, px).message(), "write_png: pixel count does not match the size");
}

}  // namespace
}  // namespace orvanta::platform
