// Device behaviour read back from the GPU, in both shader forms: texturing, blending, sampling,
// float targets, compiler messages and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/render/test_support/test_effects.h"

namespace orvanta::render {
namespace {

using testing::kSolidEffect;
using testing::kSpriteEffect;
using testing::pixel_camera;
using Px = std::array<uint8_t, 4>;

// Dividing by 255 undoes the scaling of an 8-bit channel, so 51 becomes 0.2 and reads back as 51
// when it is drawn without blending.
glm::vec4 bytes_to_color(Px c) { return glm::vec4(c[0], c[1], c[2], c[3]) / 255.0f; }

// The tests share one pattern: fill a DrawList2D, call render(), then read the target back on the
// CPU and compare. Materials and lists are locals of the test, and the draw items hold plain
// pointers to the materials, so a material has to stay alive until render() has returned.
class DeviceTest : public testing::GpuTest {
 protected:
  // Draws the list with one camera covering the whole target.
  void render(RenderTargetHandle target, int w, int h, const DrawList2D& list, uint32_t clear_flags,
              glm::vec4 clear_color = {0, 0, 0, 1}) {
    // A new pipeline for each call keeps state held by a pipeline from passing between two
    // renders, for example between the cases of a loop.
    RenderPipeline pipeline(device());
    // The span passed below points at this local, so it must stay in scope until pipeline.render
    // returns.
    const CameraView camera = pixel_camera(target, w, h, clear_flags, clear_color);
    const Status s = pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}});
    // ASSERT_TRUE leaves the function with a plain return, which is why this helper returns void
    // and does not hand the status back.
    ASSERT_TRUE(s.ok()) << s.message();
  }
};

TEST_P(DeviceTest, DrawsATexturedColouredQuadExactly) {
  // 2×2 texture, bottom row first; nearest sampling so each texel covers 2×2 pixels of the target.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255,  // bottom: red, green
                            0, 0, 255, 255, 255, 255, 255, 128};  // top: blue, half-transparent white
  // Two by two texels of four bytes each make the 16 bytes that the descriptor asks for.
  auto texture = device().create_texture({2, 2, Filter::Nearest, Wrap::Clamp}, texels);
  ASSERT_TRUE(texture.ok()) << texture.message();
  auto effect = parse(kSpriteEffect);
  ASSERT_TRUE(effect);
  MaterialInstance material(effect);
  const RenderTargetHandle target = make_target(4, 4);

  DrawList2D list;
  DrawItem2D item;
  item.material = &material;
  item.texture = *texture;
  // The last four numbers before the colour are u0, v0, u1, v1, so the whole texture is stretched
  // over the target. The tint's green of 51 scales the texels: 255 × 51 / 255 = 51 in the green
  // and white quarters, while red and blue have no green to scale.
  ASSERT_TRUE(list.add_quad(item, {0, 0, 4, 4, 0, 0, 0, 1, 1, Rgba8{255, 51, 255, 255}}).ok());
  render(target, 4, 4, list, ClearFlags::SOLID_COLOR);

  auto pixels = device().read_pixels(target, {0, 0, 4, 4});
  ASSERT_TRUE(pixels.ok()) << pixels.message();
  // Indexed [row][column] with the bottom row first, the same order as the texels. The white
  // texel's alpha of 128 is expected unchanged, so this also shows that alpha passes through
  // texture, tint and target.
  const Px expected[2][2] = {{{255, 0, 0, 255}, {0, 51, 0, 255}}, {{0, 0, 255, 255}, {255, 51, 255, 128}}};
  for (int y = 0; y < 4; ++y) {
    // Halving the coordinates maps pixels 0 and 1 to texel 0, and pixels 2 and 3 to texel 1.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels->at(x, y), expected[y / 2][x / 2]) << "pixel " << x << "," << y;
  }
}

// Blending: destination = the clear colour, then each source drawn as a full-target quad.
struct BlendCase {
  const char* name;
  PassState state;
  Px destination;
  // Drawn in this order, so a later source blends with the result of the earlier ones.
  std::vector<Px> sources;
  Px expected;
  int tolerance;  // products may round either way
};

// Turns blending on as well as setting both channels; a default PassState, as in the "off" row, is
// expected to let the source replace the destination.
PassState blend(BlendChannel color, BlendChannel alpha) {
  PassState s;
  s.blend = true;
  s.color = color;
  s.alpha = alpha;
  return s;
}

