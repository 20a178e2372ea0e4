// The effect file parser and the GLSL declaration scanner, without a GL context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/detail/glsl_scan.h"
#include "engine/render/detail/shader_log.h"
#include "engine/render/effect_source.h"

namespace orvanta::render {
namespace {

// An effect shaped like the shadow-mesh effect: one pass, colour-only blend factors.
constexpr const char* kShadowLike = R"(# a comment line
effect light-shadow-mesh
technique default
  pass
    vertex mesh-vs
    fragment mesh-fs
    blend one one add
    cull none
    depth-test off
    depth-write off
    macro USE_LOCAL
    macro USE_EXTRA on
    property color vec4 0 0 0 1
    property sourceId float 0
@shader mesh-vs glsl300
precision highp float;
in vec3 a_position;
uniform mat4 cc_matViewProj;
uniform mat4 cc_matWorld;
void main() {
#if USE_LOCAL
  gl_Position = cc_matViewProj * cc_matWorld * vec4(a_position, 1.0);
#else
  gl_Position = cc_matViewProj * vec4(a_position, 1.0);
#endif
}
@end
@shader mesh-fs glsl300
precision highp float;
layout(std140) uniform PARAMS {
  vec4 color;
  float sourceId;
};
layout(location = 0) out vec4 cc_FragColor;
void main() { cc_FragColor = vec4(sourceId) + color * 0.0; }
@end
@shader mesh-vs glsl100
attribute vec3 a_position;
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@shader mesh-fs glsl100
precision highp float;
uniform float sourceId;
void main() { gl_FragColor = vec4(sourceId); }
@end
)";

// Chunks shared by both forms: one included by the vertex stages, one by the fragment stages that
// includes a third.
constexpr const char* kChunked = R"(effect chunked
technique default
  pass
    vertex mesh-vs
    fragment mesh-fs
    property tint vec4 1 1 1 1
@chunk transform
uniform mat4 cc_matViewProj;
void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }
@end
@chunk bitmask
uniform vec4 tint;
#include <id-range>
vec4 setBitmask(float id) { return inRange(id) ? tint : vec4(0.0); }
@end
@chunk id-range
bool inRange(float id) { return id >= 0.0; }
@end
@shader mesh-vs glsl300
in vec3 a_position;
#include <transform>
@end
@shader mesh-vs glsl100
attribute vec3 a_position;
  #  include <transform>  // blanks and a comment
@end
@shader mesh-fs glsl300
precision highp float;
layout(location = 0) out vec4 cc_FragColor;
#include <bitmask>
void main() { cc_FragColor = setBitmask(1.0); }
@end
@shader mesh-fs glsl100
precision highp float;
#include <bitmask>
void main() { gl_FragColor = setBitmask(1.0); }
@end
)";

