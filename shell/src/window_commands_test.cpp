/*
 * Sends window and web view commands by name to the fixture's window and compares JSON answers,
 * error texts and recorded changes. answer() is the path for commands that must succeed; tests of
 * refusals call run() themselves. Tests steer a query by writing window.now, window.layout,
 * window.colours or main.settings first. Each change that reaches the window adds one text to
 * window.changes, which grows until a test clears it, so the order of calls inside a test is part
 * of what it checks.
 */
#include "shell/src/window_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
using testing::CommandTest;
using testing::grant_of;

// Every window and web view change, granted one by one.
const PermissionGrant& all_changes() {
  // Built once, on the first call, and kept for the rest of the run, so the returned reference
  // stays valid. Queries and the two internal toggles have no entry of their own here: they are
  // covered by the default sets.
  static const PermissionGrant grant = grant_of(R"([
    "window:default", "webview:default",
    "window:allow-set-title", "window:allow-set-size", "window:allow-set-position",
    "window:allow-center", "window:allow-close", "window:allow-destroy", "window:allow-show",
    "window:allow-hide", "window:allow-minimize", "window:allow-unminimize",
    "window:allow-maximize", "window:allow-unmaximize", "window:allow-toggle-maximize",
    "window:allow-set-fullscreen", "window:allow-set-focus", "window:allow-set-resizable",
    "window:allow-set-decorations", "window:allow-set-always-on-top", "window:allow-set-min-size",
    "window:allow-set-max-size", "window:allow-start-dragging",
    "window:allow-request-user-attention", "webview:allow-set-zoom", "webview:allow-reload",
    "webview:allow-set-focus"])");
  return grant;
}

struct WindowCommands : CommandTest {
  // A refused command is recorded as a failure without stopping the test, and "error" comes back
  // instead of a read from a result that holds no value. Callers can therefore compare the answer
  // directly, or ignore it when only the recorded change matters.
  json answer(std::string_view command, const json& args = json::object()) {
    const auto result = run(command, args, all_changes());
    EXPECT_TRUE(result.ok()) << command << ": " << result.message();
    return result.ok() ? *result : json("error");
  }
};

// Sizes are physical: at scale 2, 2560x1440 is a page of 1280x720 logical pixels. The frame adds
// 60 physical pixels above the page, hence an outer height of 1500 and an inner y of 60 where the
// outer y is 0.
TEST_F(WindowCommands, QueriesAnswerFromTheWindowsStatus) {
  EXPECT_EQ(answer("window:title"), "orvanta(可编辑光照系统)");
  EXPECT_EQ(answer("window:inner-size"), (json{{"width", 2560}, {"height", 1440}}));
  EXPECT_EQ(answer("window:outer-size"), (json{{"width", 2560}, {"height", 1500}}));
  EXPECT_EQ(answer("window:inner-position"), (json{{"x", 20}, {"y", 60}}));
  EXPECT_EQ(answer("window:outer-position"), (json{{"x", 20}, {"y", 0}}));
  EXPECT_EQ(answer("window:scale-factor"), 2);
  EXPECT_EQ(answer("window:is-focused"), true);
  EXPECT_EQ(answer("window:is-maximized"), false);
  EXPECT_EQ(answer("window:theme"), "dark");
  // Braces around a single text make a JSON array of one element, so this expects ["main"] and not
  // the bare string.
  EXPECT_EQ(answer("window:list"), (json{"main"}));
  EXPECT_EQ(answer("webview:list"), (json{"main"}));
  EXPECT_EQ(answer("webview:size"), (json{{"width", 2560}, {"height", 1440}}));
  // The theme is read afresh for each query, so a change of the system's colours shows in the next
  // answer.
  window.colours = Theme::Light;
  EXPECT_EQ(answer("window:theme"), "light");
  // Holds for all queries above together: none of them may touch the window.
  EXPECT_TRUE(window.changes.empty());
}

