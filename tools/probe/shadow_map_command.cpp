// orvanta-probe shadow-map [--effect PATH] < request.json
//
// The request: {"form": "gl3"|"gl1", "width": w, "height": h,
// "view": {"center": [x, y], "halfHeight": h}, "meshes": [{"sourceId": n, "triangles":
// [[[x, y], [x, y], [x, y]], ...]}, ...], "points": [[x, y], ...]}. The meshes are drawn in order
// into a fresh w × h shadow map through the light-shadow-mesh effect (shadow_map_harness.h); prints
// one JSON array with the map's bytes [r, g, b, a] at each point.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/native/egl_context.h"
#include "tools/probe/commands.h"
#include "assets/Orvanta/testing/shadow_map_harness.h"

namespace orvanta::probe {

namespace {

using nlohmann::json;
using namespace lighting::testing;
using render::ShaderForm;

// Carries the text for the user from whichever helper finds the first fault up to
// shadow_map_command, which prints it and returns 2.
struct BadRequest {
  std::string message;
};

// Finds surplus fields only; missing ones are left to field(). It runs first on each object, so
// "widht" is reported as unknown and not as a missing 'width'. `where` is appended as it stands,
// so it is either empty or starts with a space, as in " in mesh 1".
void only_fields(const json& object, std::initializer_list<const char*> known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    if (!found) throw BadRequest{"unknown field '" + key + "'" + where};
  }
}

// Returns a reference into `object`, which must outlive it, so do not pass a temporary. The
// contains() test has to come first, since [] on a const JSON object is undefined for an absent
// key.
const json& field(const json& object, const char* name, const std::string& where) {
  if (!object.contains(name)) throw BadRequest{"'" + std::string(name) + "' is missing" + where};
  return object[name];
}

// A number that fits a float (JSON has no infinities; 1e39 would become one).
float number(const json& v, const std::string& what) {
  if (!v.is_number()) throw BadRequest{what + " must be a number"};
  const float f = static_cast<float>(v.get<double>());
  // Tested after narrowing, so it judges the value that would really be used; -1e39 is refused
  // just as 1e39 is.
  if (!std::isfinite(f)) throw BadRequest{what + " is too large"};
  return f;
}

// Both coordinates share one description, so an error names the point but not which of x and y is
// wrong.
glm::vec2 point(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 2) throw BadRequest{what + " must be [x, y]"};
  return {number(v[0], what), number(v[1], what)};
}

int side(const json& doc, const char* name) {
  const json& v = field(doc, name, "");
  const std::string what = "'" + std::string(name) + "'";
  // Asks how the number is written, not just its value: 8.5 is refused, and so is 8.0, which JSON
  // reads as a float.
  if (!v.is_number_integer()) throw BadRequest{what + " must be a whole number of pixels"};
  // Held in 64 bits until the range is checked, so 99999999999 is refused and quoted in full; an
  // int could not hold it. The cast on return is then within range.
  const int64_t n = v.get<int64_t>();
  if (n < 1 || n > kMaxShadowMapSide) {
    throw BadRequest{what + " must be 1 to " + std::to_string(kMaxShadowMapSide) + " pixels, got " + std::to_string(n)};
  }
  return static_cast<int>(n);
}

