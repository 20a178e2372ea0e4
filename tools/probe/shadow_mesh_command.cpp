// orvanta-probe shadow-mesh < request.json
//
// The request: {"light": [x, y], "radius": r, "obstacles": [[[x, y], [x, y], ...], ...]}, all
// three members required, every number finite and within float range (the lighting system's
// coordinates are floats). Prints {"triangles": [[[x, y], [x, y], [x, y]], ...]}: the mesh a
// ShadowMeshBuilder makes for that light, which is what the lighting system draws into the
// shadow map, vertex for vertex (each float printed so that it reads back the same). Outlines
// the builder ignores (fewer than 3 points) and a light that reaches nothing (radius ≤ 0) are
// told on standard error; the answer is still printed and the status is 0.
#include <cmath>
#include <cstddef>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/Orvanta/shadow_geometry.h"
#include "common/result.h"
#include "tools/probe/commands.h"

namespace orvanta::probe {

namespace {

using nlohmann::json;

struct ShadowMeshRequest {
  glm::vec2 light{0, 0};
  float radius = 0;
  std::vector<std::vector<glm::vec2>> obstacles;
};

Result<float> read_number(const json& v, const std::string& what) {
  if (!v.is_number()) return Error{what + " must be a number"};
  const double x = v.get<double>();
  if (!std::isfinite(x) || std::abs(x) > std::numeric_limits<float>::max()) {
    return Error{what + " must be a finite number within float range"};
  }
  return static_cast<float>(x);
}

Result<glm::vec2> read_point(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 2) return Error{what + " must be an array of 2 numbers [x, y]"};
  auto x = read_number(v[0], what + "'s x");
  if (!x) return Error{x.error()};
  auto y = read_number(v[1], what + "'s y");
  if (!y) return Error{y.error()};
  return glm::vec2(*x, *y);
}

Result<ShadowMeshRequest> read_request(const json& doc) {
  if (!doc.is_object()) return Error{"the request must be a JSON object"};
  for (const auto& [key, value] : doc.items()) {
    if (key != "light" && key != "radius" && key != "obstacles") return Error{"unknown field '" + key + "'"};
  }
  for (const char* key : {"light", "radius", "obstacles"}) {
    if (!doc.contains(key)) return Error{std::string("the request needs '") + key + "'"};
  }

  ShadowMeshRequest request;
  auto light = read_point(doc["light"], "'light'");
  if (!light) return Error{light.error()};
  request.light = *light;
  auto radius = read_number(doc["radius"], "'radius'");
  if (!radius) return Error{radius.error()};
  request.radius = *radius;

  const json& obstacles = doc["obstacles"];
  if (!obstacles.is_array()) return Error{"'obstacles' must be an array of outlines, each an array of [x, y]"};
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    const std::string what = "obstacle " + std::to_string(i);
    if (!obstacles[i].is_array()) return Error{what + " must be an array of [x, y]"};
    std::vector<glm::vec2> outline;
    for (std::size_t k = 0; k < obstacles[i].size(); ++k) {
      auto point = read_point(obstacles[i][k], what + " point " + std::to_string(k));
      if (!point) return Error{point.error()};
      outline.push_back(*point);
    }
    request.obstacles.push_back(std::move(outline));
  }
  return request;
}

json point_json(glm::vec2 p) { return json::array({p.x, p.y}); }

}  // namespace

int shadow_mesh_command(std::span<const std::string> args) {
  if (!args.empty()) {
    std::cerr << "orvanta-probe: shadow-mesh takes no arguments (got '" << args.front() << "')\n"
              << "usage: orvanta-probe shadow-mesh < request.json\n";
    return 2;
  }
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "orvanta-probe: the request is not valid JSON\n";
    return 2;
  }
  auto request = read_request(doc);
  if (!request) {
    std::cerr << "orvanta-probe: " << request.message() << "\n";
    return 2;
  }

  for (std::size_t i = 0; i < request->obstacles.size(); ++i) {
    if (request->obstacles[i].size() < 3) {
      std::cerr << "orvanta-probe: obstacle " << i << " has fewer than 3 points: ignored\n";
    }
  }
  lighting::ShadowMeshBuilder builder;
  lighting::ShadowMesh mesh;
  const lighting::ShadowMeshSummary summary =
      builder.build(request->light, request->radius, request->obstacles, mesh);
  if (!summary.light_valid) std::cerr << "orvanta-probe: a radius of " << request->radius << " reaches nothing\n";

  json triangles = json::array();
  for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    triangles.push_back(json::array({point_json(mesh.vertices[i]), point_json(mesh.vertices[i + 1]),
                                     point_json(mesh.vertices[i + 2])}));
  }
  std::cout << json{{"triangles", std::move(triangles)}}.dump() << "\n";
  return 0;
}

}  // namespace orvanta::probe
