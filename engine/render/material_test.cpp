// Materials: values set by name reach the shader in both forms (std140 buffers in 3.00, plain
// uniforms in 1.00), macros switch programs, instances keep their own values, and wrong names
// or types are refused with stable messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/batch2d.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/render/test_support/test_effects.h"

namespace orvanta::render {
namespace {

using testing::pixel_camera;

// `probe` picks which values the fragment shader outputs; the 1.00 form declares every block
// member as a plain uniform of the same name.
constexpr const char* kProbeEffect = R"(effect probe
technique default
  pass
    vertex probe-vs
    fragment probe-fs
    property ambientIntensity float 0.4
    property lightCount float 0
    property normalMap texture white
@shader probe-vs glsl300
in vec3 a_position;
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@shader probe-fs glsl300
precision highp float;
precision highp int;
layout(std140) uniform PARAMS {
  vec4 shadowMaskArea;
  float ambientIntensity;
  float lightCount;
  vec2 pairValue;
  vec3 tripleValue;
  float afterTriple;
  mat4 matrixValue;
  int intValue;
};
layout(std140) uniform LightUniforms {
  vec4 lightPositionsArr[20];
  vec4 customTextureIndexArr[4];
};
uniform float probe;
uniform vec4 looseVec;
uniform vec4 looseArr[3];
uniform sampler2D normalMap;
layout(location = 0) out vec4 cc_FragColor;
void main() {
  vec4 o = vec4(-1.0);
  if (probe < 0.5) o = shadowMaskArea;
  else if (probe < 1.5) o = vec4(ambientIntensity, lightCount, pairValue);
  else if (probe < 2.5) o = vec4(tripleValue, afterTriple);
  else if (probe < 3.5) o = matrixValue * vec4(1.0, 2.0, 3.0, 4.0);
  else if (probe < 4.5) o = vec4(float(intValue), 0.0, 0.0, 0.0);
  else if (probe < 5.5) o = lightPositionsArr[19];
  else if (probe < 6.5) o = lightPositionsArr[7];
  else if (probe < 7.5) o = customTextureIndexArr[2];
  else if (probe < 8.5) o = looseVec;
  else if (probe < 9.5) o = looseArr[2];
  else o = texture(normalMap, vec2(0.5));
  cc_FragColor = o;
}
@end
@shader probe-vs glsl100
attribute vec3 a_position;
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@shader probe-fs glsl100
precision highp float;
// Mesa (llvmpipe, 22.3): with the default precisions of samplers (lowp) and ints (mediump), the
// highp values of this fragment shader are computed in 16-bit floats (0.4 reads back as 0.39990234).
precision highp sampler2D;
precision highp int;
uniform vec4 shadowMaskArea;
uniform float ambientIntensity;
uniform float lightCount;
uniform vec2 pairValue;
uniform vec3 tripleValue;
uniform float afterTriple;
uniform mat4 matrixValue;
uniform int intValue;
uniform vec4 lightPositionsArr[20];
uniform vec4 customTextureIndexArr[4];
uniform float probe;
uniform vec4 looseVec;
uniform vec4 looseArr[3];
uniform sampler2D normalMap;
void main() {
  vec4 o = vec4(-1.0);
  if (probe < 0.5) o = shadowMaskArea;
  else if (probe < 1.5) o = vec4(ambientIntensity, lightCount, pairValue);
  else if (probe < 2.5) o = vec4(tripleValue, afterTriple);
  else if (probe < 3.5) o = matrixValue * vec4(1.0, 2.0, 3.0, 4.0);
  else if (probe < 4.5) o = vec4(float(intValue), 0.0, 0.0, 0.0);
  else if (probe < 5.5) o = lightPositionsArr[19];
  else if (probe < 6.5) o = lightPositionsArr[7];
  else if (probe < 7.5) o = customTextureIndexArr[2];
  else if (probe < 8.5) o = looseVec;
  else if (probe < 9.5) o = looseArr[2];
  else o = texture2D(normalMap, vec2(0.5));
  gl_FragColor = o;
}
@end
)";

// Every entry is different, so a transposed upload cannot pass. The columns are 1 to 4, 5 to 8, 9
// to 12 and 13 to 16; times (1, 2, 3, 4) this gives (90, 100, 110, 120), while the transposed
// matrix would give (30, 70, 110, 150).
glm::mat4 distinct_matrix() {
  glm::mat4 m;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(c * 4 + r + 1);
  }
  return m;
}

