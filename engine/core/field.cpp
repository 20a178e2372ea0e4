/*
 * Gives field types their display names and checks integers against a field's listed values or its
 * range. Failures come back as a Status whose text shows both what was allowed and what was given.
 */
#include "engine/core/field.h"

namespace orvanta::engine {

std::string_view field_type_name(FieldType type) {
  switch (type) {
    case FieldType::Bool: return "bool";
    case FieldType::Int: return "int";
    case FieldType::Float: return "float";
    case FieldType::String: return "string";
    case FieldType::Color: return "colour";
    case FieldType::Vec2: return "vec2";
    case FieldType::Vec3: return "vec3";
    case FieldType::Size: return "size";
    case FieldType::Enum: return "enum";
    case FieldType::Vec2List: return "vec2 list";
    case FieldType::NodeRef: return "node";
    case FieldType::ComponentRef: return "component";
    case FieldType::AssetRef: return "asset";
    case FieldType::NodeRefList: return "node list";
    case FieldType::StringList: return "string list";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

// The result points into enum_values, so it holds only while that list is unchanged.
const EnumValue* FieldInfo::find_enum(std::int64_t value) const {
  for (const EnumValue& e : enum_values)
    if (e.value == value) return &e;
  return nullptr;
}

Status check_integer(std::int64_t value, std::int64_t min, std::int64_t max, const EnumValues& values) {
  // When values are listed, they alone decide and the range is not consulted.
  if (!values.empty()) {
    for (const EnumValue& e : values)
      if (e.value == value) return {};
    std::string list;
    for (const EnumValue& e : values) {
      if (!list.empty()) list += ", ";
      list += std::to_string(e.value) + " (" + e.name + ")";
    }
    return Error{"expected one of " + list + ", got " + std::to_string(value)};
  }
  // Both ends are allowed: with 0 to 255, 255 passes and 256 fails.
  if (value < min || value > max)
    return Error{"expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                 std::to_string(value)};
  return {};
}

}  // namespace orvanta::engine
