// Test support for every native GPU test (library orvanta_gpu_test_support): one headless EGL
// context per test process, a fresh Device per test in the shader form under test, and small
// helpers (a camera that maps world units to target pixels, effect parsing that fails the test on
// error, the largest difference of two pixel buffers).
//
// Every shader test is a GpuTest instantiated for both forms (INSTANTIATE_FOR_BOTH_FORMS), so the
// 3.00 and 1.00 sources of each effect are checked side by side. Tests are skipped, not failed,
// when no EGL display can be created.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/native/egl_context.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/effect.h"

namespace orvanta::render::testing {

class GpuTest : public ::testing::TestWithParam<ShaderForm> {
 protected:
  void SetUp() override;
  void TearDown() override;

  Device& device() { return *device_; }
  ShaderForm form() const { return GetParam(); }
  bool glsl300() const { return GetParam() == ShaderForm::Glsl300; }

  // An RGBA8 (or float) render texture; fails the test when it cannot be made.
  RenderTargetHandle make_target(int width, int height, TextureFormat format = TextureFormat::RGBA8);
  // Parses an effect; nullptr (and a test failure) on error.
  std::shared_ptr<const Effect> parse(std::string_view text, std::string_view file = "test.effect");

  std::unique_ptr<Device> device_;
};

// A camera whose view maps world (0, 0)–(width, height) onto the whole target, one unit per pixel.
CameraView pixel_camera(RenderTargetHandle target, int width, int height, uint32_t clear_flags,
                        glm::vec4 clear_color = {0, 0, 0, 1});

std::string form_name(const ::testing::TestParamInfo<ShaderForm>& info);

// The largest difference between the bytes at the same place of two pixel buffers; 256 when their
// lengths differ or they are empty.
int largest_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace orvanta::render::testing

#define INSTANTIATE_FOR_BOTH_FORMS(suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(Forms, suite,                                                                   \
                           ::testing::Values(::orvanta::render::ShaderForm::Glsl300,                      \
                                             ::orvanta::render::ShaderForm::Glsl100),                     \
                           ::orvanta::render::testing::form_name)
