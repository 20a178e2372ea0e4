/*
 * Checks the page channel from text to text: a message goes into answer_page_message with an
 * address and a main-frame flag, and the JSON answer is compared whole, error texts included. The
 * PageMessage tests share the fixture's services and main window and pass the grant in themselves.
 * The test of a run builds its own ShellState to reach the overload that a backend's callback
 * uses. The last test covers the other direction, the message that carries an event to the page.
 */
#include "shell/src/page_wire.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/json_nesting.h"
#include "shell/src/request.h"
#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
using testing::default_grant;

struct PageMessage : testing::CommandTest {
  // A message that the backend knows to come from the window's main frame.
  json answer(std::string_view uri, std::string_view message) {
    // json::parse throws on text that is not JSON, so an answer outside the wire format fails the
    // test here. Comparing parsed values also leaves key order and spacing out of these tests.
    return json::parse(answer_page_message(default_grant(), services, main, uri, true, message));
  }
  // A full address rather than the bare origin, so the origin has to be worked out from an address
  // with a path.
  const std::string app_page = std::string(kAppOrigin) + "/index.html";
};

TEST_F(PageMessage, AnswersTheWireFormatAndTakesTheOriginFromTheWebView) {
  EXPECT_EQ(answer(app_page, R"({"command": "window:title", "args": {}, "mainFrame": true})"),
            (json{{"ok", true}, {"value", "orvanta(可编辑光照系统)"}}));
  // The message cannot claim an origin or a label of its own.
  EXPECT_EQ(answer("https://example.com/",
                   R"({"command": "window:title", "mainFrame": true, "origin": "orvanta://localhost"})"),
            (json{{"ok", false}, {"error", kNotAppOrigin}}));
  // The extra key changes nothing: the call is still answered for `main`, the window handed in
  // from the native side.
  EXPECT_EQ(answer(app_page, R"({"command": "window:title", "mainFrame": true, "label": "settings"})")["ok"], true);
  // The refusal names both the command and the label of the calling window, so the page's author
  // can see which grant is absent.
  EXPECT_EQ(answer(app_page, R"({"command": "window:set-title", "args": {"title": "x"}, "mainFrame": true})"),
            (json{{"ok", false}, {"error", "command refused: window:set-title is not allowed for window \"main\""}}));

  // Four ways to be malformed: no text, text that is not JSON, JSON that is not an object, and a
  // command that is not a string. They share one error text.
  for (const char* malformed : {"", "not json", "[]", R"({"command": 1, "mainFrame": true})"}) {
    EXPECT_EQ(answer(app_page, malformed), (json{{"ok", false}, {"error", kMalformedMessage}})) << malformed;
  }
  // Covers the whole test: the refused window:set-title above must not have reached the window.
  EXPECT_TRUE(window.changes.empty());
}

TEST_F(PageMessage, TheFrameIsTheBackendsWordNotTheMessages) {
  // The frame cases compare raw text, not parsed JSON, so an answer must equal dump() byte for
  // byte: compact, with the keys in sorted order ("ok" before "value").
  const std::string title = json{{"ok", true}, {"value", "orvanta(可编辑光照系统)"}}.dump();
  const std::string refused = json{{"ok", false}, {"error", kNotMainFrame}}.dump();
  const struct {
    bool from_main_frame;  // as the backend knows it
    const char* message;
    // Refers to `title` or `refused`, which are declared before the table and so outlive it.
    const std::string& answer;
  } cases[] = {
      {false, R"({"command": "window:title", "mainFrame": true})", refused},
      {false, R"({"command": "window:title"})", refused},
      {true, R"({"command": "window:title", "mainFrame": false})", title},
      {true, R"({"command": "window:title", "mainFrame": "yes"})", title},
      {true, R"({"command": "window:title"})", title},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_page_message(default_grant(), services, main, app_page, c.from_main_frame, c.message), c.answer)
        << c.message;
  }
}

