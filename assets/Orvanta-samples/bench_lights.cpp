/*
 * Reads a light count from text and fills the scene's first area with copied point lights up to
 * that count. Reading needs no scene; adding checks the range again for itself, then finds the
 * area and the lights it already has. All checks come before the first node is created, which is
 * what lets a failure leave the scene as it was.
 */
#include "assets/Orvanta-samples/bench_lights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "assets/Orvanta/light_source.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace orvanta::app {
namespace {

engine::Node* first_area(engine::Scene& scene) {
  engine::Node* objects = scene.find("Canvas/GameObjects");
  if (!objects || objects->children().empty() || !objects->children().front()->name().starts_with("area_"))
    return nullptr;
  return objects->children().front();
}

// Looks at direct children, so a light on the area node itself or on a deeper node is neither
// counted nor used as the model.
std::vector<lighting::LightSource*> point_lights_of(engine::Node& area) {
  std::vector<lighting::LightSource*> lights;
  for (engine::Node* child : area.children())
    for (auto* light : child->get_components<lighting::LightSource>())
      if (light->kind() == lighting::LightKind::Point) lights.push_back(light);
  return lights;
}

// Fully saturated, full value: hue 0 red, 1/3 green, 2/3 blue.
engine::Color hue_colour(float hue) {
  // The channels share one wave, shifted by their offsets. At hue 0 red has h = 0, so |0 - 3| - 1
  // = 2 clamps to 1 and gives 255; green has h = 4 and blue h = 2, and both give 0.
  auto channel = [hue](float offset) {
    const float h = std::fmod(hue + offset, 1.0f) * 6.0f;
    const float v = std::clamp(std::abs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
  };
  return {channel(0.0f), channel(2.0f / 3.0f), channel(1.0f / 3.0f), 255};
}

std::string quoted(std::string_view value) {
  // A person typed it into an address: a long one is cut, so that the notice stays one line.
  constexpr std::size_t kShown = 24;
  return "\"" + std::string(value.substr(0, kShown)) + (value.size() > kShown ? "..." : "") + "\"";
}

}  // namespace

Result<int> read_bench_lights(std::string_view value) {
  const std::string range = "a number of lights from 1 to " + std::to_string(kMaxBenchLights);
  // The limit of three characters keeps std::stoi within int, and empty text is refused before it
  // could throw there. Leading zeros use up the limit: "007" reads as 7, but "0010" is refused.
  bool digits = !value.empty() && value.size() <= 3;
  for (char c : value) digits = digits && c >= '0' && c <= '9';
  if (!digits) return Error{ErrorCode::InvalidArgument, "bench-lights: " + quoted(value) + " is not " + range};
  const int n = std::stoi(std::string(value));
  if (n < 1 || n > kMaxBenchLights)
    return Error{ErrorCode::OutOfRange, "bench-lights: " + quoted(value) + " is not " + range};
  return n;
}

glm::vec2 bench_light_position(int i, int count) {
  // Begins a quarter turn in, at the top, and adds equal angles: light 1 of 4 gets the angle pi
  // and sits at (-440, 0). A count of 0 divides by 1 instead.
  const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * i / std::max(count, 1);
  return {static_cast<float>(kBenchLightEllipse.x * std::cos(angle)),
          static_cast<float>(kBenchLightEllipse.y * std::sin(angle))};
}

Status add_bench_lights(engine::Scene& scene, int total) {
  if (total < 1 || total > kMaxBenchLights)
    return Error{ErrorCode::OutOfRange, "bench-lights: " + std::to_string(total) + " is not a number of lights from 1 to " +
                                            std::to_string(kMaxBenchLights)};
  engine::Node* area = first_area(scene);
  if (!area) return Error{"bench-lights: the scene has no area 0 (a first child \"area_...\" of Canvas/GameObjects)"};
  const std::vector<lighting::LightSource*> own = point_lights_of(*area);
  if (own.empty()) return Error{"bench-lights: area 0 has no point light to copy"};
  const int own_count = static_cast<int>(own.size());
  if (total < own_count)
    return Error{ErrorCode::OutOfRange, "bench-lights: area 0 has " + std::to_string(own_count) +
                                            " point lights of its own, more than " + std::to_string(total)};
  const lighting::LightSource& model = *own.front();
  // This is 0 when the area already holds the total; the loop then does not run, so the hue is
  // never divided by 0.
  const int added = total - own_count;
  for (int i = 0; i < added; ++i) {
    engine::Node& node = area->create_child("bench-light-" + std::to_string(i));
    const glm::vec2 p = bench_light_position(i, added);
    node.set_position({p.x, p.y, 0});
    auto& light = node.add_component<lighting::LightSource>();
    light.set_kind(model.kind());
    light.set_intensity(model.intensity());
    light.set_blend_mode(model.stored_blend_mode());
    light.set_light_to_layers(model.light_to_layers());
    light.set_inner_radius(model.inner_radius());
    light.set_outer_radius(model.outer_radius());
    light.set_falloff(model.falloff());
    light.set_inner_angles(model.inner_angle_start(), model.inner_angle_end());
    light.set_expand_angle(model.expand_angle());
    // The fraction stays below 1, so the last light does not come back to the first one's red: six
    // lights take the hues 0, 1/6 and on to 5/6.
    light.set_color(hue_colour(static_cast<float>(i) / static_cast<float>(added)));
  }
  return {};
}

}  // namespace orvanta::app
