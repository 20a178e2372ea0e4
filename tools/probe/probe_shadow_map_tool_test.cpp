// orvanta-probe shadow-map run as the user runs it: one small request in both forms, and its
// answers to malformed requests and arguments (exit status 2 and the reason on standard error).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/native/egl_context.h"
#include "tools/probe/probe_tool_run.h"

namespace {

using orvanta::probe_testing::ToolRun;

// Runs `orvanta-probe shadow-map arguments` with the request on standard input.
ToolRun run_probe(const std::string& request, const std::string& arguments = "") {
  // Even an empty request is written to a file and piped in, since a string always fills the
  // optional input. The arguments go to the shell as they stand, so a value holding a space would
  // need its own quotes. With none given, the command merely ends in a space.
  return orvanta::probe_testing::run_probe(ORVANTA_SHADOW_MAP_TOOL_OUTPUT_DIR, "shadow-map " + arguments, request);
}

bool have_egl() {
  // The static keeps the first answer for the whole test process, so the display is tried once
  // however many tests ask. The context made here is a temporary and is gone again by the end of
  // the line; the probe makes its own in its own process. Tests that end before the probe needs a
  // context do not call this.
  static const bool available = orvanta::platform::EglContext::create().ok();
  return available;
}

// A 16 × 8 map over (-8, -4)–(8, 4): light 0 everywhere, light 9 on the left half, and an id that
// owns no bit everywhere (it must change nothing).
std::string small_request(const char* form) {
  // Each pair of triangles shares a diagonal and together fills a rectangle. A half height of 4
  // over 8 rows makes a texel one world unit, and the 16 columns then reach from -8 to 8. The
  // points stand off the texel borders: -4.25 is 3.75 units from the left edge, inside column 3.
  return std::string(R"({"form": ")") + form + R"(", "width": 16, "height": 8,
    "view": {"center": [0, 0], "halfHeight": 4},
    "meshes": [
      {"sourceId": 0, "triangles": [[[-8, -4], [8, -4], [8, 4]], [[-8, -4], [8, 4], [-8, 4]]]},
      {"sourceId": 9, "triangles": [[[-8, -4], [0, -4], [0, 4]], [[-8, -4], [0, 4], [-8, 4]]]},
      {"sourceId": -1, "triangles": [[[-8, -4], [8, -4], [8, 4]], [[-8, -4], [8, 4], [-8, 4]]]}
    ],
    "points": [[-4.25, 0.25], [4.25, 0.25], [7.5, 3.5]]})";
}

TEST(ShadowMapTool, PrintsTheBytesAtEachPointInBothForms) {
  if (!have_egl()) GTEST_SKIP() << "no EGL display";
  for (const char* form : {"gl3", "gl1"}) {
    SCOPED_TRACE(form);
    const ToolRun run = run_probe(small_request(form));
    ASSERT_EQ(run.status, 0) << run.err;
    // Light 0 sets bit 0 of the first byte, giving 1. Light 9 is bit 1 of the second byte (9 = 8 +
    // 1), giving 2, and shows only at the first point, the one in the left half. The 1 left in the
    // first byte there also shows that a later mesh adds its bit without wiping an earlier one.
    EXPECT_EQ(run.out, "[[1,2,0,0],[1,0,0,0],[1,0,0,0]]\n");
  }
}

TEST(ShadowMapTool, TakesTheEffectFromAGivenPath) {
  if (!have_egl()) GTEST_SKIP() << "no EGL display";
  // The answer must match the one from the default effect, so this checks that the option is taken
  // and its path loaded.
  const ToolRun run = run_probe(small_request("gl1"), std::string("--effect ") + ORVANTA_SHADOW_MESH_EFFECT_PATH);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "[[1,2,0,0],[1,0,0,0],[1,0,0,0]]\n");
}

