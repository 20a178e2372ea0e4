// orvanta-probe: runs the lighting shaders on the native GL for given inputs.
//
//   orvanta-probe shade [--effect PATH] < request.json
//   orvanta-probe shadow-mesh < request.json      (commands.h)
//   orvanta-probe shadow-map < request.json       (commands.h)
//
// The request: {"form": "gl3"|"gl1", "uniforms": {name: number | [n, ...] | [[x, y, z, w], ...]},
// "textures": {name: {"width", "height", "rgba": [bytes, bottom row first]}}, "color": [r, g, b, a],
// "uv": [u, v], "points": [[x, y], ...]} and optionally "dark": [r, g, b, a] (TWO_COLORED) and
// "macros": ["TWO_COLORED" | "CC_USE_EMBEDDED_ALPHA" | "USE_ALPHA_TEST"]. Prints one JSON array
// with the fragment output [r, g, b, a] of each point (null where the alpha test discards it).
// Exit status 0 on success, 2 for a malformed request or bad arguments, 1 when GL fails.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/native/egl_context.h"
#include "tools/probe/commands.h"
#include "tools/probe/shade_harness.h"

namespace {

using nlohmann::json;
using orvanta::probe::ShadeRequest;
using orvanta::render::ShaderForm;

struct BadRequest {
  std::string message;
};

float number(const json& v, const std::string& what) {
  if (!v.is_number()) throw BadRequest{what + " must be a number"};
  return v.get<float>();
}

template <size_t N>
std::array<float, N> fixed_vector(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != N) throw BadRequest{what + " must be an array of " + std::to_string(N) + " numbers"};
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = number(v[i], what);
  return out;
}

// number → [x]; [numbers] → as is; [[4 numbers], ...] → flattened.
std::vector<float> uniform_values(const json& v, const std::string& name) {
  const std::string what = "uniform '" + name + "'";
  if (v.is_number()) return {v.get<float>()};
  if (!v.is_array() || v.empty()) throw BadRequest{what + " must be a number, an array of numbers or an array of vec4"};
  std::vector<float> out;
  if (v[0].is_array()) {
    for (const json& element : v) {
      const auto e = fixed_vector<4>(element, what + " element");
      out.insert(out.end(), e.begin(), e.end());
    }
  } else {
    for (const json& x : v) out.push_back(number(x, what + " component"));
  }
  return out;
}

ShadeRequest parse_request(const json& doc, ShaderForm& form) {
  if (!doc.is_object()) throw BadRequest{"the request must be a JSON object"};
  for (const auto& [key, value] : doc.items()) {
    static const char* known[] = {"form", "uniforms", "textures", "color", "dark", "uv", "points", "macros"};
    if (std::find_if(std::begin(known), std::end(known), [&key = key](const char* k) { return key == k; }) == std::end(known)) {
      throw BadRequest{"unknown field '" + key + "'"};
    }
  }
  if (!doc.contains("form") || !doc["form"].is_string()) throw BadRequest{"'form' must be \"gl3\" or \"gl1\""};
  const std::string f = doc["form"].get<std::string>();
  if (f == "gl3") form = ShaderForm::Glsl300;
  else if (f == "gl1") form = ShaderForm::Glsl100;
  else throw BadRequest{"'form' must be \"gl3\" or \"gl1\""};

  ShadeRequest request;
  if (doc.contains("uniforms")) {
    if (!doc["uniforms"].is_object()) throw BadRequest{"'uniforms' must be an object"};
    for (const auto& [name, value] : doc["uniforms"].items()) request.uniforms.emplace_back(name, uniform_values(value, name));
  }
  if (doc.contains("textures")) {
    if (!doc["textures"].is_object()) throw BadRequest{"'textures' must be an object"};
    for (const auto& [name, value] : doc["textures"].items()) {
      const std::string what = "texture '" + name + "'";
      if (!value.is_object() || !value.contains("width") || !value.contains("height") || !value.contains("rgba") ||
          !value["width"].is_number_integer() || !value["height"].is_number_integer() || !value["rgba"].is_array()) {
        throw BadRequest{what + " needs integer 'width', 'height' and an array 'rgba'"};
      }
      orvanta::lighting::RgbaImage image;
      image.width = value["width"].get<int>();
      image.height = value["height"].get<int>();
      for (const json& b : value["rgba"]) {
        if (!b.is_number_integer() || b.get<int>() < 0 || b.get<int>() > 255) throw BadRequest{what + ": 'rgba' holds bytes 0 to 255"};
        image.rgba.push_back(static_cast<uint8_t>(b.get<int>()));
      }
      request.textures[name] = std::move(image);
    }
  }
  if (doc.contains("color")) request.color = fixed_vector<4>(doc["color"], "'color'");
  if (doc.contains("dark")) request.dark = fixed_vector<4>(doc["dark"], "'dark'");
  if (doc.contains("uv")) request.uv = fixed_vector<2>(doc["uv"], "'uv'");
  if (!doc.contains("points") || !doc["points"].is_array()) throw BadRequest{"'points' must be an array of [x, y]"};
  for (const json& p : doc["points"]) request.points.push_back(fixed_vector<2>(p, "each point"));
  if (doc.contains("macros")) {
    if (!doc["macros"].is_array()) throw BadRequest{"'macros' must be an array of names"};
    for (const json& m : doc["macros"]) {
      if (!m.is_string()) throw BadRequest{"'macros' must be an array of names"};
      request.macros.push_back(m.get<std::string>());
    }
  }
  return request;
}