// Copies four bytes out with memcpy because a byte buffer cannot be read portably through a float
// pointer. `offset` counts bytes, not floats, and is not checked, so the caller must leave four
// bytes after it.
float float_at(const std::vector<std::byte>& bytes, uint32_t offset) {
  float v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Parses the base effect once and follows it through each result: pass state, macros, merged
// uniforms, default bytes and source lines. The expected numbers are worked out by hand from
// kShadowLike, so an edit to that text can shift them.
TEST(EffectSource, ReadsPassStateMacrosPropertiesAndBlocks) {
  auto effect = parse_effect(kShadowLike, "light-shadow-mesh.effect");
  // An ASSERT, because the lines after it dereference the result; on failure the parser's own
  // message is printed.
  ASSERT_TRUE(effect.ok()) << effect.message();
  EXPECT_EQ(effect->name, "light-shadow-mesh");
  ASSERT_EQ(effect->techniques.size(), 1u);
  ASSERT_EQ(effect->techniques[0].passes.size(), 1u);
  const PassDesc& pass = effect->techniques[0].passes[0];

  // Only the colour factors are given: alpha keeps ONE / ZERO / ADD.
  EXPECT_TRUE(pass.state.blend);
  EXPECT_EQ(pass.state.color, (BlendChannel{BlendFactor::One, BlendFactor::One, BlendOp::Add}));
  EXPECT_EQ(pass.state.alpha, (BlendChannel{BlendFactor::One, BlendFactor::Zero, BlendOp::Add}));
  EXPECT_EQ(pass.state.cull, CullMode::None);
  EXPECT_FALSE(pass.state.depth_test);
  EXPECT_FALSE(pass.state.depth_write);
  // The text has no `write-mask` line, so this is the default: all four channel bits set.
  EXPECT_EQ(pass.state.write_mask, 0xF);

  // The size is asserted before the elements are indexed. USE_LOCAL is written without a value and
  // so starts off; USE_EXTRA carries `on`.
  ASSERT_EQ(pass.macros.size(), 2u);
  EXPECT_EQ(pass.macros[0].name, "USE_LOCAL");
  EXPECT_FALSE(pass.macros[0].default_on);
  EXPECT_TRUE(pass.macros[1].default_on);

  // PARAMS from the 3.00 source; sourceId is its 1.00 twin; color exists only in 3.00.
  const PassUniforms& u = pass.uniforms;
  ASSERT_EQ(u.blocks.size(), 1u);
  EXPECT_EQ(u.blocks[0].name, "PARAMS");
  // std140 layout: `color` takes bytes 0 to 15, `sourceId` takes 16 to 19, and the end at 20 is
  // rounded up to the next multiple of 16, which gives 32.
  EXPECT_EQ(u.blocks[0].size, 32u);
  const UniformSlot& source_id = u.uniforms[static_cast<size_t>(u.find_uniform("sourceId"))];
  // Index into `blocks`, here PARAMS. The 1.00 form declares `sourceId` as a plain uniform, yet
  // both forms share this one slot, with the block and offset taken from the 3.00 form.
  EXPECT_EQ(source_id.block, 0);
  EXPECT_EQ(source_id.offset, 16u);
  EXPECT_TRUE(source_id.in_glsl300);
  EXPECT_TRUE(source_id.in_glsl100);
  const UniformSlot& color = u.uniforms[static_cast<size_t>(u.find_uniform("color"))];
  EXPECT_TRUE(color.in_glsl300);
  // A uniform that one form lacks is accepted and recorded through these flags; only a
  // disagreement on type is an error, as the bad cases show.
  EXPECT_FALSE(color.in_glsl100);
  // Built-ins are not material names.
  EXPECT_EQ(u.find_uniform("cc_matViewProj"), -1);
  EXPECT_EQ(u.find_uniform("cc_matWorld"), -1);

  // Property defaults are in the block's bytes.
  const std::vector<std::byte>& defaults = u.block_defaults[0];
  // `color` defaults to 0 0 0 1, so its first component lies at byte 0 and its fourth at 3 * 4 =
  // 12. `sourceId` follows at the offset checked above.
  EXPECT_EQ(float_at(defaults, 0), 0.0f);
  EXPECT_EQ(float_at(defaults, 12), 1.0f);
  EXPECT_EQ(float_at(defaults, 16), 0.0f);

  // The shader sections remember their file lines, for compiler messages.
  const ShaderSectionDesc* fs = effect->find_shader("mesh-fs");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->line300, 29);
  // The compared text is exactly 22 characters long. It shows that the section starts right after
  // its @shader line, with no directive or blank line kept.
  EXPECT_EQ(fs->glsl300.substr(0, 22), "precision highp float;");
}

