// Fields: the typed, named values that a component class stores in scenes. A FieldInfo says how
// one field is called, what type it has, what its default is and how to read and write it on a
// component; ClassRegistry (class_registry.h) builds the tables, one per class, in declaration
// order. FieldValue carries one value of any field type between the tables and the scene format.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/asset.h"
#include "common/result.h"
#include "engine/core/value_types.h"

namespace orvanta::engine {

class Node;
class Component;

enum class FieldType : std::uint8_t {
  Bool,
  Int,           // integer members up to 32 bits, or int64; masks and counts
  Float,
  String,
  Color,         // RGBA, 8 bits per channel
  Vec2,
  Vec3,
  Size,
  Enum,          // an integer from a listed set of values
  Vec2List,
  NodeRef,       // a node of the same scene, or none
  ComponentRef,  // a component of the same scene, or none
  AssetRef,      // an asset by uuid, or none
  NodeRefList,
  StringList,    // a list of texts (a skeleton's socket bone paths)
};

// "bool", "int", "float", "string", "colour", "vec2", "vec3", "size", "enum", "vec2 list",
// "node", "component", "asset", "node list", "string list".
std::string_view field_type_name(FieldType type);

// One value of any field type. Int and Enum travel as int64, every reference as a pointer (or
// AssetRef), null meaning none.
using FieldValue =
    std::variant<bool, std::int64_t, float, std::string, Color, glm::vec2, glm::vec3, Size, std::vector<glm::vec2>,
                 Node*, Component*, AssetRef, std::vector<Node*>, std::vector<std::string>>;

struct EnumValue {
  std::string name;
  std::int64_t value;
};
using EnumValues = std::vector<EnumValue>;

struct FieldInfo {
  std::string name;
  FieldType type = FieldType::Bool;
  FieldValue default_value;              // read from a default-constructed instance of the class
  std::int64_t min_int = 0;              // Int and Enum: the member's range
  std::int64_t max_int = 0;
  EnumValues enum_values;                // Enum: the allowed values
  std::string target_type;               // AssetRef: expected asset type; ComponentRef: class id;
                                         // empty when any will do
  std::function<FieldValue(const Component&)> get;
  // Writes a value of this field's type; fails when a referenced component has the wrong class.
  std::function<Status(Component&, const FieldValue&)> set;

  bool is_default(const FieldValue& value) const { return value == default_value; }
  const EnumValue* find_enum(std::int64_t value) const;
};

// Whether an integer fits a field: within [min, max] and, when values are listed, one of them.
// The error reads "expected an integer from 0 to 4294967295, got -1" or
// "expected one of 0 (ONCE), 1 (ALWAYS), 2 (ON_WINDOW_RESIZE), got 7".
Status check_integer(std::int64_t value, std::int64_t min, std::int64_t max, const EnumValues& values);

}  // namespace orvanta::engine
