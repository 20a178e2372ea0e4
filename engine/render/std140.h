// std140 layout of uniform blocks, computed on the CPU.
//
// The 3.00 form keeps material data in uniform buffers; their bytes are laid out here, without a
// GL context, so that materials, packers and tests agree on offsets before any program exists.
// The program cache checks these offsets against the driver's (GL_UNIFORM_OFFSET) at link time.
// Supported members: float, int, vec2, vec3, vec4, mat4 and arrays of them; no structs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "engine/render/uniform_types.h"

namespace orvanta::render {

// The largest block laid out, in bytes: far past what any GL context takes (16 to 64 KiB), and
// small enough that offsets, sizes and the bytes kept for a block never wrap or exhaust memory.
inline constexpr uint32_t kMaxBlockSize = 1u << 20;

// One member as declared: `vec4 name[array_size];` (array_size 0 = not an array).
struct UniformDecl {
  std::string name;
  UniformType type = UniformType::Float;
  uint32_t array_size = 0;
  int line = 0;  // line in the GLSL source, for messages
};

struct BlockMember {
  std::string name;
  UniformType type = UniformType::Float;
  uint32_t array_size = 0;
  uint32_t offset = 0;        // bytes from the start of the block
  uint32_t array_stride = 0;  // bytes between array elements (0 when not an array)
  uint32_t size = 0;          // bytes the member occupies (array: stride × count)
};

struct BlockLayout {
  std::string name;
  uint32_t size = 0;  // rounded up to 16, as GL_UNIFORM_BLOCK_DATA_SIZE reports for std140
  std::vector<BlockMember> members;

  // The member of that name, or nullptr.
  const BlockMember* find(std::string_view member) const;
};

// Lays out members in declaration order by the std140 rules. Samplers are refused.
Result<BlockLayout> layout_std140(std::string name, std::span<const UniformDecl> members);

}  // namespace orvanta::render
