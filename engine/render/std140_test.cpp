// std140 layouts: the light blocks the receiver effect hands over, the rules' corner cases, and
// the driver's offsets for the same blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/detail/glsl_scan.h"
#include "engine/render/std140.h"
#include "engine/render/test_support/gpu_test.h"

namespace orvanta::render {
namespace {

// The blocks as GLSL, the single source for both the CPU and the driver side of the tests.
constexpr const char* kBlocks = R"(
layout(std140) uniform ALPHA_TEST_DATA { float alphaThreshold; };
layout(std140) uniform LightUniforms {
  vec4 lightPositionsArr[20];
  vec4 lightColorsArr[20];
  vec4 lightParamsArr[20];
  vec4 customTextureIndexArr[4];
};
layout(std140) uniform LightParametric {
  vec4 lightExtraDataArr[20];
  vec4 lightExtraDataArr2[20];
  vec4 customArr[64];
};
layout(std140) uniform PARAMS {
  vec4 shadowMaskArea;
  vec4 shadowMaskOffset;
  vec4 ambientColor;
  float ambientIntensity;
  float ambientOnOffResult;
  float bitmaskId;
  float useNormalMap;
  float lightCount;
  float lightOnOff;
  float shadowOnOff;
  float inEditMode;
  float customPolygonCount;
};
layout(std140) uniform Corners {
  vec3 packedVec3;
  float afterVec3;
  vec2 pair;
  float floats[3];
  mat4 matrix;
  float afterMatrix;
  vec2 lastPair;
  int count;
  vec3 afterInt;
};
)";

// One row of the expectation table. Offset and stride are in bytes, and a stride of 0 marks a
// member that is not an array, as in BlockMember.
struct Expected {
  const char* block;
  const char* member;
  uint32_t offset;
  uint32_t stride;
};

// Literal numbers, so that the computed layout is not checked against itself. In LightUniforms an
// array of 20 vec4 takes 20 × 16 = 320 bytes, which puts the next ones at 320, 640 and 960. In
// Corners, pair ends at 24, so floats moves up to 32; its three elements take 16 bytes each and
// end at 80. The matrix adds 64, afterMatrix ends at 148, lastPair aligns to 8 and lands on 152,
// and afterInt skips from 164 to 176.
const Expected kOffsets[] = {
    {"ALPHA_TEST_DATA", "alphaThreshold", 0, 0},
    {"LightUniforms", "lightPositionsArr", 0, 16},
    {"LightUniforms", "lightColorsArr", 320, 16},
    {"LightUniforms", "lightParamsArr", 640, 16},
    {"LightUniforms", "customTextureIndexArr", 960, 16},
    {"LightParametric", "lightExtraDataArr", 0, 16},
    {"LightParametric", "lightExtraDataArr2", 320, 16},
    {"LightParametric", "customArr", 640, 16},
    {"PARAMS", "shadowMaskArea", 0, 0},
    {"PARAMS", "shadowMaskOffset", 16, 0},
    {"PARAMS", "ambientColor", 32, 0},
    {"PARAMS", "ambientIntensity", 48, 0},
    {"PARAMS", "ambientOnOffResult", 52, 0},
    {"PARAMS", "bitmaskId", 56, 0},
    {"PARAMS", "useNormalMap", 60, 0},
    {"PARAMS", "lightCount", 64, 0},
    {"PARAMS", "lightOnOff", 68, 0},
    {"PARAMS", "shadowOnOff", 72, 0},
    {"PARAMS", "inEditMode", 76, 0},
    {"PARAMS", "customPolygonCount", 80, 0},
    // A float may use the spare bytes after a vec3; arrays and matrices start and end on vec4s.
    {"Corners", "packedVec3", 0, 0},
    {"Corners", "afterVec3", 12, 0},
    {"Corners", "pair", 16, 0},
    {"Corners", "floats", 32, 16},
    {"Corners", "matrix", 80, 0},
    {"Corners", "afterMatrix", 144, 0},
    {"Corners", "lastPair", 152, 0},
    {"Corners", "count", 160, 0},
    {"Corners", "afterInt", 176, 0},
};

// Sizes include the padding at the end of the block. PARAMS has its last float at 80 and ends at
// 84, which rounds up to 96; Corners ends at 176 + 12 = 188 and becomes 192; a lone float still
// makes a block of 16. LightUniforms ends at 960 + 4 × 16 = 1024 and needs no padding.
const std::pair<const char*, uint32_t> kSizes[] = {
    {"ALPHA_TEST_DATA", 16}, {"LightUniforms", 1024}, {"LightParametric", 1664}, {"PARAMS", 96}, {"Corners", 192},
};

// Scans kBlocks for its declarations and lays out each block found. A block that fails to lay out
// is reported here and left out of the result, so a lookup by its name then gives nullptr.
std::vector<BlockLayout> cpu_layouts() {
  auto decls = detail::scan_glsl_uniforms(kBlocks);
  EXPECT_TRUE(decls.ok()) << decls.message();
  std::vector<BlockLayout> out;
  // EXPECT records a failure but does not stop the function, and ASSERT cannot be used in one that
  // returns a value. Without this return the loop would read declarations that do not exist.
  if (!decls) return out;
  for (const detail::BlockDecl& b : decls->blocks) {
    auto layout = layout_std140(b.name, b.members);
    EXPECT_TRUE(layout.ok()) << layout.message();
    if (layout) out.push_back(*layout);
  }
  return out;
}

// The pointer refers to an element of the caller's vector, so it must not outlive that vector or
// be kept across a change to it.
const BlockLayout* find_block(const std::vector<BlockLayout>& blocks, std::string_view name) {
  for (const BlockLayout& b : blocks) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

TEST(Std140, LaysOutTheLightBlocksAndTheCorners) {
  const std::vector<BlockLayout> blocks = cpu_layouts();
  for (const Expected& e : kOffsets) {
    const BlockLayout* b = find_block(blocks, e.block);
    // The fatal ASSERT form is needed for the lookups, since their pointers are dereferenced right
    // after; the value checks use EXPECT so that one run lists every wrong offset.
    ASSERT_NE(b, nullptr) << e.block;
    const BlockMember* m = b->find(e.member);
    ASSERT_NE(m, nullptr) << e.member;
    EXPECT_EQ(m->offset, e.offset) << e.block << "." << e.member;
    EXPECT_EQ(m->array_stride, e.stride) << e.block << "." << e.member;
  }
  for (const auto& [name, size] : kSizes) {
    const BlockLayout* b = find_block(blocks, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->size, size) << name;
  }
}

TEST(Std140, RefusesSamplers) {
  const UniformDecl members[] = {{"tex", UniformType::Sampler2D, 0, 1}};
  auto layout = layout_std140("B", members);
  ASSERT_FALSE(layout.ok());
  EXPECT_EQ(layout.message(), "uniform block 'B' cannot hold the sampler 'tex'");
}

// Declared sizes that do not fit are refused, never wrapped into overlapping members: 2^28 vec4
// elements are 2^32 bytes, which 32-bit arithmetic takes for 0.
TEST(Std140, RefusesBlocksTooLargeToLayOut) {
  // Each message names the member at which the limit is passed. In the last case 'a' takes 65536 ×
  // 16 = 1048576 bytes, exactly the limit, so it still fits and the error falls on 'b'. In the
  // first case a size wrapped to 0 would let both members through, with 'b' on top of 'a'.
  const struct {
    std::vector<UniformDecl> members;
    const char* error;
  } cases[] = {
      {{{"a", UniformType::Vec4, 268435456, 1}, {"b", UniformType::Float, 0, 2}},
       "uniform block 'B' is larger than 1048576 bytes at 'a'"},
      {{{"a", UniformType::Mat4, 0xFFFFFFFFu, 1}}, "uniform block 'B' is larger than 1048576 bytes at 'a'"},
      {{{"a", UniformType::Vec4, 65536, 1}, {"b", UniformType::Float, 0, 2}},
       "uniform block 'B' is larger than 1048576 bytes at 'b'"},
  };
  for (const auto& c : cases) {
    auto layout = layout_std140("B", c.members);
    ASSERT_FALSE(layout.ok()) << c.error;
    EXPECT_EQ(layout.message(), c.error);
    EXPECT_EQ(layout.code(), ErrorCode::OutOfRange);
  }
  // The limit itself is allowed: the same array without a second member fills the block to the
  // last byte.
  const UniformDecl largest[] = {{"a", UniformType::Vec4, 65536, 1}};
  auto layout = layout_std140("B", largest);
  ASSERT_TRUE(layout.ok()) << layout.message();
  EXPECT_EQ(layout->size, kMaxBlockSize);
}

// The driver must agree with every offset and size above (3.00 form only: 1.00 has no blocks).
using Std140Driver = testing::GpuTest;

// Links a program that contains the same block text and compares what the driver reports with
// cpu_layouts(), not with kOffsets. The table test above ties the CPU layout to fixed numbers, so
// a failure here alone points to a driver that disagrees with the rules.
TEST_P(Std140Driver, MatchesTheDriversOffsets) {
  // Every block is read, so that the driver keeps it active.
  const std::string fs = std::string("#version 300 es\nprecision highp float;\n") + kBlocks + R"(
out vec4 o;
void main() {
  o = vec4(alphaThreshold) + lightPositionsArr[1] + lightExtraDataArr[1] + shadowMaskArea + packedVec3.xyzx +
      matrix[1] + vec4(float(count));
}
)";
  const std::string vs = "#version 300 es\nin vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n";
  ProgramDesc desc;
  desc.vertex_source = vs;
  desc.fragment_source = fs;
  desc.vertex_origin = {"blocks-vs", 1, 0, "vs"};
  desc.fragment_origin = {"blocks-fs", 1, 0, "fs"};
  auto program = device().create_program(desc);
  ASSERT_TRUE(program.ok()) << program.message();
  // The program handle may be dereferenced because the ASSERT above ends the test when the build
  // failed.
  const ProgramInfo& info = *device().program_info(*program);

  const std::vector<BlockLayout> blocks = cpu_layouts();
  for (const BlockLayout& b : blocks) {
    const ActiveBlock* active = info.find_block(b.name);
    ASSERT_NE(active, nullptr) << b.name;
    EXPECT_EQ(static_cast<uint32_t>(active->data_size), b.size) << b.name;
    for (const BlockMember& m : b.members) {
      // The blocks have no instance name, so GLSL puts their members in the global scope and they
      // are looked up without a block prefix. Member names must therefore stay unique across all
      // of kBlocks.
      const ActiveUniform* u = info.find_uniform(m.name);
      ASSERT_NE(u, nullptr) << m.name;
      // Equal offsets occur in several blocks, such as 0 and 320, so the block index is what
      // proves the uniform was found in the right one.
      EXPECT_EQ(u->block_index, active->index) << m.name;
      EXPECT_EQ(u->block_offset, static_cast<int>(m.offset)) << b.name << "." << m.name;
      // GL reports a size of 1 for a uniform that is not an array, while the layout stores 0, so
      // the array values are compared for arrays alone.
      if (m.array_size > 0) {
        EXPECT_EQ(u->array_stride, static_cast<int>(m.array_stride)) << b.name << "." << m.name;
        EXPECT_EQ(u->array_size, static_cast<int>(m.array_size)) << b.name << "." << m.name;
      }
    }
  }
}

// The parameter's name becomes the end of the test's name:
// Forms/Std140Driver.MatchesTheDriversOffsets/Glsl300.
INSTANTIATE_TEST_SUITE_P(Forms, Std140Driver, ::testing::Values(ShaderForm::Glsl300), testing::form_name);

}  // namespace
}  // namespace orvanta::render
