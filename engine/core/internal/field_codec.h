// Internal: maps a C++ member type to its field type and to and from FieldValue. Used by
// ClassBuilder's templates; an unsupported member type fails to compile here.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/asset.h"
#include "engine/core/field.h"
#include "engine/core/value_types.h"

namespace orvanta::engine::detail {

// Plain stored types: the member type is the FieldValue alternative.
template <typename M, FieldType kType>
struct PlainCodec {
  using Stored = M;
  static constexpr FieldType type = kType;
  static Stored to_stored(const M& m) { return m; }
  static M from_stored(const Stored& s) { return s; }
};

template <typename M, typename Enable = void>
struct FieldCodec {
  static_assert(sizeof(M) == 0,
                "unsupported field member type: use bool, an integer up to 32 bits (or int64), an "
                "enum, float, std::string, Color, glm::vec2, glm::vec3, Size, "
                "std::vector<glm::vec2>, Node*, a Component subclass pointer, AssetRef or "
                "std::vector<Node*> or std::vector<std::string>");
};

template <>
struct FieldCodec<bool> : PlainCodec<bool, FieldType::Bool> {};

// Integers (bool excluded): stored as int64, range-checked against the member's own limits.
template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static_assert(sizeof(M) <= 4 || std::is_signed_v<M>, "unsigned 64-bit fields are not supported");
  using Stored = std::int64_t;
  static constexpr FieldType type = FieldType::Int;
  static constexpr std::int64_t min = static_cast<std::int64_t>(std::numeric_limits<M>::min());
  static constexpr std::int64_t max = static_cast<std::int64_t>(std::numeric_limits<M>::max());
  static Stored to_stored(const M& m) { return static_cast<Stored>(m); }
  static M from_stored(const Stored& s) { return static_cast<M>(s); }
};

// Enums: stored as int64; the allowed values come with the field's declaration.
template <typename M>
struct FieldCodec<M, std::enable_if_t<std::is_enum_v<M>>> {
  using Stored = std::int64_t;
  static constexpr FieldType type = FieldType::Enum;
  static constexpr std::int64_t min = static_cast<std::int64_t>(
      std::numeric_limits<std::underlying_type_t<M>>::min());
  static constexpr std::int64_t max = static_cast<std::int64_t>(
      std::numeric_limits<std::underlying_type_t<M>>::max());
  static Stored to_stored(const M& m) { return static_cast<Stored>(m); }
  static M from_stored(const Stored& s) { return static_cast<M>(s); }
};

template <>
struct FieldCodec<float> : PlainCodec<float, FieldType::Float> {};
template <>
struct FieldCodec<std::string> : PlainCodec<std::string, FieldType::String> {};
template <>
struct FieldCodec<Color> : PlainCodec<Color, FieldType::Color> {};
template <>
struct FieldCodec<glm::vec2> : PlainCodec<glm::vec2, FieldType::Vec2> {};
template <>
struct FieldCodec<glm::vec3> : PlainCodec<glm::vec3, FieldType::Vec3> {};
template <>
struct FieldCodec<Size> : PlainCodec<Size, FieldType::Size> {};
template <>
struct FieldCodec<std::vector<glm::vec2>> : PlainCodec<std::vector<glm::vec2>, FieldType::Vec2List> {};
template <>
struct FieldCodec<Node*> : PlainCodec<Node*, FieldType::NodeRef> {};
template <>
struct FieldCodec<AssetRef> : PlainCodec<AssetRef, FieldType::AssetRef> {};
template <>
struct FieldCodec<std::vector<Node*>> : PlainCodec<std::vector<Node*>, FieldType::NodeRefList> {};
template <>
struct FieldCodec<std::vector<std::string>> : PlainCodec<std::vector<std::string>, FieldType::StringList> {};

// Whether M is a component class. Node is ruled out first, without asking is_base_of, so that a
// Node* field compiles where Node is only declared.
template <typename M>
inline constexpr bool is_component_class_v =
    std::conjunction_v<std::negation<std::is_same<M, Node>>, std::is_base_of<Component, M>>;

// Pointers to a component class: stored as Component*; the setter checks the target's class.
template <typename M>
struct FieldCodec<M*, std::enable_if_t<is_component_class_v<M>>> {
  using Stored = Component*;
  using Target = M;
  static constexpr FieldType type = FieldType::ComponentRef;
  static Stored to_stored(M* m) { return m; }
};

template <typename M>
inline constexpr bool is_component_pointer_v = false;
template <typename M>
inline constexpr bool is_component_pointer_v<M*> = is_component_class_v<M>;

}  // namespace orvanta::engine::detail
