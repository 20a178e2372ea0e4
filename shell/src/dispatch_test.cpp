/*
 * Tests the gate in front of the commands, and what dispatch answers once a call is through it.
 * Most tests send a command through the fixture's run or run_as, then compare the exact error
 * text, since pages see that text, and often the error code. Where a refusal must have no effect,
 * they also look at the fake window's recorded changes. The last test calls dispatch directly with
 * a command table and grant of its own, so that it can use handlers that throw.
 */
#include "shell/src/dispatch.h"

#include <gtest/gtest.h>

#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "shell/src/command_table.h"
#include "shell/src/request.h"
#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
using testing::CommandTest;
using testing::default_grant;
using testing::FakeWindow;
using testing::grant_of;

using Dispatch = CommandTest;

// The arguments are well formed, so the missing permission is the only reason for refusal. The
// checks after the loop show that no handler reached the window.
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
    EXPECT_EQ(result.message(), "command refused: " + std::string(c.command) + " is not allowed for window \"main\"");
  }
  EXPECT_TRUE(window.changes.empty());
  EXPECT_EQ(window.now.title, "orvanta(可编辑光照系统)");
}

// Counterpart of the refusals above: set-title goes through as soon as the grant passed to run
// names its permission, so nothing but the grant was holding it back.
TEST_F(Dispatch, TheGateIsTheGrantItself) {
  // The same change runs once a capability grants it.
  const auto result = run("window:set-title", {{"title", "renamed"}}, grant_of(R"(["window:allow-set-title"])"));
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(window.now.title, "renamed");
}

// A grant belongs to a window label as well as to a command. This call comes from a main frame at
// the right origin, so only the label "settings" can cause the refusal.
TEST_F(Dispatch, AGrantedCommandIsRefusedForAnotherWindowLabel) {
  FakeWindow settings_window;
  OpenWindow& settings = services.windows.add("settings", settings_window, WindowSettings{});
  const auto result = run_as({settings, true, std::string(kAppOrigin)}, "window:title");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "command refused: window:title is not allowed for window \"settings\"");
}

// The frame is checked before the origin, so the second row, wrong in both, answers kNotMainFrame.
// The origin must match in full: a longer host, an added port, another scheme and an empty origin
// are all refused.
TEST_F(Dispatch, OnlyTheMainFrameAtTheApplicationOriginIsAnswered) {
  const struct {
    bool main_frame;
    const char* origin;
    std::string_view error;
  } cases[] = {
      {false, "orvanta://localhost", kNotMainFrame},
      {false, "https://example.com", kNotMainFrame},
      {true, "https://example.com", kNotAppOrigin},
      {true, "orvanta://localhost.example.com", kNotAppOrigin},
      {true, "orvanta://localhost:8080", kNotAppOrigin},
      {true, "http://localhost", kNotAppOrigin},
      {true, "", kNotAppOrigin},
  };
  for (const auto& c : cases) {
    // Each command gets the same answer because frame and origin are checked before the command is
    // looked up or the grant is asked.
    for (const char* command : {"window:title", "window:internal-toggle-maximize", "event:emit"}) {
      const auto result = run_as({main, c.main_frame, c.origin}, command, {{"event", "x"}});
      ASSERT_FALSE(result.ok()) << command << " from " << c.origin;
      EXPECT_EQ(result.message(), c.error) << command << " from " << c.origin;
    }
  }
  EXPECT_TRUE(window.changes.empty());
  EXPECT_TRUE(services.events.listeners("x").empty());
}

// Goes through the real table, so a command that later gains a handler drops out of this test by
// itself.
TEST_F(Dispatch, ACommandWithoutAHandlerIsNotSupported) {
  std::size_t seen = 0;
  for (const CommandRow& c : command_table()) {
    if (c.handler || c.module == "log") continue;
    ++seen;
    const std::string action(c.name.substr(c.name.find(':') + 1));
    // The permission is built from the row, for example "window:allow-set-title" for
    // "window:set-title". Without it the call would end at the grant check and never reach the
    // test for a handler.
    const auto granted = grant_of("[\"" + std::string(c.module) + ":allow-" + action + "\"]");
    const auto result = run(c.name, json::object(), granted);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.message(), kNotSupported) << c.name;
    EXPECT_EQ(result.code(), ErrorCode::Unsupported) << c.name;
  }
  // Fails if the loop skipped every row, since the test would then have checked nothing.
  EXPECT_GT(seen, 0u);
}

// Keeps the default grant and the command table in step: a granted name must exist in the table
// and have a handler that copes with empty arguments.
TEST_F(Dispatch, EveryGrantedCommandHasAHandler) {
  for (const auto& g : default_grant().allowed) {
    const CommandRow* row = find_command(g.command);
    ASSERT_NE(row, nullptr) << g.command;
    EXPECT_NE(row->handler, nullptr) << g.command;
    const auto result = run(g.command);  // empty arguments: an answer or an argument error
    // Showing a tray icon needs the desktop, which these services do not have.
    if (g.command == "tray:new") {
      EXPECT_EQ(result.message(), kNotSupported);
      continue;
    }
    // Success is fine, and so is a complaint about the arguments or a resource id. An internal
    // error or a missing handler matches neither prefix and fails the test.
    if (!result.ok()) {
      EXPECT_TRUE(result.message().starts_with("invalid arguments for " + g.command + ": ") ||
                  result.message().starts_with("no resource with id"))
          << g.command << ": " << result.message();
      EXPECT_EQ(result.code(), ErrorCode::InvalidArgument) << g.command;
    }
  }
}

