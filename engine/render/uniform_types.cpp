/*
 * Answers questions about uniform types from one constant table of GLSL names and scalar counts,
 * and names the shader forms for messages. Lookups by type index the table directly, while parsing
 * searches it by name.
 */
#include "engine/render/uniform_types.h"

#include "engine/render/capabilities.h"

#include <array>

namespace orvanta::render {
namespace {

struct TypeInfo {
  UniformType type;
  const char* name;
  uint32_t scalars;
};

// Rows must follow the order of UniformType, because the enum value is the index: Mat4 is 4 and
// reads the fifth row, 16 scalars.
constexpr std::array<TypeInfo, 7> kTypes = {{
    {UniformType::Float, "float", 1},
    {UniformType::Vec2, "vec2", 2},
    {UniformType::Vec3, "vec3", 3},
    {UniformType::Vec4, "vec4", 4},
    {UniformType::Mat4, "mat4", 16},
    {UniformType::Int, "int", 1},
    {UniformType::Sampler2D, "sampler2D", 1},
}};

}  // namespace

const char* uniform_type_name(UniformType type) { return kTypes[static_cast<size_t>(type)].name; }

std::optional<UniformType> parse_uniform_type(std::string_view glsl_name) {
  for (const TypeInfo& t : kTypes) {
    if (glsl_name == t.name) return t.type;
  }
  return std::nullopt;
}

uint32_t uniform_scalar_count(UniformType type) { return kTypes[static_cast<size_t>(type)].scalars; }

std::string uniform_type_text(UniformType type, uint32_t array_size) {
  std::string text = uniform_type_name(type);
  if (array_size > 0) text += "[" + std::to_string(array_size) + "]";
  return text;
}

const char* shader_form_name(ShaderForm form) { return form == ShaderForm::Glsl300 ? "GLSL 3.00" : "GLSL 1.00"; }

}  // namespace orvanta::render