// Checks the expanded text and the line table side by side: the table needs one entry per line of
// the expanded source, or later messages would point at the wrong place.
TEST(EffectSource, ExpandsIncludesAndKeepsTheFileLineOfEveryLine) {
  auto effect = parse_effect(kChunked, "t.effect");
  ASSERT_TRUE(effect.ok()) << effect.message();
  const ShaderSectionDesc* vs = effect->find_shader("mesh-vs");
  const ShaderSectionDesc* fs = effect->find_shader("mesh-fs");
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(fs, nullptr);
  // The #include in this section is written with blanks around it and a trailing comment. It must
  // still be recognised, and none of that line may stay in the output.
  EXPECT_EQ(vs->glsl100,
            "attribute vec3 a_position;\n"
            "uniform mat4 cc_matViewProj;\n"
            "void main() { gl_Position = cc_matViewProj * vec4(a_position, 1.0); }\n");
  EXPECT_EQ(vs->file_lines100, (std::vector<int>{24, 8, 9}));
  // Nested: bitmask's own #include is expanded in place.
  EXPECT_EQ(fs->glsl300,
            "precision highp float;\n"
            "layout(location = 0) out vec4 cc_FragColor;\n"
            "uniform vec4 tint;\n"
            "bool inRange(float id) { return id >= 0.0; }\n"
            "vec4 setBitmask(float id) { return inRange(id) ? tint : vec4(0.0); }\n"
            "void main() { cc_FragColor = setBitmask(1.0); }\n");
  // 28 and 29 come from the shader, 12 from `bitmask`, 17 from `id-range`, 14 from the rest of
  // `bitmask`, and 31 from the shader again. The numbers go backwards, so no single starting line
  // could describe this source.
  EXPECT_EQ(fs->file_lines300, (std::vector<int>{28, 29, 12, 17, 14, 31}));
  EXPECT_EQ(fs->file_line(ShaderForm::Glsl300, 7), 32);  // past the end: the @end line
  // A uniform declared in a chunk belongs to both forms.
  const PassUniforms& u = effect->techniques[0].passes[0].uniforms;
  // find_uniform() gives -1 for an unknown name, which would become a huge index in the casts
  // below, so the test has to stop here first.
  ASSERT_GE(u.find_uniform("tint"), 0);
  EXPECT_TRUE(u.uniforms[static_cast<size_t>(u.find_uniform("tint"))].in_glsl300);
  EXPECT_TRUE(u.uniforms[static_cast<size_t>(u.find_uniform("tint"))].in_glsl100);
}

// Swaps part of the base effect's pass state for other keywords and checks that each reaches its
// field, with colour and alpha set apart.
TEST(EffectSource, ReadsEveryBlendFactorAndStateKeyword) {
  // These three lines must match the base effect to the letter and in sequence: the result of
  // find() goes straight into replace(), which throws std::out_of_range when nothing was found.
  const std::string state = "    blend one one add\n    cull none\n    depth-test off\n";
  std::string text = kShadowLike;
  text.replace(text.find(state), state.size(),
               "    blend src-alpha one-minus-src-alpha reverse-subtract\n"
               "    blend-alpha dst-alpha one-minus-dst-color max\n"
               "    write-mask ra\n    cull back\n    depth-test on\n    depth-func lequal\n");
  auto effect = parse_effect(text, "t.effect");
  ASSERT_TRUE(effect.ok()) << effect.message();
  const PassState& s = effect->techniques[0].passes[0].state;
  EXPECT_EQ(s.color, (BlendChannel{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOp::ReverseSubtract}));
  // An explicit `blend-alpha` line replaces the ONE / ZERO / ADD that alpha keeps when only
  // `blend` is given.
  EXPECT_EQ(s.alpha, (BlendChannel{BlendFactor::DstAlpha, BlendFactor::OneMinusDstColor, BlendOp::Max}));
  // Red is bit 0 and alpha is bit 3, so `ra` gives 1 + 8 = 9.
  EXPECT_EQ(s.write_mask, 0x9);
  EXPECT_EQ(s.cull, CullMode::Back);
  EXPECT_TRUE(s.depth_test);
  EXPECT_EQ(s.depth_func, CompareFunc::LessEqual);
}

// Malformed effects. The text is the base effect with one piece replaced; "HERE" marks the line
// the message must name, "{line}" in the expected message stands for that line's number.
struct BadCase {
  // Printed when a check fails, to tell which row it was.
  const char* what;
  const char* find;     // text of the base effect to replace
  const char* replace;  // its replacement
  const char* message;  // expected, with {line}
  // Last and with a default, so that rows built on kShadowLike can leave it out; the chunk rows
  // name kChunked.
  const char* base = kShadowLike;
};

