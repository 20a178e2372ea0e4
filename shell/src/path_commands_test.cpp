/*
 * Runs the path commands by name through the command fixture, so that reading the arguments and
 * computing the path are tested together.
 */
#include "shell/src/path_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using PathCommands = testing::CommandTest;

TEST_F(PathCommands, AnswerFromTheFoldersAndHelpers) {
  EXPECT_EQ(*run("path:app-data-dir"), "/d");
  EXPECT_EQ(*run("path:app-log-dir"), "/d/logs");
  EXPECT_EQ(*run("path:temp-dir"), "/t");
  EXPECT_EQ(*run("path:join", {{"paths", {"a", "b/../c"}}}), "a/c");
  // Neither part is absolute, so the fixture's working directory, /work/dir, goes in front; ".."
  // then takes back "x".
  EXPECT_EQ(*run("path:resolve", {{"paths", {"x", "../y"}}}), "/work/dir/y");
  EXPECT_EQ(*run("path:basename", {{"path", "/a/b.txt"}, {"suffix", ".txt"}}), "b");
  EXPECT_EQ(*run("path:is-absolute", {{"path", "rel"}}), false);
  EXPECT_EQ(*run("path:separator"), "/");
  EXPECT_EQ(*run("path:delimiter"), ":");

  // A suffix that is present but not a string is an error, not treated as absent.
  const auto bad_suffix = run("path:basename", {{"path", "a"}, {"suffix", 1}});
  ASSERT_FALSE(bad_suffix.ok());
  EXPECT_EQ(bad_suffix.message(), "invalid arguments for path:basename: \"suffix\" must be a string");
  // One element of the wrong type spoils the whole array.
  const auto bad_parts = run("path:join", {{"paths", {"a", 1}}});
  ASSERT_FALSE(bad_parts.ok());
  EXPECT_EQ(bad_parts.message(), "invalid arguments for path:join: \"paths\" must be an array of strings");
}

}  // namespace
}  // namespace orvanta
