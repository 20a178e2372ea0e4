/*
 * Compares three accounts of the built-in assets: the ids in the config of bundle internal, the
 * settings' list, and the entries of effect.bin. The two id lists are matched first, then each
 * entry is looked up and compared by name, and last the drawing roles are looked for. The first
 * disagreement ends the check with its message, so bundle internal has to be loaded before the
 * call.
 */
#include "engine/loader/builtin_check.h"

#include <set>
#include <string>
#include <string_view>

#include "engine/loader/asset_library.h"
#include "engine/loader/assets.h"
#include "engine/loader/effect_settings.h"
#include "engine/loader/settings.h"

namespace orvanta::loader {

Status check_builtin_bundle(const AssetLibrary& assets, const ProjectSettings& settings,
                            const EffectSettings& effects) {
  const BundleConfig* config = assets.config("internal");
  if (!config) return Error{"bundle internal is not loaded"};
  // As sets, the two lists are compared without regard to order or repeats.
  const std::set<std::string> held(config->uuids.begin(), config->uuids.end());
  const std::set<std::string> named(settings.builtin_assets.begin(), settings.builtin_assets.end());
  for (const std::string& id : settings.builtin_assets)
    if (!held.count(id))
      return Error{"settings: engine.builtinAssets names \"" + id + "\", which bundle internal does not hold"};
  // The second direction: the loop above shows only that the settings are a subset of the bundle.
  for (const std::string& id : config->uuids)
    if (!named.count(id))
      return Error{"settings: engine.builtinAssets does not name \"" + id + "\" of bundle internal"};
  for (const EffectSettingsEntry& e : effects.entries) {
    auto asset = assets.find(e.uuid);
    const std::string where = "effect.bin: " + e.role + " \"" + e.name + "\" (" + e.uuid + ")";
    // Being in the library is not enough: an asset whose id bundle internal does not list is
    // refused too.
    if (!asset || !held.count(e.uuid)) return Error{where + ": not in bundle internal"};
    // The role's ending picks the expected class; a role with neither ending is checked for
    // presence only.
    if (std::string_view(e.role).ends_with("-effect")) {
      auto* effect = dynamic_cast<const EffectAsset*>(asset.get());
      if (!effect || effect->name() != e.name) return Error{where + ": bundle internal holds no effect of that name there"};
    } else if (std::string_view(e.role).ends_with("-material")) {
      auto* material = dynamic_cast<const MaterialAsset*>(asset.get());
      if (!material || material->name() != e.name)
        return Error{where + ": bundle internal holds no material of that name there"};
    }
  }
  for (std::string_view role : {effect_roles::kSplashEffect, effect_roles::kSpriteEffect, effect_roles::kSpriteMaterial})
    if (!effects.find(role)) return Error{"effect.bin: names no " + std::string(role)};
  return {};
}

}  // namespace orvanta::loader
