// The demonstration as an application of the engine host (engine/boot/application.h), shared by
// the page's engine (web_entry.cpp) and the native one (tools/frame, tests, benchmarks):
//   - the engine classes that the scene's components stand on (cc.PolygonCollider2D);
//   - the component classes that bundle "main" makes known (the lighting package's, and the
//     demonstration's own), one line each in demo_application.cpp;
//   - the keys, handed to the scene's DemoController (demo_keys.h lists them; B the light-budget
//     view, whose switch the controller makes at run time: budget_controls.h);
//   - the adjustments that a loaded scene needs for the device it runs on: the WebGL 1 form of
//     the receiver effect reads 8 custom-polygon slots rather than 16, so every lighting system
//     chooses lights for that many;
//   - the benchmarks over the running scene: "lighting-update" (its LightingSystem's receiver
//     update alone, shadows off, nothing drawn) and "lighting-frame" (the system's whole frame:
//     shadow meshes built and uploaded while shadows are on, receivers filled; nothing drawn),
//     "skeleton-pose" (the character's skeleton advanced by 1/60 s and posed: animation, bones,
//     IK, every attachment's vertices; its sockets and drawing left out) and "tmx-read"
//     (tile_map_bench.h).
// What it does not do: boot anything; the platforms do, with this.
#pragma once

#include "engine/boot/application.h"

namespace orvanta::engine {
class Scene;
}
namespace orvanta::lighting {
class LightingSystem;
}

namespace orvanta::app {

boot::Application demo_application();

// Where the scene keeps its lighting system.
inline constexpr const char* kLightingSystemPath = "LightSystemKeep/Lighting2DSystem";
// Where the scene keeps its skeletal character.
inline constexpr const char* kCharacterPath = "Canvas/GameObjects/spine角色";

// The scene's lighting system (on kLightingSystemPath), or null.
lighting::LightingSystem* find_lighting_system(engine::Scene& scene);

}  // namespace orvanta::app
