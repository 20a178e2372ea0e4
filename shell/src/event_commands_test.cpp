/*
 * Checks the event commands end to end: commands run as the fixture's "main" window, while a
 * second fake window, "settings", gets its listeners straight from the hub. What a page would
 * receive is read back from each FakeWindow's list of sent messages.
 */
#include "shell/src/event_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;
using testing::CommandTest;
using testing::FakeWindow;

struct EventCommands : CommandTest {
  // Declared before the registry entry below, whose initialiser passes it on; members are
  // initialised in this order.
  FakeWindow settings_window;
  OpenWindow& settings = services.windows.add("settings", settings_window, WindowSettings{});

  static std::vector<json> messages(const FakeWindow& w) {
    std::vector<json> out;
    for (const auto& m : w.sent) out.push_back(json::parse(m));
    return out;
  }
};

TEST_F(EventCommands, EventsReachTheListenersOfTheirEventAndTarget) {
  const auto id = run("event:listen", {{"event", "light:changed"}});
  ASSERT_TRUE(id.ok()) << id.message();
  const std::uint64_t foreign = services.events.listen("settings", "light:changed");

  ASSERT_TRUE(run("event:emit", {{"event", "light:changed"}, {"payload", {{"on", true}}}}).ok());
  EXPECT_EQ(messages(window),
            (std::vector<json>{
                {{"listener", id->get<std::uint64_t>()}, {"event", "light:changed"}, {"payload", {{"on", true}}}}}));
  EXPECT_EQ(messages(settings_window),
            (std::vector<json>{{{"listener", foreign}, {"event", "light:changed"}, {"payload", {{"on", true}}}}}));

  // Emptied so that the next checks see only the messages of the targeted emit.
  window.sent.clear();
  settings_window.sent.clear();
  ASSERT_TRUE(run("event:emit-to", {{"target", "settings"}, {"event", "light:changed"}}).ok());
  EXPECT_TRUE(window.sent.empty());
  ASSERT_EQ(settings_window.sent.size(), 1u);
  // The emit named no payload, and the page still gets the key, holding null.
  EXPECT_EQ(messages(settings_window)[0]["payload"], nullptr);

  settings_window.sent.clear();
  ASSERT_TRUE(run("event:emit", {{"event", "other"}}).ok());
  EXPECT_TRUE(window.sent.empty());
  EXPECT_TRUE(settings_window.sent.empty());

  const auto bad_name = run("event:listen", {{"event", "has space"}});
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.message(),
            "invalid arguments for event:listen: \"event\" may hold only letters, digits and \"-/:_\"");
}

TEST_F(EventCommands, ListenersOfAWindowThatIsNotOpenAreSkipped) {
  services.events.listen("closed", "tick");
  // Only the registry entry goes. The fake window itself lives on, so the last check can still
  // show that nothing was sent to it.
  services.windows.remove(settings);
  services.events.listen("settings", "tick");
  const auto own = run("event:listen", {{"event", "tick"}});
  ASSERT_TRUE(run("event:emit", {{"event", "tick"}}).ok());
  // Three listeners wait for "tick", but "closed" was never open and "settings" no longer is,
  // which leaves the one of "main".
  ASSERT_EQ(window.sent.size(), 1u);
  EXPECT_EQ(json::parse(window.sent[0])["listener"], *own);
  EXPECT_TRUE(settings_window.sent.empty());
}

TEST_F(EventCommands, AWindowRemovesOnlyItsOwnListeners) {
  const std::uint64_t foreign = services.events.listen("settings", "tick");
  // The id exists but belongs to "settings", so the call succeeds with the answer false and the
  // listener stays.
  EXPECT_EQ(*run("event:unlisten", {{"id", foreign}}), false);
  EXPECT_EQ(services.events.listeners("tick").size(), 1u);

  const auto own = run("event:listen", {{"event", "tick"}});
  EXPECT_EQ(*run("event:unlisten", {{"id", *own}}), true);
  EXPECT_EQ(services.events.listeners("tick", "main").size(), 0u);

  const auto bad = run("event:unlisten", {{"id", -1}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "invalid arguments for event:unlisten: \"id\" must be a listener id");
}

}  // namespace
}  // namespace orvanta
