// orvanta-frame: renders the demo scene of a built front end natively and writes the window as a
// PNG. Exit status 0 on success, 2 for bad arguments, 1 when loading or rendering fails.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_behaviours.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/native/native_engine.h"

namespace {

constexpr const char* kUsage =
    "usage: orvanta-frame --web-mobile DIR --size WxH --frames N [--time SECONDS] [--area K | --camera X,Y] "
    "[--lighting on|off] [--ambient on|off] [--normals on|off] [--shadows on|off] [--budget on|off] "
    "[--controls on|off] [--behaviours on|off] --out FILE.png";
// Inclusive limit for width and height alike.
constexpr int kMaxSide = 8192;

// An empty optional means the flag was not given, and main then leaves the scene as stored. The
// zero sizes and frame count are no usable defaults: parse_arguments insists that --size and
// --frames are given.
struct Arguments {
  std::string web_mobile;
  int width = 0, height = 0;
  int frames = 0;
  std::optional<float> time;  // the scene's clock at the last frame; N/60 s when not given
  std::optional<int> area;
  std::optional<glm::vec2> camera;
  // The lighting system's four switches, as the on-screen controls set them; as stored when not given.
  std::optional<bool> lighting, ambient, normals, shadows;
  std::optional<bool> budget;   // the light-budget view (light_budget.h); off as at start when not given
  bool controls = true;         // the on-screen controls drawn over the lit scene
  bool behaviours = true;       // the demonstration's moving obstacles and lights move
  std::string out;
};

// Takes the whole text or fails: "12a" stops before the end, an empty text and a number too large
// for int give an error code, and leading spaces or a plus sign are not accepted. A minus sign is,
// so callers check the range themselves.
bool parse_int(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Takes a std::string, not a view, because strtof needs a terminating null.
bool parse_float(const std::string& text, float& out) {
  // With no text strtof converts nothing and leaves end at the start, which is also the end of the
  // text, so the last check would pass.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtof sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  out = std::strtof(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size();
}

// The reason the arguments are bad, or nothing.
std::optional<std::string> parse_arguments(int argc, char** argv, Arguments& a) {
  // Record that the flag was seen; web_mobile and out need no such record, since empty means
  // missing for them.
  bool have_size = false, have_frames = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Points at the field that an on/off flag fills, so that one branch below serves all five;
    // null for any other flag.
    std::optional<bool>* lighting_switch = flag == "--lighting"  ? &a.lighting
                                           : flag == "--ambient" ? &a.ambient
                                           : flag == "--normals" ? &a.normals
                                           : flag == "--shadows" ? &a.shadows
                                           : flag == "--budget"  ? &a.budget
                                                                 : nullptr;
    // Tested before the value is looked for, so an unknown flag at the end of the line is reported
    // as unknown, not as lacking a value.
    if (flag != "--web-mobile" && flag != "--size" && flag != "--frames" && flag != "--time" && flag != "--area" &&
        flag != "--camera" && !lighting_switch && flag != "--controls" && flag != "--behaviours" && flag != "--out")
      return "unknown argument \"" + flag + "\"";
    if (i + 1 >= argc) return flag + " needs a value";
    // The next argument is taken as the value even if it looks like a flag: "--frames --out" fails
    // as a bad frame count. When a flag is repeated, the later value replaces the earlier.
    const std::string value = argv[++i];
    if (flag == "--web-mobile") {
      a.web_mobile = value;
    } else if (flag == "--size") {
      // Splits at the first x. For "1200x" the second part is an empty view, which parse_int
      // refuses; for "1x2x3" it is "2x3", refused for its trailing text.
      const auto x = value.find('x');
      if (x == std::string::npos || !parse_int(std::string_view(value).substr(0, x), a.width) ||
          !parse_int(std::string_view(value).substr(x + 1), a.height))
        return "--size \"" + value + "\": expected WxH, for example 1200x900";
      if (a.width <= 0 || a.height <= 0 || a.width > kMaxSide || a.height > kMaxSide)
        return "--size \"" + value + "\": each side must be 1 to " + std::to_string(kMaxSide) + " pixels";
      have_size = true;
    } else if (flag == "--frames") {
      if (!parse_int(value, a.frames) || a.frames < 1)
        return "--frames \"" + value + "\": expected a whole number of at least 1";
      have_frames = true;
    } else if (flag == "--time") {
      float t = 0;
      // Written as !(t >= 0) because strtof accepts "nan", which compares false with everything
      // and would slip past t < 0. "inf" is caught by the upper limit.
      if (!parse_float(value, t) || !(t >= 0) || t > 3600)
        return "--time \"" + value + "\": expected seconds from 0 to 3600, for example 0.5";
      a.time = t;
    } else if (flag == "--area") {
      int k = 0;
      // Just the lower limit is checked here; how many areas there are is known once the scene is
      // loaded, so main checks the upper one.
      if (!parse_int(value, k) || k < 0) return "--area \"" + value + "\": expected an area index (0, 1, ...)";
      a.area = k;
    } else if (lighting_switch) {
      if (value != "on" && value != "off") return flag + " \"" + value + "\": expected on or off";
      *lighting_switch = value == "on";
    } else if (flag == "--controls") {
      if (value != "on" && value != "off") return "--controls \"" + value + "\": expected on or off";
      a.controls = value == "on";
    } else if (flag == "--behaviours") {
      if (value != "on" && value != "off") return "--behaviours \"" + value + "\": expected on or off";
      a.behaviours = value == "on";
    } else if (flag == "--camera") {
      const auto comma = value.find(',');
      float x = 0, y = 0;
      if (comma == std::string::npos || !parse_float(value.substr(0, comma), x) ||
          !parse_float(value.substr(comma + 1), y))
        return "--camera \"" + value + "\": expected X,Y, for example 0,1011.5";
      a.camera = glm::vec2(x, y);
    } else {
      // The flag test above leaves --out as the sole flag that can reach this branch.
      a.out = value;
    }
  }
  if (a.web_mobile.empty()) return "--web-mobile DIR is missing";
  if (!have_size) return "--size WxH is missing";
  if (!have_frames) return "--frames N is missing";
  if (a.out.empty()) return "--out FILE.png is missing";
  // Both set the same camera offset in main, so one would silently override the other.
  if (a.area && a.camera) return "--area and --camera exclude each other";
  // With an error code the query returns false for a path it cannot examine, where the other
  // overload would throw.
  std::error_code ec;
  if (!std::filesystem::is_directory(a.web_mobile, ec))
    return "--web-mobile \"" + a.web_mobile + "\": no such folder (run make build first)";
  return std::nullopt;
}

// Hands the status back so that callers can report and leave main in one statement. Status 2 adds
// the usage text, which would not help when loading or rendering fails.
int fail(const std::string& message, int status) {
  std::fprintf(stderr, "orvanta-frame: %s\n", message.c_str());
  if (status == 2) std::fprintf(stderr, "%s\n", kUsage);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (auto bad = parse_arguments(argc, argv, args)) return fail(*bad, 2);

  auto engine = orvanta::platform::NativeEngine::open(args.web_mobile, args.width, args.height,
                                                       orvanta::app::demo_application());
  if (!engine) return fail(engine.message(), 1);
  auto scene = (*engine)->load_launch_scene();
  if (!scene) return fail(scene.message(), 1);
  (*engine)->run(std::move(*scene));
  // The system is looked up just when a switch was given, so a scene without one can still be
  // drawn with no switches. The optionals are tested for presence: "--shadows off" counts as
  // given. All of this comes after run(), which is handed the scene, and before the first frame,
  // so that every frame is drawn with these settings.
  if (args.lighting || args.ambient || args.normals || args.shadows || args.budget) {
    auto* system = orvanta::app::find_lighting_system(*(*engine)->scene());
    if (!system)
      return fail(std::string("the lighting switches: the scene has no LightingSystem on ") +
                      orvanta::app::kLightingSystemPath,
                  1);
    if (args.lighting) system->set_lighting_on(*args.lighting);
    if (args.ambient) system->set_ambient_on(*args.ambient);
    if (args.normals) system->set_normal_maps_on(*args.normals);
    if (args.shadows) system->set_enable_shadow(*args.shadows);
    if (args.budget) system->set_budget_view(*args.budget);
  }

  if (!args.controls) {
    // A missing node is an error, since the image would otherwise be written as if the request had
    // been met.
    orvanta::engine::Node* controls = (*engine)->scene()->find(orvanta::app::kControlsPath);
    if (!controls) return fail(std::string("--controls: the scene has no node ") + orvanta::app::kControlsPath, 1);
    controls->set_active(false);
  }

  if (!args.behaviours) orvanta::app::set_demo_behaviours_enabled((*engine)->scene()->root(), false);

  // Either flag ends up as one offset; with neither, it stays empty and the camera keeps its
  // stored position.
  std::optional<glm::vec2> offset = args.camera;
  if (args.area) {
    auto centre = orvanta::app::area_centre((*engine)->scene(), *args.area);
    // Status 2 although the scene is already loaded, because the index came from the command line.
    if (!centre) return fail("--area " + std::to_string(*args.area) + ": " + centre.message(), 2);
    offset = *centre;
  }
  if (offset)
    if (orvanta::Status s = orvanta::app::move_game_camera((*engine)->scene(), *offset); !s) return fail(s.message(), 1);

  // The frames are spaced evenly up to --time, so the animations (the walking character) are
  // shown at that time; without it each frame is one step of the platform's frame rate.
  const float dt = args.time ? *args.time / static_cast<float>(args.frames) : orvanta::platform::kFrameSeconds;
  // With --time 0.25 and --frames 3 each step is about 0.083 s. With --time 0 the value is
  // present, so dt is 0 and the clock does not advance, however many frames are drawn. Messages
  // count frames from 1.
  for (int i = 0; i < args.frames; ++i)
    if (orvanta::Status s = (*engine)->frame(dt); !s)
      return fail("frame " + std::to_string(i + 1) + ": " + s.message(), 1);

  // Read once after the loop, so the PNG shows the last frame alone.
  auto image = (*engine)->read_window();
  if (!image) return fail(image.message(), 1);
  if (orvanta::Status s = orvanta::platform::write_png(args.out, image->width, image->height, image->rgba); !s)
    return fail(s.message(), 1);
  return 0;
}