TEST_F(PageMessage, NestingPastTheLimitIsMalformedAndNeverOverflowsTheStack) {
  // The message's own object is one level; its payload makes up the rest.
  const auto emit_nested = [](std::size_t levels, std::string_view inner = "0") {
    // The braces around the message and around "args" are two levels, so levels - 2 arrays make up
    // the total: 5 gives three '['. `levels` is unsigned and must be at least 2, or the
    // subtraction wraps round.
    return R"({"command": "event:emit", "args": {"event": "e", "payload": )" + std::string(levels - 2, '[') +
           std::string(inner) + std::string(levels - 2, ']') + "}}";
  };
  const json malformed = {{"ok", false}, {"error", kMalformedMessage}};
  // The limit is inclusive: exactly kMaxJsonDepth levels pass and one more is malformed. The
  // string case further down sits at this same depth, so counting even one bracket of its text
  // would push it over.
  EXPECT_EQ(answer(app_page, emit_nested(kMaxJsonDepth))["ok"], true);
  EXPECT_EQ(answer(app_page, emit_nested(kMaxJsonDepth + 1)), malformed);
  // Work that took a stack frame for every level would need 200,000 of them here.
  EXPECT_EQ(answer(app_page, emit_nested(200000)), malformed);
  // Brackets inside strings, escaped quotes included, are text, not nesting.
  EXPECT_EQ(answer(app_page, emit_nested(kMaxJsonDepth, R"("[{\"[[[")"))["ok"], true);
  // This message is one object deep; its 100,000 unclosed brackets are the value of a string.
  const std::string in_text = R"({"command": "window:title", "x": ")" + std::string(100000, '[') + "\"}";
  EXPECT_EQ(answer(app_page, in_text)["ok"], true);
}

TEST_F(PageMessage, AnInvalidUtf8AnswerIsReplacedNotThrown) {
  // The byte 0xFF cannot occur in valid UTF-8, and nlohmann's dump() throws on such a string
  // unless told to replace or ignore the bad bytes.
  window.now.title = "bad \xff title";
  const std::string text = answer_page_message(default_grant(), services, main, app_page, true,
                                               R"({"command": "window:title", "mainFrame": true})");
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: one stands in for the one bad
  // byte, and the text around it survives.
  EXPECT_EQ(json::parse(text), (json{{"ok", true}, {"value", "bad \xEF\xBF\xBD title"}}));
}

// A backend's callback answers under the run's own grant and services, as the frame it found.
TEST(PageMessageOfARun, IsAnsweredUnderTheRunsGrantAndServices) {
  AppContext context;
  // Grants the very command that the default grant refuses in the tests above, so a successful
  // call shows that the run's own grant was used.
  context.grant = testing::grant_of(R"(["window:allow-set-title"])");
  testing::FakeWindow window;
  ShellState state{.context = context, .services = {}};
  OpenWindow& main = state.services.windows.add("main", window, WindowSettings{});
  const std::string app_page = std::string(kAppOrigin) + "/index.html";
  const std::string set_title = R"({"command": "window:set-title", "args": {"title": "renamed"}})";

  EXPECT_EQ(json::parse(answer_page_message(state, main, app_page, true, set_title))["ok"], true);
  EXPECT_EQ(window.now.title, "renamed");
  EXPECT_EQ(json::parse(answer_page_message(state, main, app_page, false, set_title)),
            (json{{"ok", false}, {"error", kNotMainFrame}}));
  // A refusal is an ordinary answer and must not count as a failure of the run, which would end
  // it.
  EXPECT_FALSE(state.failure);
}

TEST(EventMessage, CarriesListenerEventAndPayload) {
  // nlohmann reads a braced list as an object when its elements are all pairs that begin with a
  // string. So the outer list is an object, while {"a", "b"} becomes the array ["a","b"].
  const json payload = {{"on", true}, {"names", {"a", "b"}}};
  EXPECT_EQ(json::parse(event_message(7, "light:changed", payload)),
            (json{{"listener", 7}, {"event", "light:changed"}, {"payload", payload}}));
  // nullptr becomes JSON null. The "payload" key must still be present, since an object without it
  // would compare unequal.
  EXPECT_EQ(json::parse(event_message(1, "tick", nullptr)),
            (json{{"listener", 1}, {"event", "tick"}, {"payload", nullptr}}));
}

}  // namespace
}  // namespace orvanta