TEST_F(Dispatch, UnknownCommandsAndBadArgumentsAreStableErrors) {
  const auto unknown = run("window:fly");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.message(), "unknown command: window:fly");
  EXPECT_EQ(unknown.code(), ErrorCode::UnknownName);

  // The command itself is permitted, so the call gets as far as the check that arguments are an
  // object.
  const auto not_object = run("window:title", json::array({1}));
  ASSERT_FALSE(not_object.ok());
  EXPECT_EQ(not_object.message(), "invalid arguments for window:title: arguments must be an object");

  // This needs its own grant, or the call would be refused before the handler looked at the width.
  // The error names the faulty argument, and the valid height is not applied on its own.
  const auto bad = run("window:set-size", {{"width", "wide"}, {"height", 1}}, grant_of(R"(["window:allow-set-size"])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "invalid arguments for window:set-size: \"width\" must be a number");
  EXPECT_TRUE(window.changes.empty());
}

// Null stands for "no arguments" and reaches the handler as an empty object, unlike the array
// above, which is an error.
TEST_F(Dispatch, NullArgumentsAreAnEmptyObject) {
  const auto title = run("window:title", nullptr);
  ASSERT_TRUE(title.ok()) << title.message();
  EXPECT_EQ(*title, "orvanta(可编辑光照系统)");
}

// Handlers that fail the way no handler should: by throwing.
CommandResult throw_bad_alloc(const CommandCall&) { throw std::bad_alloc(); }
// The test passes an empty object, so the lookup throws the JSON library's out_of_range exception.
CommandResult throw_json_out_of_range(const CommandCall& c) { return c.args.at("missing"); }
// Converting an object to an int throws the JSON library's type_error.
CommandResult throw_json_type_error(const CommandCall& c) { return json(c.args.get<int>()); }
CommandResult throw_runtime_error(const CommandCall&) { throw std::runtime_error("broken"); }
// An int is not a std::exception, so only the catch-all branch of dispatch can stop it.
CommandResult throw_non_exception(const CommandCall&) { throw 7; }

// Whatever a handler throws, the page gets the same general text with the code Failed, while the
// detail, such as "broken", goes only to the failure log.
TEST_F(Dispatch, AHandlerThatThrowsIsAnsweredAsAnInternalErrorAndReportedOnce) {
  const struct {
    CommandRow row;
    const char* report;
  } cases[] = {
      {{"test", "test:bad-alloc", true, throw_bad_alloc}, "std::bad_alloc"},
      {{"test", "test:out-of-range", true, throw_json_out_of_range}, "[json.exception.out_of_range.403]"},
      {{"test", "test:type-error", true, throw_json_type_error}, "[json.exception.type_error.302]"},
      {{"test", "test:runtime-error", true, throw_runtime_error}, "broken"},
      {{"test", "test:non-exception", true, throw_non_exception}, "unknown exception"},
  };
  // The real window:title sits beside the throwing rows so that the test can show an ordinary
  // command still works after the failures.
  std::vector<CommandRow> table{{"window", "window:title", true, find_command("window:title")->handler}};
  PermissionGrant grant{{}, {{"main", "window:title"}}};
  for (const auto& c : cases) {
    table.push_back(c.row);
    // Each throwing command must be granted too, or the gate would refuse it before its handler
    // ran.
    grant.allowed.push_back({"main", std::string(c.row.name)});
  }
  std::vector<std::string> reports;
  // Replaces the failure log with one that collects its lines in reports, where they can be
  // counted.
  services.failures = FailureLog([&](std::string_view line) { reports.emplace_back(line); });

  // The second round repeats every failure: ten failing calls in all, each answered in the same
  // way, but only five lines logged.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      const auto result = dispatch(grant, services, from_main(), c.row.name, json::object(), table);
      ASSERT_FALSE(result.ok()) << c.row.name;
      EXPECT_EQ(result.message(), "internal error in " + std::string(c.row.name));
      EXPECT_EQ(result.code(), ErrorCode::Failed) << c.row.name;
    }
    // The shell goes on answering.
    const auto title = dispatch(grant, services, from_main(), "window:title", json::object(), table);
    ASSERT_TRUE(title.ok()) << title.message();
    EXPECT_EQ(*title, "orvanta(可编辑光照系统)");
  }
  // One line per command, the first time only.
  ASSERT_EQ(reports.size(), std::size(cases));
  // The lines come in the order of the cases, since each command first fails in round one. Only
  // the start is compared because the JSON library's messages go on after the bracketed id.
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::string prefix = "internal error in " + std::string(cases[i].row.name) + ": ";
    EXPECT_TRUE(reports[i].starts_with(prefix + cases[i].report)) << reports[i];
  }
}

}  // namespace
}  // namespace orvanta