using F = BlendFactor;
using O = BlendOp;

// The expected values are worked out per channel. In the src-alpha row alpha 51 is 0.2, so red is
// 255 × 0.2 = 51, blue is 255 × 0.8 = 204 and alpha is 51 + 204 = 255. Results below zero clamp on
// an 8-bit target: reverse subtract gives 200 - 50 = 150 for red, but 50 - 100 becomes 0 for blue.
// GL ignores the factors for min and max, so the ones given there do not matter. The row with two
// sources adds up across quads: 1 + 2 = 3.
const BlendCase kBlendCases[] = {
    {"off replaces", PassState{}, {0, 0, 255, 255}, {{255, 0, 0, 64}}, {255, 0, 0, 64}, 0},
    {"one/one colour with one/zero alpha sums bits and writes alpha",
     blend({F::One, F::One, O::Add}, {F::One, F::Zero, O::Add}), {0, 0, 0, 255}, {{1, 0, 0, 0}, {2, 8, 0, 0}}, {3, 8, 0, 0}, 0},
    {"src-alpha over, alpha one/one-minus-src-alpha",
     blend({F::SrcAlpha, F::OneMinusSrcAlpha, O::Add}, {F::One, F::OneMinusSrcAlpha, O::Add}), {0, 0, 255, 255},
     {{255, 0, 0, 51}}, {51, 0, 204, 255}, 1},
    {"alpha zero/one keeps the destination's alpha", blend({F::One, F::Zero, O::Add}, {F::Zero, F::One, O::Add}),
     {10, 20, 30, 200}, {{100, 110, 120, 5}}, {100, 110, 120, 200}, 0},
    {"reverse subtract is destination minus source", blend({F::One, F::One, O::ReverseSubtract}, {F::One, F::Zero, O::Add}),
     {200, 100, 50, 255}, {{50, 100, 100, 0}}, {150, 0, 0, 0}, 0},
    {"subtract is source minus destination", blend({F::One, F::One, O::Subtract}, {F::One, F::Zero, O::Add}),
     {50, 50, 50, 255}, {{200, 40, 100, 255}}, {150, 0, 50, 255}, 0},
    {"max", blend({F::One, F::One, O::Max}, {F::One, F::Zero, O::Add}), {100, 200, 0, 255}, {{150, 50, 0, 255}},
     {150, 200, 0, 255}, 0},
    {"min", blend({F::One, F::One, O::Min}, {F::One, F::Zero, O::Add}), {100, 200, 0, 255}, {{150, 50, 0, 255}},
     {100, 50, 0, 255}, 0},
    {"dst-color multiplies", blend({F::DstColor, F::Zero, O::Add}, {F::One, F::Zero, O::Add}), {255, 128, 0, 255},
     {{128, 255, 255, 255}}, {128, 128, 0, 255}, 1},
};

// Tests, tools and the page may make one Device after another on a context: the next one must not
// trust texture bindings (or the active unit) that the last one left behind.
TEST_P(DeviceTest, ADeviceAfterAnotherOnTheContextSamplesTheTextureItBinds) {
  // White differs from the red texture used below, so sampling a stale binding would show up as a
  // wrong colour.
  device().bind_texture(3, device().white_texture());  // leaves unit 3 active
  // Copied by value, because the device that holds the capabilities is destroyed on the next line.
  const Capabilities caps = device().caps();
  // The old device has to go before the new one is created, so that the two follow each other on
  // the context and do not overlap.
  device_.reset();
  auto again = Device::create(caps);
  ASSERT_TRUE(again.ok()) << again.message();
  device_ = std::move(*again);

  const uint8_t red[] = {255, 0, 0, 255};
  auto texture = device().create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, red);
  ASSERT_TRUE(texture.ok()) << texture.message();
  auto effect = parse(kSpriteEffect);
  ASSERT_TRUE(effect);
  MaterialInstance material(effect);
  const RenderTargetHandle target = make_target(2, 2);
  DrawList2D list;
  DrawItem2D item;
  item.material = &material;
  item.texture = *texture;
  ASSERT_TRUE(list.add_quad(item, {0, 0, 2, 2, 0, 0, 0, 1, 1, Rgba8{}}).ok());
  render(target, 2, 2, list, ClearFlags::SOLID_COLOR);
  auto pixels = device().read_pixels(target, {0, 0, 1, 1});
  ASSERT_TRUE(pixels.ok()) << pixels.message();
  EXPECT_EQ(pixels->at(0, 0), (Px{255, 0, 0, 255}));
}

