/*
 * Runs GPU tests on an EGL context that outlives them: SetUp makes it current and builds a Device
 * from its capabilities for the form under test, and TearDown drops that Device. The helpers
 * record a failure and return a null handle or pointer, so the calling test keeps running unless
 * it checks the result.
 */
#include "engine/render/test_support/gpu_test.h"

#include <algorithm>
#include <cstdlib>

namespace orvanta::render::testing {
namespace {

struct SharedContext {
  std::unique_ptr<platform::EglContext> context;
  std::string error;
  bool tried = false;
};

// Creation is tried once per process. A failure is kept with its message, so later tests skip at
// once instead of trying again.
SharedContext& shared() {
  static SharedContext s;
  if (!s.tried) {
    s.tried = true;
    auto ctx = platform::EglContext::create();
    if (ctx) {
      s.context = std::move(*ctx);
    } else {
      s.error = ctx.message();
    }
  }
  return s;
}

}  // namespace

void GpuTest::SetUp() {
  SharedContext& s = shared();
  if (!s.context) GTEST_SKIP() << "no EGL display: " << s.error;
  ASSERT_TRUE(s.context->make_current());
  auto device = Device::create(s.context->capabilities(GetParam()));
  ASSERT_TRUE(device.ok()) << device.message();
  device_ = std::move(*device);
  ASSERT_EQ(device_->caps().shader_form(), GetParam());
}

void GpuTest::TearDown() { device_.reset(); }

RenderTargetHandle GpuTest::make_target(int width, int height, TextureFormat format) {
  auto target = device_->create_render_texture({width, height, format, Filter::Nearest, true});
  EXPECT_TRUE(target.ok()) << target.message();
  return target ? *target : RenderTargetHandle{};
}

std::shared_ptr<const Effect> GpuTest::parse(std::string_view text, std::string_view file) {
  auto effect = Effect::parse(text, file);
  EXPECT_TRUE(effect.ok()) << effect.message();
  return effect ? *effect : nullptr;
}

CameraView pixel_camera(RenderTargetHandle target, int width, int height, uint32_t clear_flags, glm::vec4 clear_color) {
  CameraView c;
  c.target = target;
  // Centred on the target: for 2 × 2 pixels the camera sits at (1, 1) with half height 1, so y
  // runs from 0 to 2.
  c.position = {width * 0.5f, height * 0.5f, 1.0f};
  c.ortho_half_height = height * 0.5f;
  c.near_plane = 0;
  c.far_plane = 10;
  c.clear_flags = clear_flags;
  c.clear_color = clear_color;
  return c;
}

std::string form_name(const ::testing::TestParamInfo<ShaderForm>& info) {
  return info.param == ShaderForm::Glsl300 ? "Glsl300" : "Glsl100";
}

int largest_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // Two bytes differ by at most 255, so 256 exceeds any real difference.
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
  return worst;
}

}  // namespace orvanta::render::testing
