/*
 * Pins down what the embedded capability grants, checks that the command table is consistent, and
 * feeds hand-written documents to resolve_capability. The tests of the embedded capability resolve
 * it afresh through embedded_grant and then look at the resolved entries or ask allows(). Their
 * expected sets and counts are written out, so a change to the capability or to a default set has
 * to be made here as well.
 */
#include "shell/src/permissions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/src/command_table.h"

namespace orvanta {
namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failure the caller gets an empty grant; the test has failed
// by then, even if a loop over no entries finds nothing more to report.
PermissionGrant embedded_grant() {
  auto grant = resolve_capability(embedded_capability());
  EXPECT_TRUE(grant.ok()) << (grant.ok() ? "" : grant.message());
  return grant.ok() ? *grant : PermissionGrant{};
}

// Both arguments are pasted in as raw JSON text, brackets and quotes included, so a test can also
// put a value of the wrong type in either place.
std::string capability(std::string_view windows, std::string_view permissions) {
  return R"({"identifier": "test", "windows": )" + std::string(windows) + R"(, "permissions": )" +
         std::string(permissions) + "}";
}

TEST(EmbeddedCapability, GrantsTheNineDefaultSetsInOrderToMainOnly) {
  const PermissionGrant grant = embedded_grant();
  // Compares vectors, so the order of the sets counts, not just which ones are there.
  EXPECT_EQ(grant.permission_sets, (std::vector<std::string>{"path:default", "event:default", "window:default",
                                                             "webview:default", "app:default", "image:default",
                                                             "resource:default", "menu:default", "tray:default"}));
  // The total over the nine sets: adding a command to the default set of one of these modules
  // changes it, here and in the check of distinct names below.
  ASSERT_EQ(grant.allowed.size(), 85u);
  std::set<std::string> distinct;
  for (const auto& g : grant.allowed) {
    EXPECT_EQ(g.window_pattern, "main") << g.command;
    distinct.insert(g.command);
  }
  // With as many distinct names as entries, no command can appear twice.
  EXPECT_EQ(distinct.size(), 85u) << "a command is granted twice";
}

TEST(EmbeddedCapability, AllowsQueriesAndTheTwoTogglesButNoOtherChange) {
  const PermissionGrant grant = embedded_grant();
  // The expected answers hang on exact names: "window:internal-toggle-maximize" is granted while
  // "window:toggle-maximize" is not. "log:write" is refused because no set of the log module is
  // among the nine, and a command that does not exist is refused like any other that has no entry.
  const struct {
    const char* command;
    bool allowed;
  } cases[] = {
      {"window:title", true},
      {"window:inner-size", true},
      {"window:is-maximized", true},
      {"window:available-monitors", true},
      {"window:theme", true},
      {"window:internal-toggle-maximize", true},
      {"webview:internal-toggle-devtools", true},
      {"webview:size", true},
      {"app:version", true},
      {"app:identifier", true},
      {"event:emit", true},
      {"event:listen", true},
      {"path:join", true},
      {"path:app-data-dir", true},
      {"resource:close", true},
      {"menu:new", true},
      {"tray:new", true},
      {"image:from-bytes", true},
      {"window:set-title", false},
      {"window:set-size", false},
      {"window:set-position", false},
      {"window:close", false},
      {"window:maximize", false},
      {"window:toggle-maximize", false},
      {"window:set-fullscreen", false},
      {"webview:set-zoom", false},
      {"webview:reload", false},
      {"log:write", false},
      {"no:such-command", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grant.allows("main", c.command), c.allowed) << c.command;
    // The granted pattern is "main" without a wildcard, so a window with another label gets
    // nothing, not even the commands that are allowed above.
    EXPECT_FALSE(grant.allows("other", c.command)) << c.command;
  }
}

TEST(EmbeddedCapability, GrantsOnlyCatalogueCommandsOfTheirModulesDefaultSet) {
  // Binding the loop to the `allowed` member keeps the temporary grant alive until the loop ends.
  for (const auto& g : embedded_grant().allowed) {
    const CommandRow* info = find_command(g.command);
    // Must be ASSERT: the lines below dereference `info`.
    ASSERT_NE(info, nullptr) << g.command;
    EXPECT_TRUE(info->in_default_set) << g.command;
    // The colon makes the whole module name count; without it a module "web" would pass for
    // "webview:size".
    EXPECT_TRUE(g.command.starts_with(std::string(info->module) + ":")) << g.command;
  }
}

TEST(CommandTable, NamesAreUniqueAndCarryTheirModule) {
  std::set<std::string_view> names;
  for (const CommandRow& c : command_table()) {
    // insert() reports false in `second` when the name is already in the set. A repeated name
    // would leave a lookup by name with two rows to choose from.
    EXPECT_TRUE(names.insert(c.name).second) << "listed twice: " << c.name;
    EXPECT_TRUE(c.name.starts_with(std::string(c.module) + ":")) << c.name;
  }
}

TEST(ResolveCapability, MalformedDocumentsAreClearErrors) {
  const struct {
    std::string document;
    const char* error;
  } cases[] = {
      {"{", "malformed capability: not valid JSON"},
      {"", "malformed capability: not valid JSON"},
      {R"(["main"])", "malformed capability: the document must be a JSON object"},
      {R"({"windows": ["main"], "permissions": []})",
       "malformed capability: \"identifier\" must be a non-empty string"},
      {capability("\"main\"", "[]"), "malformed capability: \"windows\" must be a non-empty array of window labels"},
      {capability("[]", "[]"), "malformed capability: \"windows\" must be a non-empty array of window labels"},
      {capability("[\"\"]", "[]"), "malformed capability: \"windows\" must be a non-empty array of window labels"},
      {capability("[\"main\"]", "\"window:default\""),
       "malformed capability: \"permissions\" must be an array of permission identifiers"},
      {capability("[\"main\"]", "[\"window:default\", 3]"),
       "malformed capability: \"permissions\" must be an array of permission identifiers"},
      {capability("[\"main\"]", "[\"window:everything\"]"), "unknown permission set: \"window:everything\""},
      {capability("[\"main\"]", "[\"gamepad:default\"]"), "unknown permission set: \"gamepad:default\""},
      {capability("[\"main\"]", "[\":default\"]"), "unknown permission set: \":default\""},
      {capability("[\"main\"]", "[\"window:allow-teleport\"]"), "unknown permission set: \"window:allow-teleport\""},
  };
  for (const auto& c : cases) {
    const auto grant = resolve_capability(c.document);
    ASSERT_FALSE(grant.ok()) << c.document;
    EXPECT_EQ(grant.message(), c.error) << c.document;
  }
}

TEST(ResolveCapability, SingleCommandPermissionsAddToADefaultSetWithoutDuplicates) {
  // "window:allow-title" repeats a command that window:default already holds, while
  // "window:allow-set-title" adds one that it lacks.
  const auto grant = resolve_capability(
      capability(R"(["main"])", R"(["window:default", "window:allow-title", "window:allow-set-title"])"));
  ASSERT_TRUE(grant.ok()) << grant.message();
  EXPECT_TRUE(grant->allows("main", "window:set-title"));
  // Granting one changing command must not bring in its neighbours.
  EXPECT_FALSE(grant->allows("main", "window:set-size"));
  std::size_t title_grants = 0;
  // Adds the comparison's result, 1 for a match and 0 otherwise.
  for (const auto& g : grant->allowed) title_grants += g.command == "window:title";
  // Two identifiers name window:title, yet one entry remains, because resolving skips a pair of
  // pattern and command that is already present.
  EXPECT_EQ(title_grants, 1u);
}

TEST(ResolveCapability, WindowLabelsAreMatchedAsPatterns) {
  // Both patterns receive all the commands of app:default, so a label needs to match just one of
  // them.
  const auto grant = resolve_capability(capability(R"(["editor-*", "pane-?"])", R"(["app:default"])"));
  ASSERT_TRUE(grant.ok()) << grant.message();
  // "editor-" passes because '*' may cover nothing, whereas '?' needs exactly one character, which
  // rules out "pane-" and "pane-12". "editor" lacks the dash and "xeditor-1" has a character in
  // front: the match is tied to both ends of the label.
  const struct {
    const char* label;
    bool allowed;
  } cases[] = {
      {"editor-", true}, {"editor-left", true}, {"pane-1", true},  {"pane-12", false},
      {"pane-", false},  {"main", false},       {"editor", false}, {"xeditor-1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(grant->allows(c.label, "app:name"), c.allowed) << c.label;
}

}  // namespace
}  // namespace orvanta
