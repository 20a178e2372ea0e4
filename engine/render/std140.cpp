#include "engine/render/std140.h"

namespace orvanta::render {
namespace {

struct Rule {
  uint32_t align;
  uint32_t size;
};

// Base alignment and size of a single (non-array) value.
Rule base_rule(UniformType type) {
  switch (type) {
    case UniformType::Float:
    case UniformType::Int: return {4, 4};
    case UniformType::Vec2: return {8, 8};
    case UniformType::Vec3: return {16, 12};  // a following scalar may sit in the 4 spare bytes
    case UniformType::Vec4: return {16, 16};
    case UniformType::Mat4: return {16, 64};  // four vec4 columns
    case UniformType::Sampler2D: break;
  }
  return {0, 0};
}

// In 64 bits: no declared size can wrap it.
uint64_t round_up(uint64_t value, uint64_t align) { return (value + align - 1) / align * align; }

}  // namespace

const BlockMember* BlockLayout::find(std::string_view member) const {
  for (const BlockMember& m : members) {
    if (m.name == member) return &m;
  }
  return nullptr;
}

Result<BlockLayout> layout_std140(std::string name, std::span<const UniformDecl> members) {
  BlockLayout layout;
  layout.name = std::move(name);
  uint64_t offset = 0;
  for (const UniformDecl& decl : members) {
    if (decl.type == UniformType::Sampler2D) {
      return Error{ErrorCode::ParseError,
                   "uniform block '" + layout.name + "' cannot hold the sampler '" + decl.name + "'"};
    }
    const Rule rule = base_rule(decl.type);
    BlockMember m;
    m.name = decl.name;
    m.type = decl.type;
    m.array_size = decl.array_size;
    uint64_t start = 0, size = 0;
    if (decl.array_size > 0) {
      // Arrays: every element is aligned and padded to a vec4.
      m.array_stride = static_cast<uint32_t>(round_up(rule.size, 16));
      start = round_up(offset, 16);
      size = uint64_t{m.array_stride} * decl.array_size;
    } else {
      start = round_up(offset, rule.align);
      size = rule.size;
    }
    if (start + size > kMaxBlockSize)
      return Error{ErrorCode::OutOfRange, "uniform block '" + layout.name + "' is larger than " +
                                              std::to_string(kMaxBlockSize) + " bytes at '" + decl.name + "'"};
    m.offset = static_cast<uint32_t>(start);
    m.size = static_cast<uint32_t>(size);
    offset = start + size;
    // The member after an array or a matrix starts on a vec4 boundary.
    if (decl.array_size > 0 || decl.type == UniformType::Mat4) offset = round_up(offset, 16);
    layout.members.push_back(std::move(m));
  }
  layout.size = static_cast<uint32_t>(round_up(offset, 16));
  return layout;
}

}  // namespace orvanta::render
