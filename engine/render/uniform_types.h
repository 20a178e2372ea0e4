// The uniform types the effects and materials of this engine know, with their GLSL names.
//
// A small closed set: what the 2D effects need (floats, vectors, mat4, int, 2D samplers). Adding a
// type means adding it here, to the std140 rules (std140.h) and to the upload in material.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::render {

enum class UniformType : uint8_t { Float, Vec2, Vec3, Vec4, Mat4, Int, Sampler2D };

// GLSL spelling: "float", "vec4", "sampler2D" ...
const char* uniform_type_name(UniformType type);
// Parses a GLSL type name; nullopt for a type this engine does not support.
std::optional<UniformType> parse_uniform_type(std::string_view glsl_name);
// Number of 4-byte scalars in one value (mat4: 16, sampler: 1).
uint32_t uniform_scalar_count(UniformType type);
// "vec4" or "vec4[20]" (array_size 0 means not an array).
std::string uniform_type_text(UniformType type, uint32_t array_size);

}  // namespace orvanta::render