int usage() {
  std::cerr << "usage: orvanta-probe shade [--effect PATH] < request.json\n"
               "       orvanta-probe shadow-mesh < request.json\n"
               "       orvanta-probe shadow-map < request.json\n";
  return 2;
}

int shade(const std::string& effect_path) {
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "orvanta-probe: the request is not valid JSON\n";
    return 2;
  }
  ShaderForm form = ShaderForm::Glsl300;
  ShadeRequest request;
  try {
    request = parse_request(doc, form);
  } catch (const BadRequest& e) {
    std::cerr << "orvanta-probe: " << e.message << "\n";
    return 2;
  } catch (const json::exception&) {
    std::cerr << "orvanta-probe: a value is out of range\n";
    return 2;
  }

  auto effect = orvanta::probe::load_receiver_effect(effect_path);
  if (!effect) {
    std::cerr << "orvanta-probe: " << effect.message() << "\n";
    return 1;
  }
  // Reject bad names and sizes before a context is made.
  if (auto s = orvanta::probe::check_request(**effect, request); !s) {
    std::cerr << "orvanta-probe: " << s.message() << "\n";
    return 2;
  }
  auto context = orvanta::platform::EglContext::create();
  if (!context) {
    std::cerr << "orvanta-probe: " << context.message() << "\n";
    return 1;
  }
  auto device = orvanta::render::Device::create((*context)->capabilities(form));
  if (!device) {
    std::cerr << "orvanta-probe: " << device.message() << "\n";
    return 1;
  }
  auto out = orvanta::probe::shade_points(**device, *effect, request);
  if (!out) {
    std::cerr << "orvanta-probe: " << out.message() << "\n";
    return 1;
  }
  json result = json::array();
  for (const auto& c : *out) {
    if (c) result.push_back({(*c)[0], (*c)[1], (*c)[2], (*c)[3]});
    else result.push_back(nullptr);
  }
  device->reset();
  std::cout << result.dump() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string command = argv[1];
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (command == "shadow-mesh") return orvanta::probe::shadow_mesh_command(rest);
    if (command == "shadow-map") return orvanta::probe::shadow_map_command(rest);
  }
  if (argc < 2 || std::string(argv[1]) != "shade") return usage();
  std::string effect_path;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--effect" && i + 1 < argc) effect_path = argv[++i];
    else return usage();
  }
  return shade(effect_path);
}
