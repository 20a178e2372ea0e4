// Saving the running demonstration: the scene as it stands now (lights as edited, nodes where
// they were moved) in the scene format the engine reads (engine/core/scene_format.h), without
// the panels made at run time, which are no part of the scene: the light inspector's and the
// light-budget controls.
// What it does not do: write files or talk to a platform; the caller puts the text where it goes.
#pragma once

#include <string>

#include "common/result.h"

namespace orvanta::engine {
class ClassRegistry;
class Scene;
}  // namespace orvanta::engine

namespace orvanta::app {

// The scene's text; the run-time panels (if any) are back as they were afterwards.
Result<std::string> save_demo_scene(engine::Scene& scene, const engine::ClassRegistry& classes);

}  // namespace orvanta::app
