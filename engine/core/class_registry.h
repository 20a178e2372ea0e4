// ClassRegistry: the component classes that scenes may name, each under its class id ("cc.Sprite",
// or a compressed id such as "3f8b2gb2MdDmLKfS4MVBLC+"), with a factory and an ordered table of
// its stored fields. Scenes can be read only after every class they name is registered; the
// engine's parts register theirs (register_ui_classes(), ...) and the project's bundle script
// registers its own. Registration mistakes (a class id or field name used twice) are
// programming errors: they stop the program with a message.
//
// One block per class, usually in a static member of the class so that it may name private
// members. Field types follow the member types; defaults are read from a default-constructed
// instance, so they are written once, in the member initialisers:
//
//   void Widget::register_class(ClassRegistry& classes) {
//     classes.define<Widget>("cc.Widget")
//         .field("_alignFlags", &Widget::align_flags_)
//         .field("_left", &Widget::left_)
//         .field("_alignMode", &Widget::align_mode_,
//                EnumValues{{"ONCE", 0}, {"ALWAYS", 1}, {"ON_WINDOW_RESIZE", 2}});
//   }
//
// Member types: bool, integers (up to 32 bits, or int64), enums (with EnumValues), float,
// std::string, Color, glm::vec2, glm::vec3, Size, std::vector<glm::vec2>, Node*, pointers to
// component classes (the target's class is checked), AssetRef (optionally with AssetType{...}),
// std::vector<Node*>, std::vector<std::string>. property() takes a getter and a setter instead of a member.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field.h"
#include "engine/core/internal/check.h"
#include "engine/core/internal/field_codec.h"

namespace orvanta::engine {

// The expected type of an asset field: "cc.SpriteFrame".
struct AssetType {
  std::string name;
};
// The expected class of a Component* field whose class is registered elsewhere: "cc.Camera".
struct ComponentClass {
  std::string id;
};

struct ClassInfo {
  std::string id;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;  // declaration order

  // The field called `name`, or nullptr.
  const FieldInfo* field(std::string_view name) const;
};

template <typename T>
class ClassBuilder;

class ClassRegistry {
 public:
  ClassRegistry();
  ~ClassRegistry();
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // Registers T under `class_id` and returns the builder for its fields.
  template <typename T>
  ClassBuilder<T> define(std::string class_id);

  // The class registered under this id, or nullptr.
  const ClassInfo* find(std::string_view class_id) const;
  // The class registered for exactly this C++ type, or nullptr.
  const ClassInfo* find(std::type_index type) const;
  template <typename T>
  const ClassInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  // The class of a component's dynamic type, or nullptr when that type is not registered.
  const ClassInfo* class_of(const Component& component) const;
  // A class id for messages: the registered id, or "unregistered <C++ type>".
  std::string name_of(std::type_index type) const;
  // A new component of the class registered under `class_id`, or nullptr.
  std::unique_ptr<Component> create(std::string_view class_id) const;
  // Every class, in registration order.
  std::vector<const ClassInfo*> classes() const;

 private:
  template <typename T>
  friend class ClassBuilder;
  ClassInfo& add_class(std::string id, std::type_index type, std::function<std::unique_ptr<Component>()> create);
  static void add_field(ClassInfo& info, FieldInfo field);

  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::map<std::string, ClassInfo*, std::less<>> by_id_;
  std::map<std::type_index, ClassInfo*> by_type_;
};

template <typename T>
class ClassBuilder {
 public:
  ClassBuilder(ClassRegistry& registry, ClassInfo& info)
      : registry_(&registry), info_(&info), prototype_(std::make_unique<T>()) {}