// Only the first match of `find` is replaced, so it must be long enough to pick the right place:
// `#include <bitmask>` occurs twice in kChunked, and the unknown-chunk row adds the start of the
// next line to reach the 1.00 shader. The HERE marker sits in a comment, `#` on directive lines
// and `//` in GLSL, so it does not count as a value. The two rows that expect a fixed 4 are
// reported at the `pass` line, not at the line that was changed.
const BadCase kBadCases[] = {
    {"first directive is not 'effect'", "# a comment line\neffect light-shadow-mesh\n", "pass # HERE\n",
     "t.effect:{line}: the file must start with 'effect NAME'"},
    {"unknown directive", "    cull none\n", "    cul none # HERE\n", "t.effect:{line}: unknown directive 'cul'"},
    {"unknown blend factor", "    blend one one add\n", "    blend one once add # HERE\n",
     "t.effect:{line}: unknown blend factor 'once'"},
    {"unknown blend op", "    blend one one add\n", "    blend one one plus # HERE\n",
     "t.effect:{line}: unknown blend operation 'plus'"},
    {"bad on/off", "    depth-test off\n", "    depth-test maybe # HERE\n",
     "t.effect:{line}: usage: depth-test|depth-write on|off"},
    {"macro declared twice", "    macro USE_EXTRA on\n", "    macro USE_LOCAL # HERE\n",
     "t.effect:{line}: macro 'USE_LOCAL' is declared twice"},
    {"property of an undeclared uniform", "    property sourceId float 0\n", "    property sourceID float 0 # HERE\n",
     "t.effect:{line}: property 'sourceID' names no uniform of the pass"},
    {"property of the wrong type", "    property sourceId float 0\n", "    property sourceId vec4 # HERE\n",
     "t.effect:{line}: property 'sourceId' is vec4 but the uniform is float"},
    {"property with the wrong value count", "    property color vec4 0 0 0 1\n", "    property color vec4 0 0 1 # HERE\n",
     "t.effect:{line}: property 'color' needs 4 values, got 3"},
    {"property value not a number", "    property sourceId float 0\n", "    property sourceId float zero # HERE\n",
     "t.effect:{line}: 'zero' is not a number"},
    {"unknown texture default", "    property sourceId float 0\n", "    property tex texture grey # HERE\n",
     "t.effect:{line}: unknown texture default 'grey' (known: white)"},
    {"block without std140", "layout(std140) uniform PARAMS {", "uniform PARAMS { // HERE",
     "t.effect:{line}: shader 'mesh-fs' (GLSL 3.00): uniform block 'PARAMS' must be layout(std140)"},
    {"forms disagree on a type", "uniform float sourceId;", "uniform vec4 sourceId; // HERE",
     "t.effect:{line}: uniform 'sourceId' is float in GLSL 3.00 but vec4 in GLSL 1.00"},
    {"1.00 form with a block", "uniform float sourceId;", "layout(std140) uniform B { float sourceId; }; // HERE",
     "t.effect:{line}: shader 'mesh-fs' (GLSL 1.00): GLSL 1.00 has no uniform blocks (block 'B')"},
    {"misspelt built-in", "uniform mat4 cc_matWorld;", "uniform mat4 cc_matWrold; // HERE",
     "t.effect:{line}: shader 'mesh-vs' (GLSL 3.00): unknown built-in uniform 'cc_matWrold'"},
    {"built-in of the wrong type", "uniform mat4 cc_matWorld;", "uniform vec4 cc_matWorld; // HERE",
     "t.effect:{line}: shader 'mesh-vs' (GLSL 3.00): built-in 'cc_matWorld' is mat4, not vec4"},
    {"preprocessor line inside a block", "  float sourceId;\n};", "#if USE_LOCAL // HERE\n  float sourceId;\n#endif\n};",
     "t.effect:{line}: shader 'mesh-fs' (GLSL 3.00): preprocessor lines inside uniform block 'PARAMS' are not supported"},
    {"unsupported uniform type", "uniform mat4 cc_matWorld;", "uniform mat3 rotation; // HERE",
     "t.effect:{line}: shader 'mesh-vs' (GLSL 3.00): unsupported uniform type 'mat3'"},
    {"unknown shader", "    fragment mesh-fs\n", "    fragment mesh-ps\n",
     "t.effect:4: unknown shader 'mesh-ps'"},
    {"shader without its 1.00 form", "@shader mesh-fs glsl100", "@shader other-fs glsl100",
     "t.effect:4: shader 'mesh-fs' has no glsl100 form"},
    {"source with its own #version", "@shader mesh-fs glsl100\n", "@shader mesh-fs glsl100\n#version 100 // HERE\n",
     "t.effect:{line}: shader 'mesh-fs' must not declare #version: the engine adds it"},
    {"section without @end", "void main() { gl_FragColor = vec4(sourceId); }\n@end\n",
     "void main() { gl_FragColor = vec4(sourceId); }\n", "t.effect:{line}: @shader 'mesh-fs' has no @end"},
    // Chunks and #include.
    {"unknown chunk", "#include <bitmask>\nvoid main() { gl_FragColor", "#include <bitmsk> // HERE\nvoid main() { gl_FragColor",
     "t.effect:{line}: unknown chunk 'bitmsk'", kChunked},
    {"chunk that includes itself", "bool inRange", "#include <id-range> // HERE\nbool inRange",
     "t.effect:{line}: chunk 'id-range' includes itself (id-range -> id-range)", kChunked},
    {"cycle through another chunk", "bool inRange", "#include <bitmask> // HERE\nbool inRange",
     "t.effect:{line}: chunk 'bitmask' includes itself (bitmask -> id-range -> bitmask)", kChunked},
    {"#include with quotes", "#include <id-range>", "#include \"id-range\" // HERE", "t.effect:{line}: usage: #include <CHUNK>",
     kChunked},
    {"#include without its '>'", "#include <id-range>", "#include <id-range // HERE", "t.effect:{line}: usage: #include <CHUNK>",
     kChunked},
    {"#include with text after the name", "#include <id-range>", "#include <id-range> tail // HERE",
     "t.effect:{line}: usage: #include <CHUNK>", kChunked},
    {"#include with an empty name", "#include <id-range>", "#include <> // HERE", "t.effect:{line}: usage: #include <CHUNK>",
     kChunked},
    {"chunk without a name", "@chunk id-range\n", "@chunk # HERE\n", "t.effect:{line}: usage: @chunk NAME", kChunked},
    {"chunk declared twice", "@chunk id-range\n", "@chunk transform # HERE\n", "t.effect:{line}: chunk 'transform' is declared twice",
     kChunked},
    {"chunk without @end", "@chunk id-range\nbool inRange(float id) { return id >= 0.0; }\n@end\n",
     "@chunk id-range # HERE\nbool inRange(float id) { return id >= 0.0; }\n", "t.effect:{line}: @chunk 'id-range' has no @end",
     kChunked},
    {"@end outside a section", "@chunk id-range\n", "@end # HERE\n@chunk id-range\n", "t.effect:{line}: @end without @shader or @chunk",
     kChunked},
    {"chunk no shader includes", "@chunk id-range\n", "@chunk spare # HERE\nfloat spare() { return 1.0; }\n@end\n@chunk id-range\n",
     "t.effect:{line}: chunk 'spare' is not included by any shader", kChunked},
    {"declaration error inside a chunk", "uniform vec4 tint;", "uniform mat3 rotation; // HERE",
     "t.effect:{line}: shader 'mesh-fs' (GLSL 3.00): unsupported uniform type 'mat3'", kChunked},
};

