/*
 * Turns a JSON request into a ShadeRequest, has the receiver effect shade its points on the GPU
 * and prints one JSON entry for each result. Parsing and running are split: read_shade_request
 * touches no GPU and turns exceptions thrown while reading fields into an Error, so tests can call
 * it alone. shade_command then goes from cheap to costly, through reading, loading the effect,
 * checking the request against it, making the context, making the device and drawing. Each step
 * returns at once on failure, with 2 for the request's faults and 1 for the rest. The shader form
 * read from the request is needed again when the device is made.
 */
#include "tools/probe/shade_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/native/egl_context.h"

namespace orvanta::probe {
namespace {

using nlohmann::json;
using orvanta::lighting::testing::ShadeRequest;
using orvanta::render::ShaderForm;

// Textures the probe makes: far past what a receiver test needs, within every GL's limit.
constexpr int kMaxTextureSide = 4096;

// Thrown by the helpers below at the first fault and caught in read_shade_request, so it does not
// leave this file. The message is the text shown to the user, without the program's name.
struct BadRequest {
  std::string message;
};

float number(const json& v, const std::string& what) {
  if (!v.is_number()) throw BadRequest{what + " must be a number"};
  const double d = v.get<double>();
  // The range is tested on the double, before narrowing, because a double beyond float's range has
  // no float value to convert to. 3.5e38 is finite as a double but above the largest float, about
  // 3.4e38, so it is refused here.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    throw BadRequest{what + " must be a finite number within float range"};
  return static_cast<float>(d);
}

// A whole number from `low` to `high`; JSON integers past 64 bits arrive as floats and are refused.
int whole(const json& v, int low, int high, const std::string& what) {
  const bool integral = v.is_number_integer() || (v.is_number_float() && std::isfinite(v.get<double>()) &&
                                                  std::floor(v.get<double>()) == v.get<double>());
  const double d = integral ? v.get<double>() : 0;
  // The limits are compared on the double, ahead of the cast to int. 4294967297 therefore stays
  // itself and exceeds 4096, whereas narrowed first it could wrap to 1. The 0 that stands in for a
  // value that is not whole is never returned, since `integral` is tested first.
  if (!integral || d < low || d > high)
    throw BadRequest{what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return static_cast<int>(d);
}

template <size_t N>
std::array<float, N> fixed_vector(const json& v, const std::string& what) {
  // The length must match exactly: a short array is not padded and a long one not cut.
  if (!v.is_array() || v.size() != N) throw BadRequest{what + " must be an array of " + std::to_string(N) + " numbers"};
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = number(v[i], what);
  return out;
}

// number → [x]; [numbers] → as is; [[4 numbers], ...] → flattened.
std::vector<float> uniform_values(const json& v, const std::string& name) {
  const std::string what = "uniform '" + name + "'";
  if (v.is_number()) return {number(v, what)};
  // An empty array is refused here because the form is chosen below by looking at v[0], which
  // needs an element.
  if (!v.is_array() || v.empty()) throw BadRequest{what + " must be a number, an array of numbers or an array of vec4"};
  std::vector<float> out;
  // The first element settles the form for the whole array, and a mixture fails in either branch:
  // [[1, 2, 3, 4], 5] stops at the 5, which is no array, and [1, [2, 3, 4, 5]] stops at the inner
  // array, which is no number. Two vec4 elements come out as eight floats in order.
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

// Sets `form` as soon as it is read, so the caller's value may already have changed when a later
// field throws.
ShadeRequest parse_request(const json& doc, ShaderForm& form) {
  if (!doc.is_object()) throw BadRequest{"the request must be a JSON object"};
  for (const auto& [key, value] : doc.items()) {
    static const char* known[] = {"form", "uniforms", "textures", "color", "dark", "uv", "points", "macros"};
    // Unknown names are looked for before required ones, so a misspelt "pints" is reported by that
    // name and not as missing points. The comparison is between a std::string and a C string, so
    // it compares text, not addresses.
    if (std::find_if(std::begin(known), std::end(known), [&key = key](const char* k) { return key == k; }) == std::end(known)) {
      throw BadRequest{"unknown field '" + key + "'"};
    }
  }
  // Here and below, contains() comes before [], because reading an absent key from a const JSON
  // object is undefined.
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
      // The || chain stops at the first failure, so the three fields are read only once they are
      // known to exist. The sizes must be written as JSON integers: 1.5 gets this message and does
      // not reach whole().
      if (!value.is_object() || !value.contains("width") || !value.contains("height") || !value.contains("rgba") ||
          !value["width"].is_number_integer() || !value["height"].is_number_integer() || !value["rgba"].is_array()) {
        throw BadRequest{what + " needs integer 'width', 'height' and an array 'rgba'"};
      }
      orvanta::lighting::RgbaImage image;
      image.width = whole(value["width"], 1, kMaxTextureSide, what + ": 'width'");
      image.height = whole(value["height"], 1, kMaxTextureSide, what + ": 'height'");
      for (const json& b : value["rgba"]) {
        // The byte is compared as a double before it is read as an int, so 4294967424, which is
        // 2^32 + 128, is refused and cannot wrap to 128.
        if (!b.is_number_integer() || b.get<double>() < 0 || b.get<double>() > 255)
          throw BadRequest{what + ": 'rgba' holds bytes 0 to 255"};
        image.rgba.push_back(static_cast<uint8_t>(b.get<int>()));
      }
      request.textures[name] = std::move(image);
    }
  }
  // An absent color, dark or uv leaves the value that ShadeRequest starts with.
  if (doc.contains("color")) request.color = fixed_vector<4>(doc["color"], "'color'");
  if (doc.contains("dark")) request.dark = fixed_vector<4>(doc["dark"], "'dark'");
  if (doc.contains("uv")) request.uv = fixed_vector<2>(doc["uv"], "'uv'");
  // The array is required but may be empty.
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

}  // namespace

Result<ShadeRequest> read_shade_request(std::string_view text, ShaderForm& form) {
  // The false turns parse exceptions off: broken or empty input gives a discarded value, which
  // must be tested before use.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{"the request is not valid JSON"};
  try {
    return parse_request(doc, form);
  } catch (const BadRequest& e) {
    return Error{e.message};
  } catch (const json::exception&) {
    return Error{"a value is out of range"};
  }
}

int shade_command(const std::string& effect_path) {
  const std::string text(std::istreambuf_iterator<char>(std::cin), {});
  ShaderForm form = ShaderForm::Glsl300;
  auto read = read_shade_request(text, form);
  if (!read) {
    std::cerr << "orvanta-probe: " << read.message() << "\n";
    return 2;
  }
  ShadeRequest request = std::move(*read);

  // The effect is loaded before the request is checked, as the check needs it. A request that
  // names something wrong therefore ends with 1, not 2, when the effect cannot be loaded.
  auto effect = orvanta::lighting::testing::load_receiver_effect(effect_path);
  if (!effect) {
    std::cerr << "orvanta-probe: " << effect.message() << "\n";
    return 1;
  }
  // Reject bad names and sizes before a context is made.
  if (auto s = orvanta::lighting::testing::check_request(**effect, request); !s) {
    std::cerr << "orvanta-probe: " << s.message() << "\n";
    return 2;
  }
  // Declared before the device so that it is destroyed after it, on the early returns as well.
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
  auto out = orvanta::lighting::testing::shade_points(**device, *effect, request);
  if (!out) {
    std::cerr << "orvanta-probe: " << out.message() << "\n";
    return 1;
  }
  json result = json::array();
  // One entry for each result, in order: four numbers, or null where there is no output. Nulls
  // keep later entries in place.
  for (const auto& c : *out) {
    if (c) result.push_back({(*c)[0], (*c)[1], (*c)[2], (*c)[3]});
    else result.push_back(nullptr);
  }
  // Releases the device while its context still exists.
  device->reset();
  std::cout << result.dump() << "\n";
  return 0;
}

}  // namespace orvanta::probe