// Checks fields in a fixed order and throws at the first fault, so a request with several faults
// gets one message. The result holds its own values and does not refer to `doc`.
ShadowMapRequest parse_request(const json& doc, ShaderForm& form) {
  if (!doc.is_object()) throw BadRequest{"the request must be a JSON object"};
  only_fields(doc, {"form", "width", "height", "view", "meshes", "points"}, "");
  const json& f = field(doc, "form", "");
  if (!f.is_string() || (f != "gl3" && f != "gl1")) throw BadRequest{"'form' must be \"gl3\" or \"gl1\""};
  // Only the two accepted names get past the line above, so anything other than "gl3" is "gl1"
  // here.
  form = f == "gl3" ? ShaderForm::Glsl300 : ShaderForm::Glsl100;

  ShadowMapRequest request;
  request.width = side(doc, "width");
  request.height = side(doc, "height");

  const json& view = field(doc, "view", "");
  if (!view.is_object()) throw BadRequest{"'view' must be an object {\"center\": [x, y], \"halfHeight\": h}"};
  only_fields(view, {"center", "halfHeight"}, " in 'view'");
  request.view.center = point(field(view, "center", " in 'view'"), "the view's 'center'");
  request.view.half_height = number(field(view, "halfHeight", " in 'view'"), "the view's 'halfHeight'");
  // Compared after narrowing to float, so a tiny positive number such as 1e-60, which becomes 0,
  // is refused along with zero and negatives.
  if (!(request.view.half_height > 0)) throw BadRequest{"the view's 'halfHeight' must be above 0"};

  const json& meshes = field(doc, "meshes", "");
  if (!meshes.is_array()) throw BadRequest{"'meshes' must be an array of {\"sourceId\", \"triangles\"}"};
  // Meshes are appended in request order, which is the order they are drawn in. Their index,
  // counted from 0, goes into each message about them.
  for (size_t m = 0; m < meshes.size(); ++m) {
    const json& mesh = meshes[m];
    const std::string where = " in mesh " + std::to_string(m);
    if (!mesh.is_object()) throw BadRequest{"mesh " + std::to_string(m) + " must be an object {\"sourceId\", \"triangles\"}"};
    only_fields(mesh, {"sourceId", "triangles"}, where);
    ShadowMeshDraw draw;
    // Any number that fits a float is accepted, including fractions and negatives. The value -1 is
    // a valid request for a mesh whose id owns no bit.
    draw.source_id = number(field(mesh, "sourceId", where), "'sourceId'" + where);
    const json& triangles = field(mesh, "triangles", where);
    if (!triangles.is_array()) throw BadRequest{"'triangles'" + where + " must be an array of [[x, y], [x, y], [x, y]]"};
    for (size_t t = 0; t < triangles.size(); ++t) {
      const json& triangle = triangles[t];
      const std::string what = "triangle " + std::to_string(t) + where;
      // Exactly three corners are required before the loop below reads indices 0 to 2. An empty
      // 'triangles' array never gets here and gives a mesh with nothing to draw.
      if (!triangle.is_array() || triangle.size() != 3) throw BadRequest{what + " must be three corners [[x, y], [x, y], [x, y]]"};
      ShadowTriangle corners;
      for (size_t c = 0; c < 3; ++c) corners[c] = point(triangle[c], "each corner of " + what);
      draw.triangles.push_back(corners);
    }
    request.meshes.push_back(std::move(draw));
  }

  const json& points = field(doc, "points", "");
  if (!points.is_array()) throw BadRequest{"'points' must be an array of [x, y]"};
  // Only the shape and the numbers are checked here. Whether a point lies on the map depends on
  // the view and the size together, and is tested afterwards by check_shadow_map_request.
  for (const json& p : points) request.points.push_back(point(p, "each point"));
  return request;
}

int usage() {
  std::cerr << "usage: orvanta-probe shadow-map [--effect PATH] < request.json\n";
  return 2;
}

}  // namespace

int shadow_map_command(std::span<const std::string> args) {
  std::string effect_path;
  for (size_t i = 0; i < args.size(); ++i) {
    // The ++i below takes the path along with the option, so the loop does not see it as an
    // argument. An --effect at the very end has no path and falls to the else, reported as
    // unknown. If the option is repeated, the last path wins.
    if (args[i] == "--effect" && i + 1 < args.size()) {
      effect_path = args[++i];
    } else {
      std::cerr << "orvanta-probe: shadow-map: unknown argument \"" << args[i] << "\"\n";
      return usage();
    }
  }

  // Standard input is read only once the arguments are accepted, so a wrong argument is answered
  // without waiting for a request.
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "orvanta-probe: the request is not valid JSON\n";
    return 2;
  }
  // Only a starting value: parse_request replaces it, and its result is used when the device is
  // made.
  ShaderForm form = ShaderForm::Glsl300;
  ShadowMapRequest request;
  try {
    request = parse_request(doc, form);
  } catch (const BadRequest& e) {
    std::cerr << "orvanta-probe: " << e.message << "\n";
    return 2;
  }
  // Points off the map are the caller's mistake: refuse them before a context is made.
  if (auto s = check_shadow_map_request(request); !s) {
    std::cerr << "orvanta-probe: " << s.message() << "\n";
    return 2;
  }

  // Loaded after the request is checked, so a malformed request gives 2 even when the effect file
  // is missing. It comes before the context, so a missing file is reported on a machine without a
  // display too. An empty path means that no --effect was given.
  auto effect = load_shadow_mesh_effect(effect_path);
  if (!effect) {
    std::cerr << "orvanta-probe: " << effect.message() << "\n";
    return 1;
  }
  // Must outlive the device, so it is declared first and destroyed last.
  auto context = platform::EglContext::create();
  if (!context) {
    std::cerr << "orvanta-probe: " << context.message() << "\n";
    return 1;
  }
  auto device = render::Device::create((*context)->capabilities(form));
  if (!device) {
    std::cerr << "orvanta-probe: " << device.message() << "\n";
    return 1;
  }
  auto texels = draw_shadow_map(**device, *effect, request);
  // Released before the result is tested, so a failed draw gives up the device in the same way as
  // a good one, while the context still exists. The texels are read after this line, so they must
  // not depend on the device.
  device->reset();
  if (!texels) {
    std::cerr << "orvanta-probe: " << texels.message() << "\n";
    return 1;
  }
  json result = json::array();
  // One array of four numbers for each texel, in the order they were returned.
  for (const ShadowMapTexel& t : *texels) result.push_back({t[0], t[1], t[2], t[3]});
  std::cout << result.dump() << "\n";
  return 0;
}

}  // namespace orvanta::probe