// Empty on purpose: it only gives TEST_P its parameter type.
class EffectSourceErrors : public ::testing::TestWithParam<BadCase> {};

// Damages the base text as the row says, works out the expected line from the damaged text, then
// compares the whole message. The line has to be computed after the replacement, since some rows
// add or remove lines.
TEST_P(EffectSourceErrors, NameFileLineAndCause) {
  const BadCase& c = GetParam();
  std::string text = c.base;
  const size_t at = text.find(c.find);
  // Catches a row whose `find` no longer occurs in its base; without this check replace() would
  // throw and the row would not be named.
  ASSERT_NE(at, std::string::npos) << c.find;
  text.replace(at, std::strlen(c.find), c.replace);

  std::string expected = c.message;
  // Rows with a literal line number have no tag and are compared as they stand.
  if (const size_t tag = expected.find("{line}"); tag != std::string::npos) {
    // The marked line, or for the missing @end the line of the section's @shader.
    size_t mark = text.find("HERE");
    if (mark == std::string::npos) mark = text.rfind("@shader mesh-fs glsl100");
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(mark), '\n'));
    // 6 is the length of "{line}".
    expected.replace(tag, 6, std::to_string(line));
  }
  auto effect = parse_effect(text, "t.effect");
  ASSERT_FALSE(effect.ok()) << c.what;
  // The code is checked as well as the text, so that callers can tell a malformed file from other
  // failures.
  EXPECT_EQ(effect.code(), ErrorCode::ParseError);
  EXPECT_EQ(effect.message(), expected) << c.what;
}

