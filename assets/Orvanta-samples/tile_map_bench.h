// The benchmark "tmx-read" over the running scene: the TMX reader reading the text of the first
// tile map the scene shows (area 4's), as the loader does once bundle main has handed it over
// (XML, base64, inflation, gid checks, the model). The native figure of the same work is
// orvanta-tmx-bench's DemoMap; the page runs this one through Module.orvantaBench.
// What it does not do: load the map's images or build its layers.
#pragma once

#include "common/result.h"
#include "engine/boot/application.h"

namespace orvanta::engine {
class Scene;
}
namespace orvanta::render {
class Device;
}

namespace orvanta::app {

inline constexpr const char* kTmxReadBenchmark = "tmx-read";

// The step that reads the scene's map once; an error when the scene shows no readable map.
Result<boot::SceneBenchmark::Step> tmx_read(engine::Scene& scene, render::Device& device);

}  // namespace orvanta::app
