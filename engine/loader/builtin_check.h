// The start-up check of the built-in bundle, made once bundle "internal" has finished loading:
// it holds exactly the assets that the settings' engine.builtinAssets names, and every asset that
// src/effect.bin names is there under that name (effects as effects, materials as materials),
// including the three roles the engine draws with. Shared by the page's engine and the native one.
#pragma once

#include "common/result.h"

namespace orvanta::loader {

class AssetLibrary;
struct ProjectSettings;
struct EffectSettings;

Status check_builtin_bundle(const AssetLibrary& assets, const ProjectSettings& settings,
                            const EffectSettings& effects);

}  // namespace orvanta::loader