// Makes one test of each row, so a new row in kBadCases runs without further registration.
INSTANTIATE_TEST_SUITE_P(Cases, EffectSourceErrors, ::testing::ValuesIn(kBadCases));

// One source mixes the things that could mislead a scanner working on text: a #define used as a
// size, a default layout statement, several declarators in one statement, comments, and
// identifiers that merely begin with `uniform`.
TEST(GlslScan, SeesDeclarationsUnderEveryBranchAndResolvesDefinedSizes) {
  const char* source = R"(
#define MAX_LIGHTS 20
precision highp float;
layout(std140) uniform;               // default layout for the blocks below
uniform Lights {
  vec4 positions[MAX_LIGHTS];
  vec3 tint; float strength;          /* two members on one line */
} lights;
#if USE_ALPHA_TEST
uniform lowp float alphaThreshold, other[3];
#endif
uniform sampler2D normalMap;
struct S { vec4 uniform_looking_name; };
void main() { float uniform_var = 1.0; }
)";
  // USE_ALPHA_TEST is defined nowhere in the source, yet the uniforms under its #if must be found:
  // the scanner reports what any branch declares, not what one set of macros would leave.
  auto decls = detail::scan_glsl_uniforms(source);
  ASSERT_TRUE(decls.ok()) << decls.message();
  ASSERT_EQ(decls->blocks.size(), 1u);
  const detail::BlockDecl& b = decls->blocks[0];
  EXPECT_EQ(b.name, "Lights");
  // The block itself has no layout qualifier; it takes std140 from the `layout(std140) uniform;`
  // statement above it, which must not be read as a block or a uniform.
  EXPECT_TRUE(b.std140);
  // Three members from two lines, since `tint` and `strength` share one.
  ASSERT_EQ(b.members.size(), 3u);
  EXPECT_EQ(b.members[0].name, "positions");
  // The size is written as MAX_LIGHTS and resolved through the #define to 20.
  EXPECT_EQ(b.members[0].array_size, 20u);
  EXPECT_EQ(b.members[1].type, UniformType::Vec3);
  EXPECT_EQ(b.members[2].name, "strength");
  // `alphaThreshold`, `other` and `normalMap`. The exact count also proves that
  // `uniform_looking_name` and `uniform_var` were not taken for declarations.
  ASSERT_EQ(decls->uniforms.size(), 3u);
  EXPECT_EQ(decls->uniforms[0].name, "alphaThreshold");
  EXPECT_EQ(decls->uniforms[0].line, 10);
  EXPECT_EQ(decls->uniforms[1].name, "other");
  // In a comma-separated list the array size belongs to the name it follows, here `other`.
  EXPECT_EQ(decls->uniforms[1].array_size, 3u);
  EXPECT_EQ(decls->uniforms[2].type, UniformType::Sampler2D);
}

