// The effect source format (".effect" files) and its parser. Pure text work: no GL, so the
// build-time packer, the lighting code and tests read effects without a context.
//
// One file per effect. Outside sections a file is lines of `keyword arguments`; blank lines are
// skipped and `#` starts a comment. Shader sections hold raw GLSL between a line
// `@shader NAME FORM` and a line `@end`; every shader needs both forms, `glsl300` and `glsl100`.
// Chunk sections (`@chunk NAME` ... `@end`, below) hold GLSL that shader sections include.
//
//     effect light-shadow-mesh             the effect's name (first directive)
//     technique default                    starts a technique (index 0, 1 ... in file order)
//     pass                                 starts a pass of that technique (optional name)
//       vertex mesh-vs                     shader section names for the two stages
//       fragment mesh-fs
//       blend one one add                  blending on: colour src, dst [, op]; `blend off`
//       blend-alpha one zero add           alpha src, dst [, op] (default one zero add)
//       write-mask rgba                    channels written (any of r g b a, or `none`)
//       cull none                          none | front | back
//       depth-test off                     on | off;   depth-func less (never less equal
//       depth-write off                    lequal greater notequal gequal always)
//       macro USE_LOCAL                    a boolean macro, off unless `macro NAME on`
//       property sourceId float 0          name, type, default (zeros when left out)
//       property shadowMap texture white   textures default to white
//     @shader mesh-vs glsl300              GLSL ES 3.00 source, without #version
//     ...
//     @end
//     @shader mesh-vs glsl100              GLSL ES 1.00 source, without #version
//     ...
//     @end
//
// Code that both forms share is written once, as a chunk, and included where each form needs it:
//
//     @chunk shape-functions               GLSL text, named (letters, digits, '_', '-', '.')
//     ...
//     @end
//     @shader mesh-fs glsl300
//     ...                                  what only this form has
//     #include <shape-functions>           replaced by the chunk's lines
//     ...
//     @end
//
// An `#include <NAME>` line (spaces allowed before and after `#`, a `//` comment after `>`) may
// stand in any shader or chunk section, and chunks may include chunks. It is replaced by the
// chunk's text as it stands, before anything reads the GLSL, wherever it is: under `#if 0` too (the
// chunk's lines then sit under the same #if). There are no include guards: a chunk included twice
// is there twice. Every chunk must be included somewhere; no chunk may include itself, directly or
// through others. Chunks may be declared before or after the sections that include them. The
// expanded source remembers the file line of each of its lines, so that messages about its
// declarations and GL's compile errors name the line in the chunk.
//
// Factors: zero one src-color one-minus-src-color dst-color one-minus-dst-color src-alpha
// one-minus-src-alpha dst-alpha one-minus-dst-alpha src-alpha-saturate; ops: add subtract
// reverse-subtract min max. Property types: float vec2 vec3 vec4 mat4 int, arrays as `vec4[20]`,
// and `texture`. Pass state left out keeps the PassState defaults (no blend, no cull, no depth).
//
// The engine puts `#version 300 es` (or `#version 100`) and `#define NAME 1|0` for every macro of
// the pass before each source. Vertex inputs are a_position, a_texCoord, a_color, a_color2.
//
// The uniform names of a pass are read from its GLSL: in the 3.00 form, data lives in
// `layout(std140) uniform Block { ... };` blocks (binding point = order of first appearance);
// in the 1.00 form the same members are plain uniforms of the same name, type and array size.
// Mesa quirk (llvmpipe 22.3, 1.00 form only): when a fragment shader uses a sampler or an int of
// the default precision (lowp, mediump), the highp floats it computes may be evaluated in 16-bit
// floats. 1.00 fragment sources that need exact values declare `precision highp sampler2D;` and
// `precision highp int;` next to `precision highp float;`.
//
// Names starting with "cc_" are the engine's built-ins (kBuiltinUniforms) and are set by the
// renderer, not by materials. The parser checks that both forms agree, that blocks are std140,
// and that every property names a declared uniform of its type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/device.h"
#include "common/result.h"
#include "engine/render/std140.h"
#include "engine/render/uniform_types.h"

