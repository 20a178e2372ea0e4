// The scene format (scene_format.h) on a parsed nlohmann-json document instead of text, for the
// loader, whose pack files carry scenes inside larger documents. Declares only; include
// <nlohmann/json.hpp> in the .cpp that calls these.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/core/class_registry.h"
#include "common/result.h"
#include "engine/core/scene.h"

namespace orvanta::engine {

// As load_scene(), from the scene's top object.
Result<std::unique_ptr<Scene>> scene_from_json(const nlohmann::ordered_json& json, const ClassRegistry& classes,
                                               AssetResolver* assets);

// As save_scene(), into `out` (replaced).
Status scene_to_json(const Scene& scene, const ClassRegistry& classes, nlohmann::ordered_json& out);

}  // namespace orvanta::engine
