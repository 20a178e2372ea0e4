// Test scenes for the light receiver: a small builder that fills the effect's uniforms slot by
// slot, shared by the CPU reference's tests and the GPU comparison tests.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "assets/Orvanta/testing/shade_harness.h"

namespace orvanta::lighting::testing {

using V4 = std::array<float, 4>;

class SceneBuilder {
 public:
  SceneBuilder() {
    // Ambient off unless a case asks for it, so that a light's contribution is the whole output.
    set("ambientOnOffResult", 0);
  }
  SceneBuilder& light(V4 P, V4 C, V4 R, V4 E, V4 F) {
    for (float v : P) positions_.push_back(v);
    for (float v : C) colors_.push_back(v);
    for (float v : R) params_.push_back(v);
    for (float v : E) extra_.push_back(v);
    for (float v : F) extra2_.push_back(v);
    count_ += 1;
    return *this;
  }
  SceneBuilder& set(const std::string& name, std::vector<float> values) {
    scalars_.emplace_back(name, std::move(values));
    return *this;
  }
  SceneBuilder& set(const std::string& name, float value) { return set(name, std::vector<float>{value}); }
  SceneBuilder& polygon(int slot, const std::vector<std::array<float, 2>>& vertices) {
    if (custom_.size() < static_cast<size_t>(16 * (slot + 1))) custom_.resize(static_cast<size_t>(16 * (slot + 1)), 0.0f);
    const size_t n = vertices.size();
    for (size_t j = 0; j < n && j < 4; ++j) {
      const auto& a = vertices[j];
      const auto& b = vertices[(j + 1) % n];
      float* e = &custom_[static_cast<size_t>(16 * slot) + 4 * j];
      e[0] = a[0], e[1] = a[1], e[2] = b[0] - a[0], e[3] = b[1] - a[1];
    }
    return *this;
  }
  SceneBuilder& texture(const std::string& name, int w, int h, std::vector<uint8_t> rgba) {
    request_.textures[name] = RgbaImage{w, h, std::move(rgba)};
    return *this;
  }
  SceneBuilder& color(V4 c) { request_.color = c; return *this; }
  SceneBuilder& dark(V4 c) { request_.dark = c; return *this; }
  SceneBuilder& uv(float u, float v) { request_.uv = {u, v}; return *this; }
  SceneBuilder& macro(const std::string& m) { request_.macros.push_back(m); return *this; }
  SceneBuilder& at(float x, float y) { request_.points.push_back({x, y}); return *this; }

  // lightCount is the number of slots unless a case sets it itself.
  ShadeRequest build() const {
    ShadeRequest r = request_;
    bool count_set = false;
    for (const auto& s : scalars_) count_set = count_set || s.first == "lightCount";
    if (!count_set) r.uniforms.emplace_back("lightCount", std::vector<float>{static_cast<float>(count_)});
    if (count_ > 0) {
      r.uniforms.emplace_back("lightPositionsArr", positions_);
      r.uniforms.emplace_back("lightColorsArr", colors_);
      r.uniforms.emplace_back("lightParamsArr", params_);
      r.uniforms.emplace_back("lightExtraDataArr", extra_);
      r.uniforms.emplace_back("lightExtraDataArr2", extra2_);
    }
    if (!custom_.empty()) r.uniforms.emplace_back("customArr", custom_);
    for (const auto& s : scalars_) r.uniforms.push_back(s);
    return r;
  }

 private:
  ShadeRequest request_;
  std::vector<std::pair<std::string, std::vector<float>>> scalars_;
  std::vector<float> positions_, colors_, params_, extra_, extra2_, custom_;
  int count_ = 0;
};

inline constexpr V4 kWhite{1, 1, 1, 1};
// R for an additive light (blend mode 1) of intensity i, and for a multiplying one (mode 0).
inline V4 additive(float i) { return {i, 1, 0, 0}; }
inline V4 multiplying(float i) { return {i, 0, 0, 0}; }
inline constexpr float kDeg = 3.14159265358979f / 180.0f;

}  // namespace orvanta::lighting::testing
