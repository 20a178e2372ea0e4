/*
 * Keeps one record per component class, reachable by its class id and by its C++ type. add_class
 * stores the record and enters it in both maps, add_field then extends it, and the lookups read
 * those maps. An unknown id or type gives null from find, class_of and create, so callers must
 * check.
 */
#include "engine/core/class_registry.h"

#include <string>

#include "engine/core/internal/check.h"

namespace orvanta::engine {

const FieldInfo* ClassInfo::field(std::string_view name) const {
  for (const FieldInfo& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

ClassRegistry::ClassRegistry() = default;
ClassRegistry::~ClassRegistry() = default;

ClassInfo& ClassRegistry::add_class(std::string id, std::type_index type,
                                    std::function<std::unique_ptr<Component>()> create) {
  if (id.empty()) detail::fail("define(): empty class id");
  if (by_id_.count(id)) detail::fail(("define(): class id registered twice: " + id).c_str());
  if (by_type_.count(type)) detail::fail(("define(): C++ class registered twice, now as " + id).c_str());
  // Each record is its own heap object, so the pointers in both maps and the returned reference
  // stay valid when classes_ grows.
  classes_.push_back(std::make_unique<ClassInfo>(ClassInfo{std::move(id), type, std::move(create), {}}));
  ClassInfo& info = *classes_.back();
  // The key is read from the record because id was moved from above.
  by_id_.emplace(info.id, &info);
  by_type_.emplace(type, &info);
  return info;
}

void ClassRegistry::add_field(ClassInfo& info, FieldInfo field) {
  // "__type__" and "_enabled" are written by the scene format for every component.
  if (field.name.empty() || field.name == "__type__" || field.name == "_enabled")
    detail::fail(("field(): reserved or empty field name in " + info.id).c_str());
  if (info.field(field.name)) detail::fail(("field(): " + info.id + "." + field.name + " declared twice").c_str());
  info.fields.push_back(std::move(field));
}

const ClassInfo* ClassRegistry::find(std::string_view class_id) const {
  auto it = by_id_.find(class_id);
  return it == by_id_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

// Matches the object's exact runtime type: an instance of an unregistered subclass gives null even
// if its base is registered.
const ClassInfo* ClassRegistry::class_of(const Component& component) const {
  return find(std::type_index(typeid(component)));
}

// The fallback text from type.name() varies by compiler, so it suits messages, not stored data.
std::string ClassRegistry::name_of(std::type_index type) const {
  if (const ClassInfo* info = find(type)) return info->id;
  return std::string("unregistered ") + type.name();
}

std::unique_ptr<Component> ClassRegistry::create(std::string_view class_id) const {
  const ClassInfo* info = find(class_id);
  return info ? info->create() : nullptr;
}

std::vector<const ClassInfo*> ClassRegistry::classes() const {
  std::vector<const ClassInfo*> out;
  out.reserve(classes_.size());
  for (const auto& c : classes_) out.push_back(c.get());
  return out;
}

}  // namespace orvanta::engine