// One row of the upload test: set changes a fresh instance, and the shader branch chosen by probe
// must then output exactly the expected vector.
struct ValueCase {
  const char* name;
  // Whole numbers, each in the middle of a branch's range in the shader: 7 fails "< 6.5" and
  // passes "< 7.5". The value 10 fails every comparison and reaches the texture branch.
  float probe;
  // Takes the device too, because a texture has to be created on it before it can be bound by
  // name.
  std::function<Status(MaterialInstance&, Device&)> set;
  glm::vec4 expected;
};

// Each row aims at one rule of storage or lookup. The lambdas return the first error they meet, so
// a refused setter shows up as such and not as a wrong pixel.
std::vector<ValueCase> value_cases() {
  return {
      {"vec4 member", 0, [](MaterialInstance& m, Device&) { return m.set_vec4("shadowMaskArea", {1, 2, 3, 4}); },
       {1, 2, 3, 4}},
      {"property defaults", 1, [](MaterialInstance&, Device&) { return Status{}; }, {0.4f, 0, 0, 0}},
      {"floats and a vec2 packed in one vec4 slot", 1,
       [](MaterialInstance& m, Device&) {
         // In std140 these three share the 16 bytes after shadowMaskArea: ambientIntensity at byte
         // 16, lightCount at 20 and pairValue at 24. A wrong offset for one of them would
         // overwrite or miss a neighbour.
         if (Status s = m.set_float("ambientIntensity", 0.75f); !s) return s;
         if (Status s = m.set_float("lightCount", 3.5f); !s) return s;
         return m.set_vec2("pairValue", {5, 6});
       },
       {0.75f, 3.5f, 5, 6}},
      {"float in the spare bytes after a vec3", 2,
       [](MaterialInstance& m, Device&) {
         // A vec3 is aligned to 16 bytes but takes only 12. It lies at bytes 32 to 43, and the
         // float follows at 44 instead of starting a new slot.
         if (Status s = m.set_vec3("tripleValue", {7, 8, 9}); !s) return s;
         return m.set_float("afterTriple", 10);
       },
       {7, 8, 9, 10}},
      {"mat4 column-major", 3, [](MaterialInstance& m, Device&) { return m.set_mat4("matrixValue", distinct_matrix()); },
       distinct_matrix() * glm::vec4(1, 2, 3, 4)},
      {"int member", 4, [](MaterialInstance& m, Device&) { return m.set_int("intValue", 42); }, {42, 0, 0, 0}},
      {"last array element by name[i]", 5,
       [](MaterialInstance& m, Device&) { return m.set_vec4("lightPositionsArr[19]", {11, 12, 13, 14}); },
       {11, 12, 13, 14}},
      {"array range from an offset", 6,
       [](MaterialInstance& m, Device&) {
         // Written to elements 6, 7 and 8, of which the shader reads element 7. The outer values
         // differ from the middle one, so a start that is off by one in either direction gives a
         // wrong colour.
         const glm::vec4 values[] = {{1, 1, 1, 1}, {21, 22, 23, 24}, {3, 3, 3, 3}};
         return m.set_vec4_array("lightPositionsArr", values, 6);
       },
       {21, 22, 23, 24}},
      {"second array of a block", 7,
       [](MaterialInstance& m, Device&) {
         // Fills the whole array, so the range check is met at its limit: 0 + 4 is not above 4.
         // The array starts at byte 320 of the block, after twenty vec4 of 16 bytes, and the
         // shader reads its element 2.
         const glm::vec4 values[] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
         return m.set_vec4_array("customTextureIndexArr", values);
       },
       {8, 9, 10, 11}},
      {"plain vec4", 8, [](MaterialInstance& m, Device&) { return m.set_vec4("looseVec", {-5, 6.5f, 7, 8}); },
       {-5, 6.5f, 7, 8}},
      {"plain array element", 9, [](MaterialInstance& m, Device&) { return m.set_vec4("looseArr[2]", {9, 8, 7, 6}); },
       {9, 8, 7, 6}},
      {"texture default is white", 10, [](MaterialInstance&, Device&) { return Status{}; }, {1, 1, 1, 1}},
      {"texture set by name", 10,
       [](MaterialInstance& m, Device& d) {
         const uint8_t red[4] = {255, 0, 0, 255};
         auto tex = d.create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, red);
         // The error is wrapped in a Status because both returns of the lambda must have the same
         // type for its result to be deduced.
         if (!tex) return Status(tex.error());
         return m.set_texture("normalMap", *tex);
       },
       {1, 0, 0, 1}},
  };
}

