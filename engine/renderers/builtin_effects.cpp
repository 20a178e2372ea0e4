/*
 * Finds an embedded effect by name in a table of sources and gives out its text or its parsed
 * form. The first request for a name parses it into a static map, which answers the later ones.
 */
#include "engine/renderers/builtin_effects.h"

#include <map>
#include <string>

namespace orvanta::engine {

namespace {

const detail::BuiltinEffectSource* find_source(std::string_view name) {
  for (size_t i = 0; i < detail::kBuiltinEffectSourceCount; ++i) {
    if (detail::kBuiltinEffectSources[i].name == name) return &detail::kBuiltinEffectSources[i];
  }
  return nullptr;
}

}  // namespace

std::string_view builtin_effect_source(std::string_view name) {
  const detail::BuiltinEffectSource* source = find_source(name);
  return source ? source->text : std::string_view{};
}

Result<std::shared_ptr<const render::Effect>> builtin_effect(std::string_view name) {
  // Parsed once per process; an Effect keeps its programs per device, so sharing it is safe.
  static std::map<std::string, Result<std::shared_ptr<const render::Effect>>, std::less<>> parsed;
  auto it = parsed.find(name);
  if (it == parsed.end()) {
    const detail::BuiltinEffectSource* source = find_source(name);
    if (!source) {
      return Error{ErrorCode::UnknownName, "no built-in effect '" + std::string(name) + "'"};
    }
    // The map keeps the whole Result, so a parse error is stored and returned again too. Unknown
    // names have already returned and leave no entry.
    it = parsed.emplace(std::string(name), render::Effect::parse(source->text, source->file)).first;
  }
  return it->second;
}

}  // namespace orvanta::engine