TEST_P(DeviceTest, BlendsWithSeparateColourAndAlphaFactors) {
  auto effect = parse(kSolidEffect);
  ASSERT_TRUE(effect);
  // One target serves every case, since each render clears it to that case's destination colour
  // first.
  const RenderTargetHandle target = make_target(2, 2);
  for (const BlendCase& c : kBlendCases) {
    SCOPED_TRACE(c.name);
    // Holds the materials behind unique_ptr so that their addresses stay fixed while the vector
    // grows; the draw items in the list keep raw pointers to them.
    std::vector<std::unique_ptr<MaterialInstance>> materials;
    DrawList2D list;
    for (const Px& source : c.sources) {
      materials.push_back(std::make_unique<MaterialInstance>(effect));
      // Each source gets its own material because the tint is a material value; sharing one would
      // leave both quads with the last tint.
      materials.back()->pass_state(0) = c.state;
      ASSERT_TRUE(materials.back()->set_vec4("tint", bytes_to_color(source)).ok());
      DrawItem2D item;
      item.material = materials.back().get();
      ASSERT_TRUE(list.add_quad(item, quad(0, 0, 2, 2)).ok());
    }
    render(target, 2, 2, list, ClearFlags::SOLID_COLOR, bytes_to_color(c.destination));
    // One pixel is enough, because the quads cover the target with a uniform colour. It comes back
    // as a 1×1 image, hence at(0, 0).
    auto pixels = device().read_pixels(target, {1, 1, 1, 1});
    ASSERT_TRUE(pixels.ok()) << pixels.message();
    const Px got = pixels->at(0, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << "channel " << i;
    }
  }
}

// Sampling a black | white 2×1 texture across a 4×1 target.
struct SampleCase {
  const char* name;
  Filter filter;
  Wrap wrap;
  float u0, u1;
  std::array<uint8_t, 4> expected;  // red channel of the 4 pixels
  int tolerance;
};

const SampleCase kSampleCases[] = {
    {"nearest clamp", Filter::Nearest, Wrap::Clamp, 0, 1, {0, 0, 255, 255}, 0},
    {"linear clamp", Filter::Linear, Wrap::Clamp, 0, 1, {0, 64, 191, 255}, 1},
    {"linear repeat wraps at the edges", Filter::Linear, Wrap::Repeat, 0, 1, {64, 64, 191, 191}, 1},
    {"nearest repeat past 1", Filter::Nearest, Wrap::Repeat, 0.5f, 1.5f, {255, 255, 0, 0}, 0},
    {"nearest clamp past 1", Filter::Nearest, Wrap::Clamp, 0.5f, 1.5f, {255, 255, 255, 255}, 0},
};

TEST_P(DeviceTest, SamplesWithTheTexturesFilterAndWrap) {
  auto effect = parse(kSpriteEffect);
  ASSERT_TRUE(effect);
  MaterialInstance material(effect);
  const RenderTargetHandle target = make_target(4, 1);
  const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
  for (const SampleCase& c : kSampleCases) {
    SCOPED_TRACE(c.name);
    // Filter and wrap belong to the texture here, so each case needs a texture of its own.
    auto texture = device().create_texture({2, 1, c.filter, c.wrap}, texels);
    ASSERT_TRUE(texture.ok()) << texture.message();
    DrawList2D list;
    DrawItem2D item;
    item.material = &material;
    item.texture = *texture;
    ASSERT_TRUE(list.add_quad(item, {0, 0, 4, 1, 0, c.u0, 0, c.u1, 1, Rgba8{}}).ok());
    render(target, 4, 1, list, ClearFlags::SOLID_COLOR);
    auto pixels = device().read_pixels(target, {0, 0, 4, 1});
    ASSERT_TRUE(pixels.ok());
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(pixels->at(x, 0)[0], c.expected[static_cast<size_t>(x)], c.tolerance) << "x " << x;
    device().destroy(*texture);
  }
}