namespace orvanta::render {

// Uniforms the renderer sets on every draw when a program declares them (plain uniforms in both
// forms):
//   cc_matViewProj  mat4       the camera's projection × view
//   cc_matView      mat4       the camera's view (world → view space)
//   cc_matProj      mat4       the camera's orthographic projection
//   cc_matWorld     mat4       the item's world matrix (identity when it has none)
//   cc_cameraPos    vec4       the camera's world position; w = 1
//   cc_spriteTexture sampler2D the item's main texture (white when it has none)
struct BuiltinUniform {
  const char* name;
  UniformType type;
};
inline constexpr std::array<BuiltinUniform, 6> kBuiltinUniforms = {{
    {"cc_matViewProj", UniformType::Mat4},
    {"cc_matView", UniformType::Mat4},
    {"cc_matProj", UniformType::Mat4},
    {"cc_matWorld", UniformType::Mat4},
    {"cc_cameraPos", UniformType::Vec4},
    {"cc_spriteTexture", UniformType::Sampler2D},
}};

enum class TextureDefault : uint8_t { White };

struct MacroDesc {
  std::string name;
  bool default_on = false;
};

struct PropertyDesc {
  std::string name;
  UniformType type = UniformType::Float;  // Sampler2D for textures
  uint32_t array_size = 0;
  std::vector<float> values;  // as written (may be empty)
  TextureDefault texture_default = TextureDefault::White;
  int line = 0;
};

// A material-settable uniform of a pass, wherever its bytes live.
struct UniformSlot {
  std::string name;
  UniformType type = UniformType::Float;
  uint32_t array_size = 0;  // 0: not an array
  int block = -1;           // index into PassUniforms::blocks; -1: in the loose area
  uint32_t offset = 0;      // bytes into the block (or the loose area)
  uint32_t stride = 0;      // bytes between array elements
  bool in_glsl300 = false;  // declared by the 3.00 form
  bool in_glsl100 = false;  // declared by the 1.00 form
};

struct TextureSlot {
  std::string name;
  TextureDefault default_texture = TextureDefault::White;
};

// The name table of one pass, with std140 layouts and default bytes.
struct PassUniforms {
  std::vector<BlockLayout> blocks;  // 3.00 uniform blocks; binding point = index
  BlockLayout loose;                // CPU storage of uniforms outside blocks (same rules)
  std::vector<UniformSlot> uniforms;
  std::vector<TextureSlot> textures;
  std::vector<std::vector<std::byte>> block_defaults;  // per block, property defaults applied
  std::vector<std::byte> loose_defaults;

  // Index of the slot / texture of that name, or -1.
  int find_uniform(std::string_view name) const;
  int find_texture(std::string_view name) const;
};

struct PassDesc {
  std::string name;
  std::string vertex;    // shader section names
  std::string fragment;
  PassState state;
  std::vector<MacroDesc> macros;
  std::vector<PropertyDesc> properties;
  PassUniforms uniforms;  // derived from the GLSL of both forms
  int line = 0;
};

struct TechniqueDesc {
  std::string name;
  std::vector<PassDesc> passes;
};

struct ShaderSectionDesc {
  std::string name;
  std::string glsl300, glsl100;  // with every #include expanded
  int line300 = 0, line100 = 0;  // file line of each section's first line (0: missing)
  std::vector<int> file_lines300, file_lines100;  // file line of each line of the source

  // The file line of line `source_line` (from 1) of a form's source; past its end, counted on
  // from its last line.
  int file_line(ShaderForm form, int source_line) const;
};

struct EffectDesc {
  std::string name;
  std::string file;
  std::vector<TechniqueDesc> techniques;
  std::vector<ShaderSectionDesc> shaders;

  const ShaderSectionDesc* find_shader(std::string_view name) const;
};

// Parses and checks an effect file. Errors read "file:line: message".
Result<EffectDesc> parse_effect(std::string_view text, std::string_view file_name);

}  // namespace orvanta::render