  // A field kept in `member` of T (or of a base of T); its type follows the member's type.
  template <typename M, typename C>
  ClassBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base of it");
    static_assert(!std::is_enum_v<M>, "an enum field lists its values: field(name, member, EnumValues{...})");
    return add<M>(std::move(name), member_getter<M>(member), member_setter<M>(member), {}, {});
  }
  // An enum (or int) field with its allowed values.
  template <typename M, typename C>
  ClassBuilder& field(std::string name, M C::*member, EnumValues values) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base of it");
    static_assert(std::is_enum_v<M> || std::is_integral_v<M>, "EnumValues go with enum or integer members");
    return add<M>(std::move(name), member_getter<M>(member), member_setter<M>(member), std::move(values), {});
  }
  // An asset field with the asset type it expects.
  template <typename C>
  ClassBuilder& field(std::string name, AssetRef C::*member, AssetType type) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base of it");
    return add<AssetRef>(std::move(name), member_getter<AssetRef>(member), member_setter<AssetRef>(member), {},
                         std::move(type.name));
  }
  // A component reference to a class that is known only by its id.
  template <typename C>
  ClassBuilder& field(std::string name, Component* C::*member, ComponentClass expected) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base of it");
    return add<Component*>(std::move(name), member_getter<Component*>(member), member_setter<Component*>(member), {},
                           std::move(expected.id));
  }
  // A field read and written through functions (for values that need work when they change).
  template <typename M>
  ClassBuilder& property(std::string name, std::function<M(const T&)> get, std::function<void(T&, const M&)> set,
                         EnumValues values = {}) {
    return add<M>(std::move(name), std::move(get), std::move(set), std::move(values), {});
  }
  // Copies the fields of the registered base class B first (their defaults are read from T).
  template <typename B>
  ClassBuilder& extends() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "extends<B>() needs a base class of T");
    const ClassInfo* base = registry_->template find<B>();
    if (!base) detail::fail("extends<B>(): register the base class first");
    for (const FieldInfo& f : base->fields) {
      FieldInfo copy = f;
      copy.default_value = f.get(*prototype_);
      ClassRegistry::add_field(*info_, std::move(copy));
    }
    return *this;
  }

 private:
  template <typename M, typename C>
  static std::function<M(const T&)> member_getter(M C::*member) {
    return [member](const T& t) { return static_cast<const C&>(t).*member; };
  }
  template <typename M, typename C>
  static std::function<void(T&, const M&)> member_setter(M C::*member) {
    return [member](T& t, const M& v) { static_cast<C&>(t).*member = v; };
  }
  template <typename M>
  ClassBuilder& add(std::string name, std::function<M(const T&)> get, std::function<void(T&, const M&)> set,
                    EnumValues values, std::string target_type) {
    using Codec = detail::FieldCodec<M>;
    FieldInfo f;
    f.name = std::move(name);
    f.type = values.empty() ? Codec::type : FieldType::Enum;
    if constexpr (Codec::type == FieldType::Int || Codec::type == FieldType::Enum) {
      f.min_int = Codec::min;
      f.max_int = Codec::max;
    }
    f.enum_values = std::move(values);
    f.target_type = std::move(target_type);
    if constexpr (detail::is_component_pointer_v<M>) {
      using Target = typename Codec::Target;
      if (f.target_type.empty() && !std::is_same_v<Target, Component>)
        if (const ClassInfo* target = registry_->template find<Target>()) f.target_type = target->id;
    }
    f.get = [get](const Component& c) -> FieldValue {
      return Codec::to_stored(get(static_cast<const T&>(c)));
    };
    f.set = [set, registry = registry_, expected = f.target_type, min = f.min_int, max = f.max_int,
             values = f.enum_values](Component& c, const FieldValue& v) -> Status {
      (void)registry, (void)min, (void)max;  // each field type uses only some of the captures
      using Stored = typename Codec::Stored;
      const Stored* stored = std::get_if<Stored>(&v);
      if (!stored) return Error{"internal: value of another field type"};
      if constexpr (std::is_same_v<Stored, std::int64_t>) {
        if (Status checked = check_integer(*stored, min, max, values); !checked) return checked;
      }
      if constexpr (detail::is_component_pointer_v<M>) {
        using Target = typename Codec::Target;
        Component* target = *stored;
        auto* typed = dynamic_cast<Target*>(target);
        if (target && (!typed || (!expected.empty() && registry->name_of(typeid(*target)) != expected))) {
          const std::string want = expected.empty() ? registry->name_of(typeid(Target)) : expected;
          return Error{"expected a reference to a " + want + ", got a " + registry->name_of(typeid(*target))};
        }
        set(static_cast<T&>(c), typed);
      } else {
        set(static_cast<T&>(c), Codec::from_stored(*stored));
      }
      return {};
    };
    f.default_value = f.get(*prototype_);
    ClassRegistry::add_field(*info_, std::move(f));
    return *this;
  }

  ClassRegistry* registry_;
  ClassInfo* info_;
  std::unique_ptr<T> prototype_;  // gives the defaults
};

template <typename T>
ClassBuilder<T> ClassRegistry::define(std::string class_id) {
  static_assert(std::is_base_of_v<Component, T>, "only components are registered");
  static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
  ClassInfo& info = add_class(std::move(class_id), std::type_index(typeid(T)),
                              []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
  return ClassBuilder<T>(*this, info);
}

}  // namespace orvanta::engine
