// orvanta-probe shadow-mesh run as the user runs it: its answer is the builder's mesh, vertex for
// vertex; malformed requests end with exit status 2 and the reason.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assets/Orvanta/shadow_geometry.h"
#include "tools/probe/probe_tool_run.h"

namespace {

using nlohmann::json;

using orvanta::probe_testing::ToolRun;

// Runs the probe with `request` on standard input; `arguments` follow the command's name.
ToolRun run_probe(const std::string& request, const std::string& arguments = "") {
  // The arguments are joined straight onto the command's name, so a caller starts them with a
  // space, as " --radius 5" does; without it the name itself would change.
  return orvanta::probe_testing::run_probe(ORVANTA_SHADOW_MESH_TOOL_OUTPUT_DIR, "shadow-mesh" + arguments, request);
}

// Flattens the answer into the layout of ShadowMesh::vertices, three entries to a triangle in
// printed order, so the two compare as plain vectors. A missing member or coordinate makes at()
// throw, which fails the test.
std::vector<glm::vec2> triangles_as_vertices(const json& answer) {
  std::vector<glm::vec2> vertices;
  for (const json& triangle : answer.at("triangles")) {
    // Flattening loses the triangle boundaries: groups of 2 and 4 points would give the same list
    // as two triangles, so each group's size is checked here.
    EXPECT_EQ(triangle.size(), 3u);
    // Each float was widened to double before printing, which is exact, so narrowing it again
    // gives back the same bits.
    for (const json& p : triangle) vertices.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
  }
  return vertices;
}

TEST(ShadowMeshTool, PrintsTheBuildersMesh) {
  const std::string request = R"({"light": [10.5, -4], "radius": 120,
      "obstacles": [[[30, -20], [60, -20], [60, 20], [30, 20]],
                    [[-40, 10], [-20, 50], [-60, 45]],
                    [[0, 90], [5, 95]]]})";
  const ToolRun run = run_probe(request);
  // A skipped outline is only a warning: the status stays 0 and the note goes to standard error,
  // leaving standard output pure JSON.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("obstacle 2 has fewer than 3 points: ignored"), std::string::npos) << run.err;
  // With exceptions off, bad output becomes a discarded value, and the next assertion can show the
  // text.
  const json answer = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(answer.is_discarded()) << run.out;
  ASSERT_TRUE(answer.is_object() && answer.size() == 1 && answer.contains("triangles")) << run.out;

  // These are the request's outlines again, and the two must be edited together. The two-point
  // outline is kept, so the builder is handed the same input as in the command.
  const std::vector<std::vector<glm::vec2>> obstacles = {
      {{30, -20}, {60, -20}, {60, 20}, {30, 20}}, {{-40, 10}, {-20, 50}, {-60, 45}}, {{0, 90}, {5, 95}}};
  orvanta::lighting::ShadowMeshBuilder builder;
  orvanta::lighting::ShadowMesh mesh;
  builder.build({10.5f, -4.0f}, 120, obstacles, mesh);
  // Without this, an empty answer would match an empty mesh and the comparison below would prove
  // nothing.
  ASSERT_FALSE(mesh.empty());
  // Exact equality, order included; no tolerance is needed because both sides come from the same
  // builder and input.
  EXPECT_EQ(triangles_as_vertices(answer), mesh.vertices);
}

TEST(ShadowMeshTool, LightThatReachesNothingGivesNoTrianglesAndSaysSo) {
  const ToolRun run = run_probe(R"({"light": [0, 0], "radius": 0, "obstacles": []})");
  // Stops here on failure, since the parse below throws on empty output.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json::parse(run.out), json::parse(R"({"triangles": []})"));
  EXPECT_NE(run.err.find("reaches nothing"), std::string::npos) << run.err;
}

struct BadRequest {
  const char* name;
  std::string request;
  // Text expected right after "orvanta-probe: ". It may stop early, as the row for obstacles that
  // are not an array does before ", each an array of [x, y]".
  std::string message;
  std::string arguments = "";
};

// GoogleTest finds this by argument-dependent lookup, so it stays in BadRequest's namespace;
// otherwise failures would dump the struct's raw bytes.
void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class ShadowMeshToolRequests : public ::testing::TestWithParam<BadRequest> {};