TEST_F(WindowCommands, ChangesReachTheWindowAsItsPrimitives) {
  // Each row pairs a command with the one text the window must record. Fractions pass through
  // set-size uncut (800.5), unlike in the size limits tested further down. Rows may follow close
  // and destroy because the fixture's window only records those calls.
  const struct {
    const char* command;
    json args;
    const char* change;
  } cases[] = {
      {"window:set-title", {{"title", "renamed"}}, "title renamed"},
      {"window:set-size", {{"width", 800.5}, {"height", 600}}, "resize 800.5x600"},
      {"window:set-position", {{"x", -10}, {"y", 20}}, "move -10,20"},
      {"window:show", {}, "visible on"},
      {"window:hide", {}, "visible off"},
      {"window:minimize", {}, "minimized on"},
      {"window:unminimize", {}, "minimized off"},
      {"window:maximize", {}, "maximized on"},
      {"window:unmaximize", {}, "maximized off"},
      {"window:set-fullscreen", {{"value", true}}, "fullscreen on"},
      {"window:set-resizable", {{"value", false}}, "resizable off"},
      {"window:set-decorations", {{"value", false}}, "decorated off"},
      {"window:set-always-on-top", {{"value", true}}, "always-on-top on"},
      {"window:request-user-attention", {{"value", true}}, "attention on"},
      {"window:set-focus", {}, "focus"},
      {"window:start-dragging", {}, "start-dragging"},
      {"window:close", {}, "close"},
      {"window:destroy", {}, "destroy"},
      {"webview:set-zoom", {{"value", 1.5}}, "zoom 1.5"},
      {"webview:reload", {}, "reload"},
      {"webview:set-focus", {}, "focus-page"},
  };
  for (const auto& c : cases) {
    // Without this, the comparison below would see the changes of earlier rows too.
    window.changes.clear();
    // A row written with {} holds JSON null, not an empty object, so it is replaced before the
    // command sees it. A change that succeeds answers null.
    EXPECT_EQ(answer(c.command, c.args.is_null() ? json::object() : c.args), nullptr) << c.command;
    EXPECT_EQ(window.changes, std::vector<std::string>{c.change}) << c.command;
  }
}

TEST_F(WindowCommands, TogglesReadTheStatusAndSetTheOpposite) {
  // The window starts unmaximised, so three toggles in a row must give on, off, on. That works
  // only if each toggle reads the state the previous one left.
  answer("window:toggle-maximize");
  answer("window:toggle-maximize");
  answer("window:internal-toggle-maximize");
  EXPECT_EQ(window.changes, (std::vector<std::string>{"maximized on", "maximized off", "maximized on"}));

  // The title bar's double click leaves a window alone that the user may not resize or maximise.
  window.changes.clear();
  // Goes through the command, so it leaves the single "resizable off" expected at the end. The
  // window is still maximised here: a toggle that wrongly went ahead would add "maximized off".
  answer("window:set-resizable", {{"value", false}});
  answer("window:internal-toggle-maximize");
  // Written straight into the registry's settings, which records no change, and leaves maximizable
  // as the only reason for the next toggle to do nothing. Both blocked toggles still answer
  // success.
  main.settings.resizable = true;
  main.settings.maximizable = false;
  answer("window:internal-toggle-maximize");
  EXPECT_EQ(window.changes, (std::vector<std::string>{"resizable off"}));
}

TEST_F(WindowCommands, SettingsThatTheWindowSystemCannotReportAreAnsweredFromTheRegistry) {
  EXPECT_EQ(answer("window:is-always-on-top"), false);
  EXPECT_EQ(answer("window:is-resizable"), true);
  answer("window:set-always-on-top", {{"value", true}});
  answer("window:set-resizable", {{"value", false}});
  answer("window:set-decorations", {{"value", false}});
  EXPECT_EQ(answer("window:is-always-on-top"), true);
  EXPECT_EQ(answer("window:is-resizable"), false);
  EXPECT_EQ(answer("window:is-decorated"), false);
  // No command sets closable, so the test changes the registry's entry itself.
  main.settings.closable = false;
  EXPECT_EQ(answer("window:is-closable"), false);

  // Each limit is kept, so setting one hands the window both.
  window.changes.clear();
  // Limits are whole logical pixels: 320.9 is cut to 320. The maximum is not set yet and is handed
  // over as "none".
  answer("window:set-min-size", {{"size", {{"width", 320.9}, {"height", 200}}}});
  answer("window:set-max-size", {{"size", {{"width", 1920}, {"height", 1080}}}});
  // Null clears only the minimum; the maximum of 1920x1080 set before must survive.
  answer("window:set-min-size", {{"size", nullptr}});
  EXPECT_EQ(window.changes,
            (std::vector<std::string>{"limits 320x200 none", "limits 320x200 1920x1080", "limits none 1920x1080"}));
  const auto bad = run("window:set-max-size", {{"size", {{"width", -1}, {"height", 1}}}}, all_changes());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(),
            "invalid arguments for window:set-max-size: \"size\" must be null or {width, height} from 0 to 1000000");
}

