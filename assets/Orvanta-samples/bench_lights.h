// Extra lights for frame-rate measurements: the page's address may ask for area 0 to show N
// lights in all (?bench-lights=N). The area keeps its own point lights; the rest are new point
// lights, each a copy of the area's first point light (kind, reach, fall-off, intensity, layers)
// in a colour of its own around the hue circle, placed evenly on an ellipse round the area's
// centre, the point the game camera looks at there. They are plain lights: no obstacle, no
// behaviour, not draggable.
// What it does not do: read the page's address (the page's engine module does, web_entry.cpp),
// or add obstacles or receivers.
#pragma once

#include <string_view>

#include <glm/vec2.hpp>

#include "common/result.h"

namespace orvanta::engine {
class Scene;
}

namespace orvanta::app {

// The most lights one receiver holds; more could not all light one spot.
inline constexpr int kMaxBenchLights = 20;
// The ellipse the added lights sit on, in area 0's frame (its centre is the area's centre): it
// stays inside the part of the 1200 × 900 design that a 16:9 view shows.
inline constexpr glm::vec2 kBenchLightEllipse{440, 230};

// The number of lights a ?bench-lights value asks for: digits only, from 1 to kMaxBenchLights
// (whether area 0 has fewer of its own, add_bench_lights() tells). Errors quote the value.
Result<int> read_bench_lights(std::string_view value);

// Where the i-th of `count` added lights sits, in area 0's frame: evenly round the ellipse,
// the first at its top.
glm::vec2 bench_light_position(int i, int count);

// Adds lights to area 0 (the first "area_..." child of Canvas/GameObjects) until it holds
// `total` point lights. Fails, changing nothing, without area 0, without a point light there to
// copy, when the area has more than `total` of its own, or when `total` exceeds kMaxBenchLights.
Status add_bench_lights(engine::Scene& scene, int total);

}  // namespace orvanta::app