using MaterialTest = testing::GpuTest;

// Follows each value the whole way: set by name, uploaded by prepare as the pipeline draws, output
// by the shader and read back from a single pixel.
TEST_P(MaterialTest, ValuesSetByNameReachTheShader) {
  // A target with 8 bits per channel would clamp the results to 0 to 1, and values such as 42 or
  // -5 could not be told apart from 1 or 0.
  if (!device().caps().float_render_targets) GTEST_SKIP() << "needs a float render target";
  auto effect = parse(kProbeEffect, "probe.effect");
  ASSERT_TRUE(effect);
  const RenderTargetHandle target = make_target(1, 1, TextureFormat::RGBA32F);
  RenderPipeline pipeline(device());
  const CameraView camera = pixel_camera(target, 1, 1, ClearFlags::SOLID_COLOR);
  for (const ValueCase& c : value_cases()) {
    SCOPED_TRACE(c.name);
    // A new instance per row, so no value carries over from the row before. The rows share the
    // effect and so its programs, which means the uniforms of the previous row must be replaced
    // although both instances may have the same version.
    MaterialInstance material(effect);
    // For the first row this stores 0 over 0, which changes nothing and leaves the version at its
    // start. The upload still happens because the instance id is new.
    ASSERT_TRUE(material.set_float("probe", c.probe).ok());
    const Status set = c.set(material, device());
    ASSERT_TRUE(set.ok()) << set.message();
    DrawList2D list;
    DrawItem2D item;
    // The item keeps a pointer, so the material has to stay alive until the list has been
    // rendered.
    item.material = &material;
    ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());
    const Status drawn = pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}});
    ASSERT_TRUE(drawn.ok()) << drawn.message();
    auto pixels = device().read_pixels_float(target, {0, 0, 1, 1});
    ASSERT_TRUE(pixels.ok()) << pixels.message();
    const auto got = pixels->at(0, 0);
    // Exact equality is meant: whole numbers of this size and halves have exact 32-bit floats, and
    // 0.4f is only passed through, so any difference is a real error.
    EXPECT_EQ(glm::vec4(got[0], got[1], got[2], got[3]), c.expected)
        << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
  }
}

constexpr const char* kMacroEffect = R"(effect macros
technique default
  pass
    vertex m-vs
    fragment m-fs
    macro USE_RED
    macro USE_GREEN
    macro USE_BLUE on
@shader m-vs glsl300
in vec3 a_position;
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@shader m-fs glsl300
precision mediump float;
layout(location = 0) out vec4 cc_FragColor;
void main() {
  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
#if USE_RED
  c.r = 1.0;
#endif
#if USE_GREEN
  c.g = 1.0;
#endif
#if USE_BLUE
  c.b = 1.0;
#endif
  cc_FragColor = c;
}
@end
@shader m-vs glsl100
attribute vec3 a_position;
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@shader m-fs glsl100
precision mediump float;
void main() {
  vec4 c = vec4(0.0, 0.0, 0.0, 1.0);
#if USE_RED
  c.r = 1.0;
#endif
#if USE_GREEN
  c.g = 1.0;
#endif
#if USE_BLUE
  c.b = 1.0;
#endif
  gl_FragColor = c;
}
@end
)";