TEST_F(WindowCommands, MonitorsComeFromTheLayout) {
  const json left = {{"name", "Left"},
                     {"position", {{"x", 0}, {"y", 0}}},
                     {"size", {{"width", 1920}, {"height", 1080}}},
                     {"scaleFactor", 1.0}};
  const json right = {{"name", "Right"},
                      {"position", {{"x", 1920}, {"y", 0}}},
                      {"size", {{"width", 3840}, {"height", 2160}}},
                      {"scaleFactor", 2.0}};
  // The two numbers after the monitors are indexes into that list: the primary monitor is 0
  // (Left), the window's current one is 1 (Right). They differ so that a mix-up of the two queries
  // shows.
  window.layout = {{{"Left", {0, 0}, {1920, 1080}, 1}, {"Right", {1920, 0}, {3840, 2160}, 2}}, 0, 1};
  EXPECT_EQ(answer("window:available-monitors"), (json{left, right}));
  EXPECT_EQ(answer("window:primary-monitor"), left);
  EXPECT_EQ(answer("window:current-monitor"), right);
  // A monitor owns its left and top edges but not its right and bottom ones. Left covers x from 0
  // up to but not including 1920, so 1919.5 is still Left's, and 1920 is Right's.
  EXPECT_EQ(answer("window:monitor-from-point", {{"x", 1919.5}, {"y", 1079}}), left);
  EXPECT_EQ(answer("window:monitor-from-point", {{"x", 1920}, {"y", 0}}), right);
  // One past Left's last row: with a height of 1080, y ends below 1080. Right starts at x 1920, so
  // it does not hold the point either.
  EXPECT_EQ(answer("window:monitor-from-point", {{"x", 100}, {"y", 1080}}), nullptr);
  EXPECT_EQ(answer("window:monitor-from-point", {{"x", -1}, {"y", 0}}), nullptr);

  // A window system that cannot tell the window's monitor: the primary one stands in.
  window.layout.current.reset();
  EXPECT_EQ(answer("window:current-monitor"), left);
  window.layout = {};
  EXPECT_EQ(answer("window:current-monitor"), nullptr);
  EXPECT_EQ(answer("window:primary-monitor"), nullptr);
  // Without monitors the list is empty rather than null, unlike the two single-monitor queries.
  EXPECT_EQ(answer("window:available-monitors"), json::array());
}

TEST_F(WindowCommands, CentringPutsTheFrameInTheMiddleOfItsMonitorInWholeLogicalPixels) {
  // Physical: (3200 - 2561) / 2 = 319, then 319 / 2 = 159.5 logical, cut to 159.
  window.now.outer_size = {2561, 1501};
  window.layout = {{{"Virtual-1", {0, 0}, {3200, 2000}, 2}}, 0, 0};
  // Vertically: (2000 - 1501) / 2 = 249, then 249 / 2 = 124.5, cut to 124.
  answer("window:center");
  // Left of the origin, -1280.5 is cut towards zero as well: -1280, not -1281.
  window.layout = {{{"Left", {-3840, 0}, {3840, 2160}, 2}}, 0, 0};
  window.now.outer_size = {1281, 721};
  // The monitor's own position counts: -3840 + (3840 - 1281) / 2 = -2561, which is -1280.5
  // logical. Vertically, (2160 - 721) / 2 = 719 gives 359.5, cut to 359.
  answer("window:center");
  // No monitor: nothing to centre on.
  window.layout = {};
  // Still answers success, but adds no third move to the list below.
  answer("window:center");
  EXPECT_EQ(window.changes, (std::vector<std::string>{"move 159,124", "move -1280,359"}));
}

TEST_F(WindowCommands, DeveloperToolsToggleOrSayTheyAreOff) {
  EXPECT_EQ(answer("webview:internal-toggle-devtools"), nullptr);
  EXPECT_EQ(window.changes, (std::vector<std::string>{"toggle-devtools"}));

  window.devtools_enabled = false;
  // Runs with the fixture's default grant, and the refusal names the build, not the grant.
  const auto off = run("webview:internal-toggle-devtools");
  ASSERT_FALSE(off.ok());
  EXPECT_EQ(off.message(), "developer tools are not enabled in this build");
}

TEST_F(WindowCommands, ArgumentsAreCheckedBeforeTheWindowIsTouched) {
  // Rows hold only the end of the message; the loop adds the prefix with the command's name. A
  // missing argument gets the same text as one of the wrong type, and 1 does not pass for true.
  const struct {
    const char* command;
    json args;
    const char* error;
  } cases[] = {
      {"window:set-size", {{"width", 0}, {"height", 10}}, "\"width\" must be a number above 0 and at most 1000000"},
      {"window:set-size", {{"width", 10}}, "\"height\" must be a number"},
      {"window:set-position", {{"x", "0"}, {"y", 0}}, "\"x\" must be a number"},
      {"window:set-title", {{"title", 7}}, "\"title\" must be a string"},
      {"window:set-fullscreen", {{"value", 1}}, "\"value\" must be true or false"},
      {"window:monitor-from-point", {{"x", 1}}, "\"y\" must be a number"},
      {"webview:set-zoom", {{"value", 0}}, "\"value\" must be a zoom factor from 0.2 to 5"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.command, c.args, all_changes());
    ASSERT_FALSE(result.ok()) << c.command;
    EXPECT_EQ(result.message(), "invalid arguments for " + std::string(c.command) + ": " + c.error);
  }
  // Checked once after the loop, since no row may have reached the window.
  EXPECT_TRUE(window.changes.empty());
}