// Damaged declarations are refused at the line where they are damaged; the scanner never reads
// past the source's end (a member's layout qualifier without its ')' once stepped past it).
TEST(GlslScan, RefusesDamagedDeclarations) {
  // The large sizes probe different limits. 4294967297 is 2^32 + 1 and would turn into 1 if cut to
  // 32 bits, so it must be compared before any narrowing, both as a literal and through a #define.
  // The twenty nines do not fit in 64 bits at all and get the "positive integer" message instead.
  // 65537 is the first size past the limit.
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"uniform B {\n layout(", "line 2: unterminated layout qualifier"},
      {"uniform B {\n layout", "line 2: expected '(' after layout"},
      {"uniform B {\n layout(row_major", "line 2: unterminated layout qualifier"},
      {"uniform B {\n vec4 a;", "line 2: unterminated uniform block 'B'"},
      {"layout(", "line 1: unterminated layout qualifier"},
      {"uniform vec4 a[4294967297];", "line 1: the array size of 'a' is past 65536"},
      {"uniform vec4 a[99999999999999999999];",
       "line 1: the array size of 'a' must be a positive integer or a #define of one"},
      {"#define N 4294967297\nuniform vec4 a[N];", "line 2: the array size of 'a' is past 65536"},
      {"uniform vec4 a[65537];", "line 1: the array size of 'a' is past 65536"},
  };
  for (const auto& c : cases) {
    auto decls = detail::scan_glsl_uniforms(c.source);
    // An ASSERT, so the first source wrongly accepted ends the test before message() is read from
    // a good result.
    ASSERT_FALSE(decls.ok()) << c.source;
    EXPECT_EQ(decls.message(), c.error) << c.source;
  }
  // The limit is inclusive: 65536 itself still passes, which pins the boundary from the other
  // side.
  auto largest = detail::scan_glsl_uniforms("uniform vec4 a[65536];");
  ASSERT_TRUE(largest.ok()) << largest.message();
  EXPECT_EQ(largest->uniforms[0].array_size, 65536u);
}

// Compiler logs in the two dialects, given as effect file lines.
struct LogCase {
  // The text as a driver returns it, with its line numbers counted from the start of the prelude.
  const char* log;
  const char* expected;
};

// Checks both number styles, `0:5(12):` and `ERROR: 0:7:`, against the same origin, first with
// consecutive file lines and then with a line table.
TEST(ShaderLog, MapsMesaAndAngleLinesToFileLines) {
  // Source starts at file line 40; the engine prepended 3 lines (#version and two #defines).
  const ShaderOrigin origin{"fx.effect", 40, 3, "shader 'fs' (GLSL 1.00, technique 'main' pass 0)"};
  const LogCase cases[] = {
      {"0:5(12): error: `foo' undeclared\n", "fx.effect:41: shader 'fs' (GLSL 1.00, technique 'main' pass 0): error: `foo' undeclared"},
      {"ERROR: 0:7: 'foo' : undeclared identifier\nERROR: 1 compilation errors.  No code generated.\n",
       "fx.effect:43: shader 'fs' (GLSL 1.00, technique 'main' pass 0): error: 'foo' : undeclared identifier\n"
       "fx.effect: shader 'fs' (GLSL 1.00, technique 'main' pass 0): ERROR: 1 compilation errors.  No code generated."},
      {"0:2(1): error: bad define\n", "fx.effect: (prelude line 2): shader 'fs' (GLSL 1.00, technique 'main' pass 0): error: bad define"},
      {"", "fx.effect: shader 'fs' (GLSL 1.00, technique 'main' pass 0): (the driver gave no log)"},
  };
  for (const LogCase& c : cases) EXPECT_EQ(detail::format_shader_log(c.log, origin), c.expected) << c.log;

  // A source with included chunks: each of its lines has its own file line.
  ShaderOrigin pieces = origin;
  pieces.file_lines = {40, 41, 12, 13, 42};
  // 7 - 3 = 4, and the fourth entry of the table is 13. Counting on from 40 would have given 43.
  EXPECT_EQ(detail::format_shader_log("0:7(3): error: in the chunk\n", pieces),
            "fx.effect:13: shader 'fs' (GLSL 1.00, technique 'main' pass 0): error: in the chunk");
  // 9 - 3 = 6 is one past the five entries, so the answer is the line after the last one, 42 + 1 =
  // 43.
  EXPECT_EQ(detail::format_shader_log("ERROR: 0:9: end of the source\n", pieces),
            "fx.effect:43: shader 'fs' (GLSL 1.00, technique 'main' pass 0): error: end of the source");
}

}  // namespace
}  // namespace orvanta::render