TEST_P(DeviceTest, FloatTargetsKeepValuesOutsideZeroToOne) {
  // Float targets are optional on a context, so the test skips and does not fail where they are
  // absent.
  if (!device().caps().float_render_targets) GTEST_SKIP() << "no float render targets on this context";
  auto effect = parse(kSolidEffect);
  ASSERT_TRUE(effect);
  for (const TextureFormat format : {TextureFormat::RGBA32F, TextureFormat::RGBA16F}) {
    SCOPED_TRACE(format == TextureFormat::RGBA32F ? "RGBA32F" : "RGBA16F");
    const RenderTargetHandle target = make_target(2, 2, format);
    MaterialInstance material(effect);
    // These values, and their doubles further down, can be stored exactly in a 16-bit float, so
    // the checks can compare for equality in both formats.
    ASSERT_TRUE(material.set_vec4("tint", {2.5f, -1.5f, 1000.0f, 0.25f}).ok());
    DrawList2D list;
    DrawItem2D item;
    item.material = &material;
    ASSERT_TRUE(list.add_quad(item, quad(0, 0, 2, 2)).ok());
    render(target, 2, 2, list, ClearFlags::SOLID_COLOR, {0, 0, 0, 0});
    auto pixels = device().read_pixels_float(target, {0, 0, 2, 2});
    ASSERT_TRUE(pixels.ok()) << pixels.message();
    EXPECT_EQ(pixels->at(1, 1), (std::array<float, 4>{2.5f, -1.5f, 1000.0f, 0.25f}));

    // Additive blending accumulates past 1 as well (the 32-bit format needs EXT_float_blend).
    if (format == TextureFormat::RGBA16F || device().caps().float_blend) {
      material.pass_state(0) = blend({F::One, F::One, O::Add}, {F::One, F::One, O::Add});
      // The list still holds the first quad, so this render draws two. From a clear of zero they
      // add up to 2.5 + 2.5 = 5, and likewise -3, 2000 and 0.5.
      ASSERT_TRUE(list.add_quad(item, quad(0, 0, 2, 2)).ok());
      render(target, 2, 2, list, ClearFlags::SOLID_COLOR, {0, 0, 0, 0});
      pixels = device().read_pixels_float(target, {0, 0, 2, 2});
      ASSERT_TRUE(pixels.ok());
      EXPECT_EQ(pixels->at(0, 0), (std::array<float, 4>{5.0f, -3.0f, 2000.0f, 0.5f}));
    }
    // Reading a float target as bytes has to fail with a message and not convert the values.
    auto as_bytes = device().read_pixels(target, {0, 0, 1, 1});
    ASSERT_FALSE(as_bytes.ok());
    EXPECT_EQ(as_bytes.message(), "read_pixels: the target holds floats: use read_pixels_float");
    device().destroy(target);
  }
}

TEST_P(DeviceTest, CompileErrorsNameTheEffectFileLineAndPass) {
  std::string text = kSolidEffect;
  // Break both forms' fragment shaders on a line of their own.
  const std::string good300 = "void main() { cc_FragColor = tint; }";
  const std::string good100 = "void main() { gl_FragColor = tint; }";
  // Each replacement turns one line into three, which moves the text after it. The line number is
  // therefore computed later, once both edits are done.
  text.replace(text.find(good300), good300.size(), "void main() {\n  cc_FragColor = tint * undefined_thing;\n}");
  text.replace(text.find(good100), good100.size(), "void main() {\n  gl_FragColor = tint * undefined_thing;\n}");
  auto effect = parse(text, "broken.effect");
  ASSERT_TRUE(effect);

  const std::string marker = glsl300() ? "cc_FragColor = tint * undefined_thing" : "gl_FragColor = tint * undefined_thing";
  const size_t at = text.find(marker);
  // Lines count from 1, so the line number is one more than the newlines before the marker.
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  const std::string expected_prefix = "broken.effect:" + std::to_string(line) + ": shader 'solid-fs' (" +
                                      shader_form_name(form()) + ", technique 'default' pass 0, macros USE_LOCAL): ";

  // Mask 1 sets bit 0, the pass's first macro, which is why the expected prefix lists USE_LOCAL.
  auto program = effect->program(device(), 0, 0, /*USE_LOCAL*/ 1);
  ASSERT_FALSE(program.ok());
  EXPECT_EQ(program.code(), ErrorCode::CompileError);
  // Just the prefix is compared, since the text after it comes from the driver's compiler and
  // differs between drivers.
  EXPECT_EQ(program.message().substr(0, expected_prefix.size()), expected_prefix) << program.message();
  EXPECT_NE(program.message().find("undefined_thing"), std::string::npos) << program.message();

  // The failure is cached: asking again gives the same error without another compile.
  auto again = effect->program(device(), 0, 0, 1);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), program.message());
  // Both calls use the same key, so the cache holds one entry, the failure.
  EXPECT_EQ(effect->cached_program_count(), 1u);
}

