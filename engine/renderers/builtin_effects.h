// The engine's built-in effects: the effect files of engine/effects/, compiled into the program
// at build time (embed_effects.cmake), parsed on first use. The renderers draw with
// "builtin-sprite" (textured, vertex-coloured, alpha-blended 2D; both GLSL forms) unless given a
// custom material.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/render/effect.h"
#include "common/result.h"

namespace orvanta::engine {

inline constexpr std::string_view kBuiltinSpriteEffect = "builtin-sprite";

// The effect file's text ("builtin-sprite"), or empty for an unknown name.
std::string_view builtin_effect_source(std::string_view name);
// The parsed effect, shared by every caller; parse errors name "<name>.effect" and the line.
Result<std::shared_ptr<const render::Effect>> builtin_effect(std::string_view name);

namespace detail {
struct BuiltinEffectSource {
  std::string_view name;
  std::string_view file;
  std::string_view text;
};
extern const BuiltinEffectSource kBuiltinEffectSources[];
extern const size_t kBuiltinEffectSourceCount;
}  // namespace detail

}  // namespace orvanta::engine
