/*
 * Runs "log:frame-rate" through the fixture with standard output replaced by a list, so that a
 * test sees each line written and can tell that refused calls write none. SetUp installs that
 * callback before each test. Calls that should get as far as the handler pass the grant
 * explicitly; the one without it must be refused.
 */
#include "shell/src/log_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

class FrameRateCommand : public testing::CommandTest {
 protected:
  void SetUp() override {
    // The view is copied into a string, because the text behind it need not outlive the call.
    services.standard_output = [this](std::string_view line) { lines.emplace_back(line); };
  }
  const PermissionGrant granted = testing::grant_of(R"(["log:allow-frame-rate"])");
  std::vector<std::string> lines;  // what reached standard output
};

// One decimal is kept, rounded: 59.84 gives 59.8 and 4.26 gives 4.3. The list is cleared for each
// case, so a second line from one call would fail the comparison.
TEST_F(FrameRateCommand, WritesOneLinePerCallInTheLogsForm) {
  const struct {
    json args;
    const char* line;
  } cases[] = {
      {{{"fps", 59.84}, {"frameMs", 4.26}}, "fps 59.8 frame 4.3 ms"},
      {{{"fps", 0}, {"frameMs", 0}}, "fps 0.0 frame 0.0 ms"},
      {{{"fps", 1000000}, {"frameMs", 1000000}}, "fps 1000000.0 frame 1000000.0 ms"},
      // Other members are no business of the command.
      {{{"fps", 30}, {"frameMs", 12.5}, {"text", "not written"}}, "fps 30.0 frame 12.5 ms"},
  };
  for (const auto& c : cases) {
    lines.clear();
    const auto result = run("log:frame-rate", c.args, granted);
    ASSERT_TRUE(result.ok()) << c.args << ": " << result.message();
    EXPECT_TRUE(result->is_null());
    EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.args;
  }
}

TEST_F(FrameRateCommand, IsRefusedWithoutTheFrameRateLogsGrant) {
  const auto result = run("log:frame-rate", {{"fps", 60}, {"frameMs", 4}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "command refused: log:frame-rate is not allowed for window \"main\"");
  EXPECT_TRUE(lines.empty());
}

// Infinity gets the message for a value that is no number, not the range one: it is turned away
// before measure_arg compares it. A good "fps" beside a bad "frameMs" must write nothing either.
TEST_F(FrameRateCommand, RefusesWhatIsNoMeasurementAndWritesNothing) {
  const struct {
    json args;
    const char* message;
  } cases[] = {
      {{{"frameMs", 4}}, "\"fps\" must be a number"},
      {{{"fps", "60"}, {"frameMs", 4}}, "\"fps\" must be a number"},
      {{{"fps", 60}}, "\"frameMs\" must be a number"},
      {{{"fps", 60}, {"frameMs", nullptr}}, "\"frameMs\" must be a number"},
      {{{"fps", -0.5}, {"frameMs", 4}}, "\"fps\" must be a number from 0 to 1000000"},
      {{{"fps", 60}, {"frameMs", 1e7}}, "\"frameMs\" must be a number from 0 to 1000000"},
      {{{"fps", 60}, {"frameMs", std::numeric_limits<double>::infinity()}}, "\"frameMs\" must be a number"},
  };
  for (const auto& c : cases) {
    const auto result = run("log:frame-rate", c.args, granted);
    ASSERT_FALSE(result.ok()) << c.args;
    EXPECT_EQ(result.message(), std::string("invalid arguments for log:frame-rate: ") + c.message) << c.args;
  }
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace orvanta
