/*
 * Drives the command gate, its handlers and the pure helpers behind them against an in-memory
 * window, with no GUI running. A call goes through dispatch(), or through answer_page_message()
 * for the JSON wire form, into a FakeHost that answers queries with fixed values and logs changes
 * and event deliveries. Tests then compare the reply, or the exact error text, with those logs, so
 * an empty change log shows that a refused call did nothing. The event hub and resource table
 * inside the host are the real classes. The origin, folder and path helpers need no host and are
 * checked through tables of inputs and results.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "json_nesting.h"
#include "request.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

// A window that records what the commands did to it.
class FakeHost final : public WindowHost {
 public:
  // Holds non-ASCII text so that a title query also checks UTF-8 on its way through JSON.
  // set_title() overwrites it, so comparing it with this value shows whether a change got through.
  std::string title_ = "orvanta(可编辑光照系统)";
  // Entries hold just the name of the operation, not its arguments: set_inner_size(10, 10) adds
  // "set-size". Event deliveries go to `delivered` instead, so emitting an event leaves this list
  // alone.
  std::vector<std::string> changes;  // every window or web view change, in order
  struct Delivered {
    std::string window;
    std::uint64_t listener;
    std::string event, payload;
  };
  // Kept in call order, which the event test relies on when it checks entries by index.
  std::vector<Delivered> delivered;
  // Filled by position, so the order must follow AppInfo: name, version, identifier, description,
  // authors, shell version.
  AppInfo app{"orvanta", "0.2.0", "com.quarvell.orvanta", "orvanta可编辑光照系统", "us", "test 1"};
  // Also filled by position: data, local data, config, cache, log, home, temp. Data and local data
  // share "/d", so a test on this host cannot tell those two apart.
  UserFolders dirs{"/d", "/d", "/c", "/k", "/d/logs", "/h", "/t"};
  // Tests also call the hub directly to register listeners for windows that the grant would refuse
  // as callers.
  EventHub hub;
  ResourceTable table;
  bool devtools_enabled = true;

  const AppInfo& app_info() const override { return app; }
  const UserFolders& folders() const override { return dirs; }
  // An absolute base for path:resolve: "x" and "../y" resolve against it to "/work/dir/y".
  std::string working_directory() const override { return "/work/dir"; }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  EventHub& events() override { return hub; }
  ResourceTable& resources() override { return table; }
  // Copies the views into strings, because the record must outlive the call that the views were
  // passed to.
  void deliver_event(std::string_view w, std::uint64_t l, std::string_view e,
                     const std::string& p) override {
    delivered.push_back({std::string(w), l, std::string(e), p});
  }

  std::string title() const override { return title_; }
  PhysicalSize inner_size() const override { return {2560, 1440}; }
  // Differs from the inner size by 60 in height, matching the 60 between the inner and outer y
  // positions, so a handler that mixed up inner and outer would give a different answer.
  PhysicalSize outer_size() const override { return {2560, 1500}; }
  PhysicalPosition inner_position() const override { return {20, 60}; }
  PhysicalPosition outer_position() const override { return {20, 0}; }
  double scale_factor() const override { return 2; }
  bool is_fullscreen() const override { return false; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return false; }
  bool is_focused() const override { return true; }
  bool is_decorated() const override { return true; }
  bool is_resizable() const override { return true; }
  bool is_maximizable() const override { return true; }
  bool is_minimizable() const override { return true; }
  bool is_closable() const override { return true; }
  bool is_visible() const override { return true; }
  bool is_always_on_top() const override { return false; }
  std::vector<MonitorInfo> monitors() const override { return {monitor}; }
  std::optional<MonitorInfo> current_monitor() const override { return monitor; }
  std::optional<MonitorInfo> primary_monitor() const override { return monitor; }
  // Looks only at x, against the monitor's width of 3200: x = 5000 finds no monitor, which the
  // command answers as JSON null.
  std::optional<MonitorInfo> monitor_from_point(double x, double) const override {
    return x < 3200 ? std::optional(monitor) : std::nullopt;
  }
  Theme theme() const override { return Theme::Dark; }

  void toggle_maximize() override { changes.push_back("toggle-maximize"); }
  void set_title(std::string_view t) override {
    changes.push_back("set-title");
    title_ = t;
  }
  void set_inner_size(double, double) override { changes.push_back("set-size"); }
  void set_position(double, double) override { changes.push_back("set-position"); }
  void center() override { changes.push_back("center"); }
  void close() override { changes.push_back("close"); }
  void destroy() override { changes.push_back("destroy"); }
  void set_visible(bool) override { changes.push_back("set-visible"); }
  void set_minimized(bool) override { changes.push_back("set-minimized"); }
  void set_maximized(bool) override { changes.push_back("set-maximized"); }
  void set_fullscreen(bool) override { changes.push_back("set-fullscreen"); }
  void focus() override { changes.push_back("focus"); }
  void set_resizable(bool) override { changes.push_back("set-resizable"); }
  void set_decorated(bool) override { changes.push_back("set-decorated"); }
  void set_always_on_top(bool) override { changes.push_back("set-always-on-top"); }
  void set_min_size(std::optional<PhysicalSize>) override { changes.push_back("set-min-size"); }
  void set_max_size(std::optional<PhysicalSize>) override { changes.push_back("set-max-size"); }
  void start_dragging() override { changes.push_back("start-dragging"); }
  void request_user_attention(bool) override { changes.push_back("attention"); }

  std::vector<std::string> webview_labels() const override { return {"main"}; }
  PhysicalSize webview_size() const override { return {2560, 1440}; }
  PhysicalPosition webview_position() const override { return {0, 0}; }
  // Tests the flag before recording, so a failed toggle leaves no entry in `changes`.
  Result<bool> toggle_devtools() override {
    if (!devtools_enabled) return Error{"developer tools are not enabled in this build"};
    changes.push_back("toggle-devtools");
    return true;
  }
  void set_zoom(double) override { changes.push_back("set-zoom"); }
  void reload() override { changes.push_back("reload"); }
  void focus_webview() override { changes.push_back("focus-webview"); }

  // The size is in physical pixels; at scale factor 2, 3200 x 2000 stands for 1600 x 1000 logical
  // pixels.
  MonitorInfo monitor{"Virtual-1", {0, 0}, {3200, 2000}, 2};
};

// A caller that passes the frame and origin checks, so with it the outcome rests on the grant, the
// command and the arguments.
const CallerInfo kMain{"main", true, std::string(kAppOrigin)};

// Resolves the embedded capability once, on first use, and shares the result between tests. If
// that fails the grant is empty, so tests that expect a granted command see a refusal instead of
// reading a missing value.
const PermissionGrant& default_grant() {
  static const PermissionGrant grant = [] {
    auto g = resolve_capability(embedded_capability());
    return g.ok() ? *g : PermissionGrant{};
  }();
  return grant;
}

// Wraps a JSON array of permission names in a minimal capability for window "main". A capability
// that does not resolve marks the test as failed but still returns an empty grant, so the caller
// can go on.
PermissionGrant grant_of(std::string_view permissions) {
  auto g = resolve_capability(R"({"identifier": "t", "windows": ["main"], "permissions": )" +
                              std::string(permissions) + "}");
  // message() is asked for only when the result holds an error.
  EXPECT_TRUE(g.ok()) << (g.ok() ? "" : g.message());
  return g.ok() ? *g : PermissionGrant{};
}

// GoogleTest builds a new fixture for each test, so titles, change logs, listeners and resources
// do not carry over from one test to the next.
struct Fixture : ::testing::Test {
  FakeHost host;
  // Runs under the default grant. A test that needs another permission must call dispatch() itself
  // with a grant from grant_of().
  Result<json> run(std::string_view command, const json& args = json::object(),
                   const CallerInfo& caller = kMain) {
    return dispatch(default_grant(), host, caller, command, args);
  }
};

using Dispatch = Fixture;

TEST_F(Dispatch, AGrantedQueryAnswersFromTheWindow) {
  const auto title = run("window:title");
  ASSERT_TRUE(title.ok()) << title.message();
  EXPECT_EQ(*title, "orvanta(可编辑光照系统)");

  const auto size = run("window:inner-size");
  ASSERT_TRUE(size.ok()) << size.message();
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(*size, (json{{"width", 2560}, {"height", 1440}}));
  EXPECT_EQ(*run("window:theme"), "dark");
  EXPECT_EQ(*run("app:version"), "0.2.0");
  EXPECT_EQ((*run("window:monitor-from-point", {{"x", 5000}, {"y", 0}})), nullptr);
  EXPECT_TRUE(host.changes.empty());
}

// Commands that need arguments get well-formed ones here, so the refusal comes from the grant and
// not from argument checking.
TEST_F(Dispatch, UngrantedChangesAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* command;
    json args;
  } cases[] = {
      {"window:set-title", {{"title", "hacked"}}},
      {"window:set-size", {{"width", 10}, {"height", 10}}},
      {"window:set-position", {{"x", 0}, {"y", 0}}},
      {"window:close", json::object()},
      {"window:destroy", json::object()},
      {"window:maximize", json::object()},
      {"window:set-fullscreen", {{"value", true}}},
      {"webview:set-zoom", {{"value", 2}}},
      {"webview:reload", json::object()},
  };
  for (const auto& c : cases) {
    const auto result = run(c.command, c.args);
    ASSERT_FALSE(result.ok()) << c.command;
    // The text must match in full, for example: command refused: window:close is not allowed for
    // window "main".
    EXPECT_EQ(result.message(),
              "command refused: " + std::string(c.command) + " is not allowed for window \"main\"");
  }
  EXPECT_TRUE(host.changes.empty());
  EXPECT_EQ(host.title_, "orvanta(可编辑光照系统)");
}

// Uses the same command that the default grant refuses and changes only the grant, which shows
// that no second list blocks it.
TEST_F(Dispatch, TheGateIsTheGrantItself) {
  // The same change runs once a capability grants it.
  const auto result = dispatch(grant_of(R"(["window:allow-set-title"])"), host, kMain,
                               "window:set-title", {{"title", "renamed"}});
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(host.title_, "renamed");
}

// Frame and origin are both valid here, so the call gets as far as the grant, which does not cover
// the label "settings".
TEST_F(Dispatch, AGrantedCommandIsRefusedForAnotherWindowLabel) {
  const auto result =
      run("window:title", json::object(), {"settings", true, std::string(kAppOrigin)});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "command refused: window:title is not allowed for window \"settings\"");
}

// Pins both the order of the checks and the exact match of the origin. The second row fails on
// frame and origin alike and must report the frame, so that check comes first. The later rows
// differ from the application origin by scheme, by a longer host, by a port, or by being empty.
TEST_F(Dispatch, OnlyTheMainFrameAtTheApplicationOriginIsAnswered) {
  const struct {
    CallerInfo caller;
    std::string_view error;
  } cases[] = {
      {{"main", false, std::string(kAppOrigin)}, kNotMainFrame},
      {{"main", false, "https://example.com"}, kNotMainFrame},
      {{"main", true, "https://example.com"}, kNotAppOrigin},
      {{"main", true, "orvanta://localhost.example.com"}, kNotAppOrigin},
      {{"main", true, "orvanta://localhost:8080"}, kNotAppOrigin},
      {{"main", true, "http://localhost"}, kNotAppOrigin},
      {{"main", true, ""}, kNotAppOrigin},
  };
  for (const auto& c : cases) {
    // A query, a window change and an event command must all be stopped with the same text, so the
    // caller check does not depend on the kind of command.
    for (const char* command : {"window:title", "window:internal-toggle-maximize", "event:emit"}) {
      const auto result = run(command, {{"event", "x"}}, c.caller);
      ASSERT_FALSE(result.ok()) << command << " from " << c.caller.origin;
      EXPECT_EQ(result.message(), c.error) << command << " from " << c.caller.origin;
    }
  }
  EXPECT_TRUE(host.changes.empty());
  EXPECT_TRUE(host.hub.listeners("x").empty());
}

TEST_F(Dispatch, ImageMenuAndTrayCommandsAreNotSupportedYet) {
  // Counts the commands tested, so the test cannot pass by finding none in the catalogue.
  std::size_t seen = 0;
  for (const CommandInfo& c : command_catalogue()) {
    if (c.module != "image" && c.module != "menu" && c.module != "tray") continue;
    ++seen;
    // Getting kNotSupported rather than a refusal means the default grant lets these commands
    // through and the dispatcher itself turns them down.
    const auto result = run(c.name);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.message(), kNotSupported) << c.name;
  }
  EXPECT_GT(seen, 0u);
}

TEST_F(Dispatch, EveryOtherGrantedCommandHasAHandler) {
  // Walks the grant rather than a fixed list, so a command newly added to the default grant is
  // covered without editing this test.
  for (const auto& g : default_grant().allowed) {
    const CommandInfo* info = find_command(g.command);
    if (info->module == "image" || info->module == "menu" || info->module == "tray") continue;
    const auto result = run(g.command);  // empty arguments: an answer or an argument error
    // Success or one of these two error forms shows that a handler ran. Another text, such as the
    // one for unsupported or unknown commands, fails the test.
    if (!result.ok()) {
      EXPECT_TRUE(result.message().starts_with("invalid arguments for " + g.command + ": ") ||
                  result.message().starts_with("no resource with id"))
          << g.command << ": " << result.message();
    }
  }
}

TEST_F(Dispatch, UnknownCommandsAndBadArgumentsAreStableErrors) {
  // A name outside the catalogue is reported as unknown, not as refused for the window.
  const auto unknown = run("window:fly");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.message(), "unknown command: window:fly");

  // Arguments must be an object even for a command that reads none of them.
  const auto not_object = run("window:title", json::array({1}));
  ASSERT_FALSE(not_object.ok());
  EXPECT_EQ(not_object.message(), "invalid arguments for window:title: arguments must be an object");

  // Needs its own grant: under the default one the call would be refused before its arguments were
  // looked at.
  const auto grant = grant_of(R"(["window:allow-set-size"])");
  const auto bad =
      dispatch(grant, host, kMain, "window:set-size", {{"width", "wide"}, {"height", 1}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "invalid arguments for window:set-size: \"width\" must be a number");
  // Arguments are checked before the host is touched, so a bad width leaves the window as it was.
  EXPECT_TRUE(host.changes.empty());
}

TEST_F(Dispatch, InternalTogglesRun) {
  ASSERT_TRUE(run("window:internal-toggle-maximize").ok());
  ASSERT_TRUE(run("webview:internal-toggle-devtools").ok());
  EXPECT_EQ(host.changes, (std::vector<std::string>{"toggle-maximize", "toggle-devtools"}));

  // The host's own error text must reach the caller unchanged, without an "invalid arguments"
  // prefix.
  host.devtools_enabled = false;
  const auto off = run("webview:internal-toggle-devtools");
  ASSERT_FALSE(off.ok());
  EXPECT_EQ(off.message(), "developer tools are not enabled in this build");
}

TEST_F(Dispatch, EventsReachTheListenersOfTheirEventAndTarget) {
  const auto id = run("event:listen", {{"event", "light:changed"}});
  ASSERT_TRUE(id.ok()) << id.message();
  // Added straight to the hub, since a call from "settings" would not pass the grant.
  host.hub.listen("settings", "light:changed");  // a listener of another window

  // A plain emit reaches listeners in both windows, in the order they registered: "main" first,
  // then "settings".
  ASSERT_TRUE(run("event:emit", {{"event", "light:changed"}, {"payload", {{"on", true}}}}).ok());
  // An ASSERT, because the lines below index into the list and must not run when it is shorter.
  ASSERT_EQ(host.delivered.size(), 2u);
  EXPECT_EQ(host.delivered[0].window, "main");
  EXPECT_EQ(host.delivered[0].listener, id->get<std::uint64_t>());
  EXPECT_EQ(json::parse(host.delivered[0].payload), (json{{"on", true}}));
  EXPECT_EQ(host.delivered[1].window, "settings");

  host.delivered.clear();
  // With a target, the listener in "main" is skipped. The omitted payload arrives as the JSON text
  // "null".
  ASSERT_TRUE(run("event:emit-to", {{"target", "settings"}, {"event", "light:changed"}}).ok());
  ASSERT_EQ(host.delivered.size(), 1u);
  EXPECT_EQ(host.delivered[0].window, "settings");
  EXPECT_EQ(host.delivered[0].payload, "null");

  // Deliveries pile up across calls, so the list is emptied before each new count.
  host.delivered.clear();
  ASSERT_TRUE(run("event:emit", {{"event", "other"}}).ok());
  EXPECT_TRUE(host.delivered.empty());

  const auto bad_name = run("event:listen", {{"event", "has space"}});
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(
      bad_name.message(),
      "invalid arguments for event:listen: \"event\" may hold only letters, digits and \"-/:_\"");
}

TEST_F(Dispatch, AWindowRemovesOnlyItsOwnListeners) {
  const std::uint64_t foreign = host.hub.listen("settings", "tick");
  // Another window's listener id gives false rather than an error, and the listener stays
  // registered.
  EXPECT_EQ(*run("event:unlisten", {{"id", foreign}}), false);
  EXPECT_EQ(host.hub.listeners("tick").size(), 1u);

  const auto own = run("event:listen", {{"event", "tick"}});
  EXPECT_EQ(*run("event:unlisten", {{"id", *own}}), true);
  // Filtered to "main", because the listener of "settings" is still there and would make an
  // unfiltered count 1.
  EXPECT_EQ(host.hub.listeners("tick", "main").size(), 0u);
}

TEST_F(Dispatch, ClosingAResourceRunsItsCloserOnce) {
  int closed = 0;
  // The closer counts its own runs, so the test can tell one run from two.
  const std::uint32_t rid = host.table.add([&] { ++closed; });
  ASSERT_TRUE(run("resource:close", {{"rid", rid}}).ok());
  EXPECT_EQ(closed, 1);
  // The first close removed the entry, so the same id is now an error and the closer does not run
  // again.
  const auto again = run("resource:close", {{"rid", rid}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), "no resource with id " + std::to_string(rid));
  EXPECT_EQ(closed, 1);
}

TEST_F(Dispatch, PathCommandsAnswerFromTheFoldersAndHelpers) {
  EXPECT_EQ(*run("path:app-data-dir"), "/d");
  // The parts join to "a/b/../c", where ".." cancels "b" and leaves "a/c".
  EXPECT_EQ(*run("path:join", {{"paths", {"a", "b/../c"}}}), "a/c");
  EXPECT_EQ(*run("path:resolve", {{"paths", {"x", "../y"}}}), "/work/dir/y");
  EXPECT_EQ(*run("path:basename", {{"path", "/a/b.txt"}, {"suffix", ".txt"}}), "b");
  EXPECT_EQ(*run("path:is-absolute", {{"path", "rel"}}), false);
}

TEST(PageMessage, AnswersTheWireFormatAndTakesTheOriginFromTheWebView) {
  FakeHost host;
  // Fixes the grant and the window label, so the cases vary only in the page address and the
  // message text.
  const auto answer = [&](std::string_view uri, std::string_view message) {
    return json::parse(answer_page_message(default_grant(), host, "main", uri, message));
  };
  // A full page address: its path has to be dropped before the comparison with the application
  // origin.
  const std::string app_page = std::string(kAppOrigin) + "/index.html";

  EXPECT_EQ(answer(app_page, R"({"command": "window:title", "args": {}, "mainFrame": true})"),
            (json{{"ok", true}, {"value", "orvanta(可编辑光照系统)"}}));
  // The message cannot claim an origin or a label of its own.
  EXPECT_EQ(
      answer("https://example.com/",
             R"({"command": "window:title", "mainFrame": true, "origin": "orvanta://localhost"})"),
      (json{{"ok", false}, {"error", kNotAppOrigin}}));
  // The extra "label" is ignored. Had it been used, the grant would have refused "settings". The
  // message also has no "args", which is accepted.
  EXPECT_EQ(answer(app_page,
                   R"({"command": "window:title", "mainFrame": true, "label": "settings"})")["ok"],
            true);
  EXPECT_EQ(
      answer(app_page,
             R"({"command": "window:set-title", "args": {"title": "x"}, "mainFrame": true})"),
      (json{{"ok", false},
            {"error", "command refused: window:set-title is not allowed for window \"main\""}}));

  // In order: empty text, text that is not JSON, an array, a command that is not a string, no
  // "mainFrame", and a "mainFrame" that is not a boolean. Leaving "mainFrame" out is therefore
  // malformed, not read as false.
  for (const char* malformed :
       {"", "not json", "[]", R"({"command": 1, "mainFrame": true})",
        R"({"command": "window:title"})", R"({"command": "window:title", "mainFrame": "yes"})"}) {
    EXPECT_EQ(answer(app_page, malformed), (json{{"ok", false}, {"error", kMalformedMessage}}))
        << malformed;
  }
  EXPECT_TRUE(host.changes.empty());
}

TEST(PageMessage, NestingPastTheLimitIsMalformedAndNeverOverflowsTheStack) {
  FakeHost host;
  const auto answer = [&](const std::string& message) {
    return json::parse(answer_page_message(default_grant(), host, "main", kAppOrigin, message));
  };
  // The message's own object is one level; its payload makes up the rest.
  const auto emit_nested = [](std::size_t levels, std::string_view inner = "0") {
    // The message object and "args" are two levels and the arrays supply the rest: levels = 5
    // writes three "[" around the inner value. `levels` must be at least 2, as the subtraction is
    // unsigned.
    return R"({"command": "event:emit", "mainFrame": true, "args": {"event": "e", "payload": )" +
           std::string(levels - 2, '[') + std::string(inner) + std::string(levels - 2, ']') + "}}";
  };
  const json malformed = {{"ok", false}, {"error", kMalformedMessage}};
  // The limit itself is still accepted; one level more, on the next line, is the first to be
  // malformed.
  EXPECT_EQ(answer(emit_nested(kMaxMessageDepth))["ok"], true);
  EXPECT_EQ(answer(emit_nested(kMaxMessageDepth + 1)), malformed);
  // Far past the limit the reply must be the same ordinary error, so depth has to be bounded
  // before anything recurses once per level.
  EXPECT_EQ(answer(emit_nested(200000)), malformed);
  // Brackets inside strings, escaped quotes included, are text, not nesting.
  EXPECT_EQ(answer(emit_nested(kMaxMessageDepth, R"("[{\"[[[")"))["ok"], true);
  // The 100000 brackets sit in a string field that the command does not use, so the real depth is
  // one and the message is answered.
  const std::string in_text = R"({"command": "window:title", "mainFrame": true, "x": ")" + std::string(100000, '[') + "\"}";
  EXPECT_EQ(answer(in_text)["ok"], true);
}

TEST(OriginOf, NormalisesSchemeAndHostAndKeepsPorts) {
  const struct {
    const char* uri;
    const char* origin;
  } cases[] = {
      {"orvanta://localhost/index.html", "orvanta://localhost"},
      {"orvanta://localhost", "orvanta://localhost"},
      {"ORVANTA://LocalHost/x?y#z", "orvanta://localhost"},
      {"orvanta://localhost?x", "orvanta://localhost"},
      {"orvanta://user@localhost/", "orvanta://localhost"},
      {"orvanta://localhost:8080/", "orvanta://localhost:8080"},
      {"orvanta://localhost.evil.example/", "orvanta://localhost.evil.example"},
      {"orvanta://evil.example\\@localhost/", "orvanta://evil.example"},
      {"https://example.com/a", "https://example.com"},
      {"about:blank", ""},
      {"data:text/html,hi", ""},
      {"orvanta:///index.html", ""},
      {"/index.html", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
}

TEST(UserFolders, FollowTheXdgBaseDirectoriesAndTheIdentifier) {
  // Builds the folders from a map that stands in for the environment. The lookup keeps its own
  // copy of the map and returns nothing for a name that is not in it.
  const auto folders_with = [](std::map<std::string, std::string> env) {
    return user_folders("com.quarvell.orvanta",
                        [env](const char* name) -> std::optional<std::string> {
                          const auto it = env.find(name);
                          return it == env.end() ? std::nullopt : std::optional(it->second);
                        });
  };
  // HOME ends in a slash on purpose: the joined folders must not double it, while `home` is
  // returned just as it was given.
  const UserFolders defaults = folders_with({{"HOME", "/home/ada/"}});
  EXPECT_EQ(defaults.app_data, "/home/ada/.local/share/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_config, "/home/ada/.config/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_cache, "/home/ada/.cache/com.quarvell.orvanta");
  EXPECT_EQ(defaults.app_log, "/home/ada/.local/share/com.quarvell.orvanta/logs");
  EXPECT_EQ(defaults.home, "/home/ada/");
  EXPECT_EQ(defaults.temp, "/tmp");

  const UserFolders xdg = folders_with({{"HOME", "/home/ada"},
                                        {"XDG_DATA_HOME", "/xdg/data"},
                                        {"XDG_CONFIG_HOME", "relative/config"},  // ignored
                                        {"XDG_CACHE_HOME", "/xdg/cache"},
                                        {"TMPDIR", "/scratch"}});
  // An absolute XDG value replaces the default under HOME. The relative XDG_CONFIG_HOME does not,
  // so the config folder falls back to "/home/ada/.config".
  EXPECT_EQ(xdg.app_data, "/xdg/data/com.quarvell.orvanta");
  EXPECT_EQ(xdg.app_local_data, xdg.app_data);
  EXPECT_EQ(xdg.app_config, "/home/ada/.config/com.quarvell.orvanta");
  EXPECT_EQ(xdg.app_cache, "/xdg/cache/com.quarvell.orvanta");
  EXPECT_EQ(xdg.temp, "/scratch");
}

TEST(PathOps, FollowPosixSemantics) {
  // Each row gives a path with its expected normal form, folder, last part and extension.
  // dirname() works on the text as written, so "a//b/./c/" gives "a//b/." while normalize() gives
  // "a/b/c/" and keeps the final slash. ".." cannot climb above the root: "/../a" becomes "/a". A
  // leading dot starts no extension, so ".hidden" has none, but "name." has ".".
  const struct {
    const char* path;
    const char* normalized;
    const char* dir;
    const char* base;
    const char* ext;
  } cases[] = {
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"a", "a", ".", "a", ""},
      {"/a/b/c.txt", "/a/b/c.txt", "/a/b", "c.txt", ".txt"},
      {"a//b/./c/", "a/b/c/", "a//b/.", "c", ""},
      {"a/../..", "..", "a/..", "..", ""},
      {"/../a", "/a", "/..", "a", ""},
      {"./.hidden", ".hidden", ".", ".hidden", ""},
      {"archive.tar.gz", "archive.tar.gz", ".", "archive.tar.gz", ".gz"},
      {"name.", "name.", ".", "name.", "."},
      {"//x//", "/x/", "/", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_ops::normalize(c.path), c.normalized) << c.path;
    EXPECT_EQ(path_ops::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(path_ops::basename(c.path), c.base) << c.path;
    EXPECT_EQ(path_ops::extname(c.path), c.ext) << c.path;
  }
  // The empty part is skipped, so join() sees "/a/b/../c" and returns "/a/c".
  const std::vector<std::string> parts{"/a", "b", "", "../c"};
  EXPECT_EQ(path_ops::join(parts), "/a/c");
  // With nothing but empty parts the result is ".", not an empty string.
  EXPECT_EQ(path_ops::join(std::vector<std::string>{"", ""}), ".");
  // The first part is already absolute, so the working directory plays no role.
  EXPECT_EQ(path_ops::resolve(parts, "/cwd"), "/a/c");
  // The last absolute part wins: "/root" discards "x" and the working directory, "y/" is added,
  // and the final slash is dropped.
  EXPECT_EQ(path_ops::resolve(std::vector<std::string>{"x", "/root", "y/"}, "/cwd"), "/root/y");
  // With no parts the answer is the working directory, without its final slash.
  EXPECT_EQ(path_ops::resolve(std::vector<std::string>{}, "/cwd/"), "/cwd");
  // A suffix equal to the whole name is left on, so the result is not empty.
  EXPECT_EQ(path_ops::basename("file.txt", "file.txt"), "file.txt");
}

}  // namespace
}  // namespace orvanta