// Converting a double to an integer type that cannot hold it is undefined behaviour in C++, so
// range checks have to come before the conversion.
TEST_F(WindowCommands, NumbersPastWhatAWindowTakesAreRefusedBeforeAnyCast) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const std::string position = "must be a number from -1000000 to 1000000";
  const std::string length = "must be a number above 0 and at most 1000000";
  const std::string limit = "\"size\" must be null or {width, height} from 0 to 1000000";
  const std::string zoom = "\"value\" must be a zoom factor from 0.2 to 5";
  // 1000000.5 must be compared before it is cut, or it would become 1000000 and pass.
  // 18446744073709551615 is stored as an unsigned integer, and would turn into -1 if read as a
  // signed one. For plain number arguments, infinity and NaN count as no number at all, while the
  // size limits give one text for every bad value.
  const struct {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"window:set-min-size", {{"size", {{"width", 1e300}, {"height", 1}}}}, limit},
      {"window:set-min-size", {{"size", {{"width", 1}, {"height", -1e300}}}}, limit},
      {"window:set-min-size", {{"size", {{"width", nan}, {"height", 1}}}}, limit},
      {"window:set-min-size", {{"size", json::array({1, 2})}}, limit},
      {"window:set-max-size", {{"size", {{"width", inf}, {"height", 1}}}}, limit},
      {"window:set-max-size", {{"size", {{"width", 1}, {"height", 1000000.5}}}}, limit},
      {"window:set-max-size", {{"size", {{"width", 1}, {"height", 18446744073709551615u}}}}, limit},
      {"window:set-size", {{"width", 1e300}, {"height", 1}}, "\"width\" " + length},
      {"window:set-size", {{"width", 1}, {"height", inf}}, "\"height\" must be a number"},
      {"window:set-size", {{"width", nan}, {"height", 1}}, "\"width\" must be a number"},
      {"window:set-position", {{"x", -1e300}, {"y", 0}}, "\"x\" " + position},
      {"window:set-position", {{"x", 0}, {"y", 1000001}}, "\"y\" " + position},
      {"window:set-position", {{"x", -inf}, {"y", 0}}, "\"x\" must be a number"},
      {"window:monitor-from-point", {{"x", nan}, {"y", 0}}, "\"x\" must be a number"},
      {"window:monitor-from-point", {{"x", 0}, {"y", inf}}, "\"y\" must be a number"},
      {"webview:set-zoom", {{"value", 1e300}}, zoom},
      {"webview:set-zoom", {{"value", inf}}, "\"value\" must be a number"},
      {"webview:set-zoom", {{"value", 0.1}}, zoom},
  };
  for (const auto& c : cases) {
    const auto result = run(c.command, c.args, all_changes());
    ASSERT_FALSE(result.ok()) << c.command << " " << c.args.dump();
    // JSON has no NaN or infinity, so dump() prints those arguments as null in a failure message.
    EXPECT_EQ(result.message(), "invalid arguments for " + std::string(c.command) + ": " + c.error) << c.args.dump();
  }
  EXPECT_TRUE(window.changes.empty());

  // The edges themselves are taken.
  answer("window:set-position", {{"x", -1000000}, {"y", 1000000}});
  // A size needs only to be above 0, so half a pixel is taken.
  answer("window:set-size", {{"width", 1000000}, {"height", 0.5}});
  // Zero is a limit in its own right here and is not read as "none".
  answer("window:set-max-size", {{"size", {{"width", 1000000}, {"height", 0}}}});
  answer("webview:set-zoom", {{"value", 0.2}});
  answer("webview:set-zoom", {{"value", 5}});
  // Positions and sizes are doubles, which print a million as 1e+06; limits are whole numbers and
  // print in full.
  EXPECT_EQ(window.changes, (std::vector<std::string>{"move -1e+06,1e+06", "resize 1e+06x0.5", "limits none 1000000x0",
                                                      "zoom 0.2", "zoom 5"}));
}

}  // namespace
}  // namespace orvanta