TEST_P(ShadowMeshToolRequests, ExitWithTwoAndSayWhy) {
  const BadRequest& c = GetParam();
  const ToolRun run = run_probe(c.request, c.arguments);
  EXPECT_EQ(run.status, 2) << run.err;
  // A refused request prints nothing on standard output, not even part of an answer.
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_NE(run.err.find("orvanta-probe: " + c.message), std::string::npos) << run.err;
}

// A valid outline, so the row that uses it can be refused only for its arguments.
const std::string kBox = R"([[[1, 1], [2, 1], [2, 2]]])";

// Each row breaks one rule. 1e39 is a finite double but exceeds the largest float, about 3.4e38;
// -1e300 shows that the limit applies to the magnitude. In "'light''s y" the label's closing quote
// meets the "'s y" added for the coordinate. Row names become test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ShadowMeshToolRequests,
    ::testing::Values(
        BadRequest{"not_json", "{\"light\": [0, 0],", "the request is not valid JSON"},
        BadRequest{"empty_input", "", "the request is not valid JSON"},
        BadRequest{"not_an_object", "[1, 2]", "the request must be a JSON object"},
        BadRequest{"missing_light", R"({"radius": 5, "obstacles": []})", "the request needs 'light'"},
        BadRequest{"missing_radius", R"({"light": [0, 0], "obstacles": []})", "the request needs 'radius'"},
        BadRequest{"missing_obstacles", R"({"light": [0, 0], "radius": 5})", "the request needs 'obstacles'"},
        BadRequest{"unknown_field", R"({"light": [0, 0], "radius": 5, "obstacles": [], "colour": 1})",
                   "unknown field 'colour'"},
        BadRequest{"light_of_one_number", R"({"light": [0], "radius": 5, "obstacles": []})",
                   "'light' must be an array of 2 numbers [x, y]"},
        BadRequest{"light_of_three_numbers", R"({"light": [0, 1, 2], "radius": 5, "obstacles": []})",
                   "'light' must be an array of 2 numbers [x, y]"},
        BadRequest{"light_not_an_array", R"({"light": "here", "radius": 5, "obstacles": []})",
                   "'light' must be an array of 2 numbers [x, y]"},
        BadRequest{"light_not_numeric", R"({"light": [0, "1"], "radius": 5, "obstacles": []})",
                   "'light''s y must be a number"},
        BadRequest{"radius_not_numeric", R"({"light": [0, 0], "radius": "5", "obstacles": []})",
                   "'radius' must be a number"},
        BadRequest{"radius_null", R"({"light": [0, 0], "radius": null, "obstacles": []})", "'radius' must be a number"},
        BadRequest{"radius_past_float_range", R"({"light": [0, 0], "radius": 1e39, "obstacles": []})",
                   "'radius' must be a finite number within float range"},
        BadRequest{"obstacles_not_an_array", R"({"light": [0, 0], "radius": 5, "obstacles": {}})",
                   "'obstacles' must be an array of outlines"},
        BadRequest{"outline_not_an_array", R"({"light": [0, 0], "radius": 5, "obstacles": [[[0, 0], [1, 0], [1, 1]], 7]})",
                   "obstacle 1 must be an array of [x, y]"},
        BadRequest{"point_of_three_numbers", R"({"light": [0, 0], "radius": 5, "obstacles": [[[0, 0], [1, 0, 2], [1, 1]]]})",
                   "obstacle 0 point 1 must be an array of 2 numbers [x, y]"},
        BadRequest{"point_not_numeric", R"({"light": [0, 0], "radius": 5, "obstacles": [[[0, 0], [1, 0], [true, 1]]]})",
                   "obstacle 0 point 2's x must be a number"},
        BadRequest{"point_past_float_range", R"({"light": [0, 0], "radius": 5, "obstacles": [[[0, 0], [1, -1e300], [1, 1]]]})",
                   "obstacle 0 point 1's y must be a finite number within float range"},
        BadRequest{"arguments", R"({"light": [0, 0], "radius": 5, "obstacles": )" + kBox + "}",
                   "shadow-mesh takes no arguments", " --radius 5"}),
    [](const ::testing::TestParamInfo<BadRequest>& info) { return std::string(info.param.name); });

}  // namespace