// Checks that a macro value set on the stored material and others set on the instance combine into
// one program choice, and that a combination met again does not add another program.
TEST_P(MaterialTest, MacrosSwitchCodePathsWithOneProgramPerCombination) {
  auto effect = parse(kMacroEffect);
  ASSERT_TRUE(effect);
  struct Case {
    bool red, green, blue;
    std::array<uint8_t, 4> expected;
  };
  // With the macros at bits 0, 1 and 2 in the order red, green, blue, the rows give the masks 4,
  // 5, 3, 6 and 5. The last repeats the second, so five draws need four programs.
  const Case cases[] = {
      {false, false, true, {0, 0, 255, 255}},  // the effect's own default: USE_BLUE on
      {true, false, true, {255, 0, 255, 255}},
      {true, true, false, {255, 255, 0, 255}},
      {false, true, true, {0, 255, 255, 255}},
      {true, false, true, {255, 0, 255, 255}},  // a combination seen before
  };
  const RenderTargetHandle target = make_target(1, 1);
  RenderPipeline pipeline(device());
  const CameraView camera = pixel_camera(target, 1, 1, ClearFlags::SOLID_COLOR);
  for (const Case& c : cases) {
    Material stored(effect);
    // Setting a macro to the state it already has also succeeds, so the rows need not skip
    // unchanged ones.
    ASSERT_TRUE(stored.set_macro("USE_RED", c.red).ok());
    MaterialInstance material(stored);  // the parent's macros are copied
    // Only green and blue are set on the instance. Red reaches the shader through the copy alone,
    // so a lost parent mask would turn the second, third and fifth rows wrong.
    ASSERT_TRUE(material.set_macro("USE_GREEN", c.green).ok());
    ASSERT_TRUE(material.set_macro("USE_BLUE", c.blue).ok());
    DrawList2D list;
    DrawItem2D item;
    item.material = &material;
    ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());
    ASSERT_TRUE(pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
    auto pixels = device().read_pixels(target, {0, 0, 1, 1});
    ASSERT_TRUE(pixels.ok());
    EXPECT_EQ(pixels->at(0, 0), c.expected) << c.red << c.green << c.blue;
  }
  // The instances are gone by now, so this count shows that programs are kept by the effect and
  // reused by later instances.
  EXPECT_EQ(effect->cached_program_count(), 4u);
}

