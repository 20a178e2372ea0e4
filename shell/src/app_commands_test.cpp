/*
 * Runs each command by its full name through the fixture and compares the answer with a fixed
 * value, so a row covers both the name and the field behind it.
 */
#include "shell/src/app_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using AppCommands = testing::CommandTest;

TEST_F(AppCommands, AnswerEachFieldOfTheApplicationInformation) {
  const struct {
    const char* command;
    const char* value;
  } cases[] = {
      {"app:name", "orvanta"},
      {"app:version", "0.2.0"},
      {"app:identifier", "com.quarvell.orvanta"},
      {"app:description", "orvanta可编辑光照系统"},
      {"app:authors", "us"},
      {"app:shell-version", "test 1"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.command);
    ASSERT_TRUE(result.ok()) << c.command << ": " << result.message();
    // The C string becomes a JSON string for the comparison, so an answer of another JSON type
    // fails.
    EXPECT_EQ(*result, c.value) << c.command;
  }
}

}  // namespace
}  // namespace orvanta
