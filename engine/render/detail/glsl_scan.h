// Reads the uniform declarations of a GLSL ES source: uniform blocks with their members, plain
// uniforms and samplers. Pure text work, no GL.
//
// It sees every declaration, whatever #if surrounds it (an effect's name table is the union over
// all macro combinations). It does not run the preprocessor: array sizes must be integer literals
// or names given by a plain `#define NAME 123` in the same source, and preprocessor lines inside a
// uniform block are refused, since they would make the block's layout depend on macros.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/render/std140.h"

namespace orvanta::render::detail {

struct BlockDecl {
  std::string name;
  bool std140 = false;  // declared layout(std140), directly or by a default `layout(std140) uniform;`
  std::vector<UniformDecl> members;
  int line = 0;
};

struct GlslDecls {
  std::vector<BlockDecl> blocks;
  std::vector<UniformDecl> uniforms;  // plain uniforms, samplers included (type Sampler2D)
};

// The largest array size taken: 65,536 vec4 elements already fill the largest uniform block
// (std140.h), and no GL context offers as many plain uniform vectors.
inline constexpr uint32_t kMaxArraySize = 65536;

// Errors carry "line N: ..." with N the line inside this source.
Result<GlslDecls> scan_glsl_uniforms(std::string_view source);

}  // namespace orvanta::render::detail