// Covers both kinds of independence: values are separate in memory after the copy, and they stay
// separate on the GPU although the instances draw with the same program.
TEST_P(MaterialTest, InstancesKeepTheirOwnValues) {
  auto effect = parse(testing::kSolidEffect);
  ASSERT_TRUE(effect);
  Material stored(effect);
  ASSERT_TRUE(stored.set_vec4("tint", {1, 0, 0, 1}).ok());
  // Both copies start with the same values and the same version. Only their ids tell the program
  // which of them wrote its uniforms last.
  MaterialInstance red(stored);
  MaterialInstance green(stored);
  ASSERT_TRUE(green.set_vec4("tint", {0, 1, 0, 1}).ok());
  // A later change of the parent reaches neither existing instance, only new ones.
  ASSERT_TRUE(stored.set_vec4("tint", {0, 0, 1, 1}).ok());
  // Copied after the parent's second change, so it starts out blue. Its version equals green's,
  // since each is one change past the state that red was copied from.
  MaterialInstance blue(stored);

  // Red, green, red, blue side by side: four batches, the same program for every one, so the
  // values of each instance must be brought back before its draw.
  const RenderTargetHandle target = make_target(4, 1);
  DrawList2D list;
  // Red comes twice with green between. Its values and version are the same at both draws, so the
  // second one is right only if prepare notices that another instance used the program in between.
  MaterialInstance* order[] = {&red, &green, &red, &blue};
  // Quad i covers x from i to i + 1, which is exactly one pixel of the 4 by 1 target, so each
  // pixel shows one draw.
  for (int i = 0; i < 4; ++i) {
    DrawItem2D item;
    item.material = order[i];
    ASSERT_TRUE(list.add_quad(item, quad(static_cast<float>(i), 0, static_cast<float>(i + 1), 1)).ok());
  }
  RenderPipeline pipeline(device());
  const CameraView camera = pixel_camera(target, 4, 1, ClearFlags::SOLID_COLOR);
  ASSERT_TRUE(pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  // Neighbouring quads have different instances and must not be merged. A merged pair would draw
  // both with one tint.
  EXPECT_EQ(pipeline.stats().draw_calls, 4u);
  auto pixels = device().read_pixels(target, {0, 0, 4, 1});
  ASSERT_TRUE(pixels.ok());
  EXPECT_EQ(pixels->at(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixels->at(1, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixels->at(2, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixels->at(3, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));

  // A change between frames is seen in the next frame.
  ASSERT_TRUE(red.set_vec4("tint", {1, 1, 0, 1}).ok());
  // The same list is rendered again without being rebuilt. It refers to the instances by pointer,
  // so it draws with the values they hold now.
  ASSERT_TRUE(pipeline.render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  pixels = device().read_pixels(target, {0, 0, 4, 1});
  ASSERT_TRUE(pixels.ok());
  // Pixel 2 is red's second draw, so the new yellow has to survive green's draw in between. Pixel
  // 1 shows that the change did not leak into green.
  EXPECT_EQ(pixels->at(2, 0), (std::array<uint8_t, 4>{255, 255, 0, 255}));
  EXPECT_EQ(pixels->at(1, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
}

INSTANTIATE_FOR_BOTH_FORMS(MaterialTest);

// Wrong names and types: no GL needed, the checks are the material's own.
struct NameCase {
  // Label printed when a check fails, to tell the rows apart.
  const char* what;
  std::function<Status(MaterialInstance&)> call;
  ErrorCode code;
  // Compared in full, so the wording of the messages is part of what callers can rely on and a
  // change of text has to be made here as well.
  const char* message;
};

// The instance never meets a device: each call has to be refused by looking at the effect's
// declarations alone. After each refusal one array element is read back to show that it still
// holds its default.
TEST(MaterialNames, WrongNamesAndTypesAreRefusedAndChangeNothing) {
  auto effect = Effect::parse(kProbeEffect, "probe.effect");
  ASSERT_TRUE(effect.ok()) << effect.message();
  // None of these is zero, so if any were stored it could be told apart from the array's zero
  // defaults.
  const glm::vec4 three[3] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
  // The rows pair each failure with the setter that meets it. The range of three from element 18
  // is refused as a whole although 18 and 19 exist. The block row passes 16 * 19 = 304 bytes for a
  // block of 24 * 16 = 384, filled with ones so that a partial copy would be visible.
  const NameCase cases[] = {
      {"unknown name", [](MaterialInstance& m) { return m.set_float("nothing", 1); }, ErrorCode::UnknownName,
       "unknown uniform 'nothing' in effect 'probe'"},
      {"built-ins are not material values", [](MaterialInstance& m) { return m.set_mat4("cc_matViewProj", glm::mat4(1)); },
       ErrorCode::UnknownName, "unknown uniform 'cc_matViewProj' in effect 'probe'"},
      {"wrong type", [](MaterialInstance& m) { return m.set_vec4("lightCount", {1, 2, 3, 4}); }, ErrorCode::TypeMismatch,
       "uniform 'lightCount' is float, not vec4"},
      {"whole array through a single-value setter",
       [](MaterialInstance& m) { return m.set_vec4("lightPositionsArr", {1, 2, 3, 4}); }, ErrorCode::TypeMismatch,
       "uniform 'lightPositionsArr' is vec4[20]: set one element as 'lightPositionsArr[i]' or use an array setter"},
      {"index past the array", [](MaterialInstance& m) { return m.set_vec4("lightPositionsArr[20]", {1, 2, 3, 4}); },
       ErrorCode::OutOfRange, "index 20 is out of range for 'lightPositionsArr' (vec4[20])"},
      {"index on a non-array", [](MaterialInstance& m) { return m.set_vec4("shadowMaskArea[0]", {1, 2, 3, 4}); },
       ErrorCode::TypeMismatch, "uniform 'shadowMaskArea' is not an array"},
      {"range past the array", [&](MaterialInstance& m) { return m.set_vec4_array("lightPositionsArr", three, 18); },
       ErrorCode::OutOfRange, "elements 18 to 20 are out of range for 'lightPositionsArr' (vec4[20])"},
      {"texture through a value setter", [](MaterialInstance& m) { return m.set_float("normalMap", 1); },
       ErrorCode::TypeMismatch, "'normalMap' is a texture: use set_texture"},
      {"value through the texture setter", [](MaterialInstance& m) { return m.set_texture("lightCount", {}); },
       ErrorCode::TypeMismatch, "'lightCount' is not a texture"},
      {"unknown texture", [](MaterialInstance& m) { return m.set_texture("nope", {}); }, ErrorCode::UnknownName,
       "unknown texture 'nope' in effect 'probe'"},
      {"unknown macro", [](MaterialInstance& m) { return m.set_macro("USE_NOTHING", true); }, ErrorCode::UnknownName,
       "unknown macro 'USE_NOTHING' in effect 'probe'"},
      {"unknown block", [](MaterialInstance& m) { return m.set_block("LightParametric", std::vector<std::byte>(16)); },
       ErrorCode::UnknownName, "unknown block 'LightParametric' in effect 'probe'"},
      {"block of another size",
       [](MaterialInstance& m) { return m.set_block("LightUniforms", std::vector<std::byte>(16 * 19, std::byte{1})); },
       ErrorCode::TypeMismatch, "block 'LightUniforms' is 384 bytes, not 304"},
  };
  for (const NameCase& c : cases) {
    // Made anew for each row, so a value stored by one call cannot hide or cause a failure in the
    // next.
    MaterialInstance m(*effect);
    const Status s = c.call(m);
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.code(), c.code) << c.what;
    EXPECT_EQ(s.message(), c.message) << c.what;
    // Nothing was written, not even the elements that were in range.
    auto stored = m.get_floats("lightPositionsArr[18]");
    // Element 18 is the telling one: it is the first element of the refused range, and in the
    // refused block it would be the last 16 of the 304 bytes, 288 to 303. A copy made before the
    // check would show in it.
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, (std::vector<float>{0, 0, 0, 0})) << c.what;
  }
}

// A whole block written at once lands where its members are read by name.
TEST(MaterialBlocks, AWholeBlockReplacesEveryMember) {
  auto effect = Effect::parse(kProbeEffect, "probe.effect");
  ASSERT_TRUE(effect.ok()) << effect.message();
  MaterialInstance m(*effect);
  // 24 vec4 of 4 floats are 96 floats or 384 bytes, exactly the block's size, which set_block
  // demands. An array of vec4 has no gaps in std140, so a flat list of floats already has the
  // right layout.
  std::vector<float> floats(24 * 4);  // lightPositionsArr[20], customTextureIndexArr[4]
  // Each float holds its own position, so a value that is read back tells where in the block it
  // came from.
  for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i);
  ASSERT_TRUE(m.set_block("LightUniforms", std::as_bytes(std::span(floats))).ok());
  // Element 3 starts at float 3 * 4 = 12, hence 12 to 15 below. The read goes through the member's
  // name while the write used only the block's, so both have to agree on the offsets.
  auto element = m.get_floats("lightPositionsArr[3]");
  ASSERT_TRUE(element.ok()) << element.message();
  EXPECT_EQ(*element, (std::vector<float>{12, 13, 14, 15}));
}

}  // namespace
}  // namespace orvanta::render
