// The shade command's reader: values the GPU cannot be given exactly are refused with the reason,
// never wrapped (a width of 2^32 + 1 once read as 1) or turned into an infinity (1e300 once
// reached the shader as inf and came back as null, which the answer keeps for "discarded").
#include <string>

#include <gtest/gtest.h>

#include "tools/probe/shade_command.h"

namespace {

using orvanta::render::ShaderForm;

// A valid request with one part replaced.
std::string with(const std::string& from, const std::string& to) {
  std::string r = R"({"form": "gl1", "uniforms": {"lightCount": 1, "lightPositionsArr": [[1, 2, 3, 4]]},
    "textures": {"normalMap": {"width": 1, "height": 1, "rgba": [128, 128, 255, 255]}},
    "color": [1, 1, 1, 1], "uv": [0.5, 0.5], "points": [[0, 0], [10.5, -3]]})";
  const std::size_t at = r.find(from);
  if (at == std::string::npos) return "'" + from + "' is not in the request";
  return r.replace(at, from.size(), to);
}

TEST(ShadeCommand, ReadsARequest) {
  ShaderForm form = ShaderForm::Glsl300;
  auto request = orvanta::probe::read_shade_request(with("", ""), form);
  ASSERT_TRUE(request) << request.message();
  EXPECT_EQ(form, ShaderForm::Glsl100);
  ASSERT_EQ(request->points.size(), 2u);
  EXPECT_EQ(request->points[1][0], 10.5f);
  EXPECT_EQ(request->textures.at("normalMap").width, 1);
}

TEST(ShadeCommand, RefusesValuesItCannotPassOnExactly) {
  const struct {
    std::string request;
    std::string error;
  } cases[] = {
      {with("\"width\": 1", "\"width\": 4294967297"), "texture 'normalMap': 'width' must be a whole number from 1 to 4096"},
      {with("\"height\": 1", "\"height\": 0"), "texture 'normalMap': 'height' must be a whole number from 1 to 4096"},
      {with("\"width\": 1", "\"width\": 1.5"), "texture 'normalMap' needs integer 'width', 'height' and an array 'rgba'"},
      {with("[128, 128", "[4294967424, 128"), "texture 'normalMap': 'rgba' holds bytes 0 to 255"},
      {with("\"lightCount\": 1", "\"lightCount\": 1e300"),
       "uniform 'lightCount' must be a finite number within float range"},
      {with("[1, 2, 3, 4]", "[1, 2, -1e39, 4]"), "uniform 'lightPositionsArr' element must be a finite number within float range"},
      {with("[10.5, -3]", "[10.5, 3.5e38]"), "each point must be a finite number within float range"},
      {with("\"uv\": [0.5, 0.5]", "\"uv\": [0.5, 1e39]"), "'uv' must be a finite number within float range"},
      {with("\"points\"", "\"pints\""), "unknown field 'pints'"},
      {"{\"form\": ", "the request is not valid JSON"},
  };
  for (const auto& c : cases) {
    ShaderForm form = ShaderForm::Glsl300;
    auto request = orvanta::probe::read_shade_request(c.request, form);
    ASSERT_FALSE(request) << c.request;
    EXPECT_EQ(request.message(), c.error) << c.request;
  }
}

}  // namespace