TEST_P(DeviceTest, CompileErrorsInAChunkNameTheChunksLine) {
  std::string text = kSolidEffect;
  // Both forms' fragment shaders include a chunk whose third line is broken.
  for (const std::string good : {"void main() { cc_FragColor = tint; }", "void main() { gl_FragColor = tint; }"}) {
    // The include sits on a line before main, so the expanded source is longer than the section in
    // the file. A line number taken straight from the compiler would then be wrong.
    text.replace(text.find(good), good.size(), "#include <shade>\n" + good);
  }
  text += "@chunk shade\nvec4 shade(vec4 c) {\n  return c;\n  return c * undefined_thing;\n}\n@end\n";
  auto effect = parse(text, "broken.effect");
  ASSERT_TRUE(effect);

  // The chunk's intact "return c;" does not match this search, so it finds the broken line in the
  // chunk and not the include in a shader.
  const size_t at = text.find("return c * undefined_thing");
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  const std::string expected_prefix = "broken.effect:" + std::to_string(line) + ": shader 'solid-fs' (" +
                                      shader_form_name(form()) + ", technique 'default' pass 0): ";
  // With mask 0 no macro is on, and the expected prefix has no macros part.
  auto program = effect->program(device(), 0, 0, 0);
  ASSERT_FALSE(program.ok());
  EXPECT_EQ(program.code(), ErrorCode::CompileError);
  EXPECT_EQ(program.message().substr(0, expected_prefix.size()), expected_prefix) << program.message();
}

TEST_P(DeviceTest, DestroyedHandlesStayInvalidWhenTheirSlotIsReused) {
  const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  auto first = device().create_texture({2, 2, Filter::Nearest, Wrap::Clamp}, red);
  ASSERT_TRUE(first.ok());
  device().destroy(*first);
  // Takes the first pixel of the same array: four bytes for one texel.
  auto second = device().create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, std::span<const uint8_t>(red, 4));
  ASSERT_TRUE(second.ok());
  EXPECT_NE(*first, *second);
  // A stale handle reports a size of 0×0 and not the size of the texture created after it.
  EXPECT_EQ(device().texture_size(*first), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(device().texture_size(*second), (std::array<int, 2>{1, 1}));
  // The white texture survives a destroy request.
  device().destroy(device().white_texture());
  EXPECT_EQ(device().texture_size(device().white_texture()), (std::array<int, 2>{2, 2}));
}

TEST_P(DeviceTest, RefusesBadResourceRequestsWithStableMessages) {
  const uint8_t four[4] = {0, 0, 0, 0};
  // The size is refused before the pixel data matters: the message speaks of 0x4, not of missing
  // bytes.
  auto empty = device().create_texture({0, 4, Filter::Nearest, Wrap::Clamp}, {});
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.message(), "texture size 0x4 is out of range");
  // 2 × 2 texels × 4 bytes = 16, against the four given.
  auto short_pixels = device().create_texture({2, 2, Filter::Nearest, Wrap::Clamp}, four);
  ASSERT_FALSE(short_pixels.ok());
  EXPECT_EQ(short_pixels.message(), "texture pixels: 4 bytes given, 16 needed");
  auto huge = device().create_render_texture({device().caps().max_texture_size + 1, 1});
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.code(), ErrorCode::InvalidArgument);
  // Uniform buffers exist in the 3.00 form alone, so success has to match glsl300() exactly.
  auto ubo = device().create_buffer(BufferKind::Uniform, BufferUsage::Dynamic, {}, 16);
  EXPECT_EQ(ubo.ok(), glsl300()) << (ubo.ok() ? "" : ubo.message());
}

// gtest runs a TEST_P only for the parameters it is instantiated with; this line supplies both
// shader forms.
INSTANTIATE_FOR_BOTH_FORMS(DeviceTest);

}  // namespace
}  // namespace orvanta::render