TEST(ShadowMapTool, AMissingEffectFileIsNotTheRequestsFault) {
  // The request is valid, so the probe gets past parsing and stops at the effect file. That
  // happens before a context is made, so this test needs no display and does not skip.
  const ToolRun run = run_probe(small_request("gl3"), "--effect /nonexistent/light-shadow-mesh.effect");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("orvanta-probe: cannot read effect file /nonexistent/light-shadow-mesh.effect"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct BadRequest {
  const char* name;
  std::string request;
  std::string message;  // after "orvanta-probe: "
};

// GoogleTest finds this overload by the parameter's type and prints the row's name; without it, a
// failure would show the struct as raw bytes.
void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class ShadowMapToolRequests : public ::testing::TestWithParam<BadRequest> {};

// These cases need no display, because each request is refused before the probe makes a context.
TEST_P(ShadowMapToolRequests, ExitWithTwoAndSayWhy) {
  const BadRequest& c = GetParam();
  const ToolRun run = run_probe(c.request);
  EXPECT_EQ(run.status, 2) << run.err;
  // The newline belongs to the match, so a message that merely starts with the expected words does
  // not pass.
  EXPECT_NE(run.err.find("orvanta-probe: " + c.message + "\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// A valid request with one part replaced (when that part is missing, a request no case expects).
std::string with(const std::string& from, const std::string& to) {
  std::string r = small_request("gl3");
  // Only the first match is replaced, so `from` must be text whose first occurrence is the
  // intended one. For example, [0, -4] first occurs in triangle 0 of mesh 1, as mesh 0 has no such
  // corner.
  const size_t at = r.find(from);
  if (at == std::string::npos) return "'" + from + "' is not in the request";
  return r.replace(at, from.size(), to);
}

// Rows that remove a field take its comma too, so the rest stays valid JSON and the field's
// absence is what gets reported. The multi-line text in MissingPoints must match the line break
// and indent in small_request exactly. PointOffTheMap uses x = 8, the first value past the
// half-open range.
INSTANTIATE_TEST_SUITE_P(
    Table, ShadowMapToolRequests,
    ::testing::Values(
        BadRequest{"NotJson", R"({"form": "gl3",)", "the request is not valid JSON"},
        BadRequest{"NotAnObject", "[1, 2]", "the request must be a JSON object"},
        BadRequest{"UnknownField", with(R"("width": 16)", R"("widht": 16)"), "unknown field 'widht'"},
        BadRequest{"UnknownForm", with(R"("gl3")", R"("gl2")"), "'form' must be \"gl3\" or \"gl1\""},
        BadRequest{"MissingForm", with(R"("form": "gl3",)", ""), "'form' is missing"},
        BadRequest{"ZeroWidth", with(R"("width": 16)", R"("width": 0)"), "'width' must be 1 to 4096 pixels, got 0"},
        BadRequest{"HugeWidth", with(R"("width": 16)", R"("width": 99999999999)"),
                   "'width' must be 1 to 4096 pixels, got 99999999999"},
        BadRequest{"FractionalHeight", with(R"("height": 8)", R"("height": 8.5)"), "'height' must be a whole number of pixels"},
        BadRequest{"MissingHalfHeight", with(R"(, "halfHeight": 4)", ""), "'halfHeight' is missing in 'view'"},
        BadRequest{"NegativeHalfHeight", with(R"("halfHeight": 4)", R"("halfHeight": -4)"),
                   "the view's 'halfHeight' must be above 0"},
        BadRequest{"ShortCenter", with(R"("center": [0, 0])", R"("center": [0])"), "the view's 'center' must be [x, y]"},
        BadRequest{"UnknownViewField", with(R"("halfHeight": 4)", R"("halfHeight": 4, "zoom": 2)"),
                   "unknown field 'zoom' in 'view'"},
        BadRequest{"MeshesNotAnArray",
                   R"({"form": "gl3", "width": 4, "height": 4, "view": {"center": [0, 0], "halfHeight": 1},
                       "meshes": 3, "points": []})",
                   "'meshes' must be an array of {\"sourceId\", \"triangles\"}"},
        BadRequest{"MissingSourceId", with(R"("sourceId": 9, )", ""), "'sourceId' is missing in mesh 1"},
        BadRequest{"TextSourceId", with(R"("sourceId": 9)", R"("sourceId": "9")"), "'sourceId' in mesh 1 must be a number"},
        BadRequest{"HugeSourceId", with(R"("sourceId": 9)", R"("sourceId": 1e39)"), "'sourceId' in mesh 1 is too large"},
        BadRequest{"TwoCornerTriangle", with(R"([[-8, -4], [0, -4], [0, 4]])", R"([[-8, -4], [0, -4]])"),
                   "triangle 0 in mesh 1 must be three corners [[x, y], [x, y], [x, y]]"},
        BadRequest{"TextCorner", with(R"([0, -4])", R"([0, "-4"])"), "each corner of triangle 0 in mesh 1 must be a number"},
        BadRequest{"UnknownMeshField", with(R"("sourceId": 9)", R"("sourceId": 9, "world": [])"),
                   "unknown field 'world' in mesh 1"},
        BadRequest{"MissingPoints", with(R"(,
    "points": [[-4.25, 0.25], [4.25, 0.25], [7.5, 3.5]])", ""),
                   "'points' is missing"},
        BadRequest{"PointOffTheMap", with("[7.5, 3.5]", "[8, 3.5]"),
                   "point 2 (8, 3.5) is outside the map (x -8 to 8, y -4 to 4, upper ends excluded)"}),
    [](const ::testing::TestParamInfo<BadRequest>& info) { return std::string(info.param.name); });

TEST(ShadowMapTool, UnknownArgumentShowsTheUsage) {
  // The probe stops at the first argument it does not know, so the "2" is not reported, and the
  // valid request shows that the arguments alone cause the refusal.
  const ToolRun run = run_probe(small_request("gl3"), "--zoom 2");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("orvanta-probe: shadow-map: unknown argument \"--zoom\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("usage: orvanta-probe shadow-map [--effect PATH] < request.json"), std::string::npos) << run.err;
}

}  // namespace
