/*
 * Runs the tray commands by name against a fake desktop that writes a line of text for each icon
 * shown, updated or gone. The tests compare the commands' answers and then the whole log, so an
 * extra, missing or misplaced call to the desktop fails them. They cover an icon's life from
 * creation to closing, a desktop that refuses or is absent, and arguments of the wrong kind.
 */
#include "shell/src/tray_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

class TrayCommands : public testing::CommandTest {
 protected:
  testing::FakeDesktop desktop;
  // The commands find the desktop through the services, so the fake has to be in place before a
  // test's first command.
  void SetUp() override { services.desktop = &desktop; }

  // For commands expected to succeed. A failure is recorded with the command and its arguments,
  // and a null value is returned so that the test runs on; tests that expect an error call run()
  // themselves.
  json answer(std::string_view command, const json& args) {
    const auto result = run(command, args);
    EXPECT_TRUE(result.ok()) << command << " " << args.dump() << ": " << (result.ok() ? "" : result.message());
    return result.ok() ? *result : json();
  }
  // Four bytes a pixel, so a 2 by 2 image takes 16 bytes. The answer is used directly as the
  // image's rid, whereas "menu:new" answers an object that holds one.
  json image(int width, int height) {
    return answer("image:new", {{"rgba", std::vector<std::uint8_t>(width * height * 4, 9)},
                                {"width", width}, {"height", height}});
  }
};

TEST_F(TrayCommands, ATrayIconIsShownWithItsStateFollowsItsChangesAndGoesWhenClosed) {
  const json icon = image(2, 2);
  const json menu = answer("menu:new", json::object())["rid"];
  const json made = answer("tray:new", {{"id", "main"}, {"icon", icon}, {"tooltip", "lights"}, {"title", "orvanta"},
                                        {"menu", menu}});
  EXPECT_EQ(made["id"], "main");
  const std::string m = menu.dump();
  // Neither flag was passed to "tray:new", so the two true values here are its defaults.
  EXPECT_EQ(answer("tray:get-by-id", {{"id", "main"}}),
            (json{{"rid", made["rid"]}, {"id", "main"}, {"tooltip", "lights"}, {"title", "orvanta"}, {"icon", icon},
                  {"menu", menu}, {"visible", true}, {"showMenuOnLeftClick", true}}));

  answer("tray:set-title", {{"rid", made["rid"]}, {"title", "dimmed"}});
  answer("tray:set-icon", {{"rid", made["rid"]}, {"icon", nullptr}});
  answer("tray:set-visible", {{"rid", made["rid"]}, {"value", false}});
  // The id is still taken, so this is refused; the log below has no second "show main" line.
  const auto twice = run("tray:new", {{"id", "main"}});
  EXPECT_EQ(twice.message(), "a tray icon with id \"main\" exists already");
  const json unnamed = answer("tray:new", json::object());
  EXPECT_EQ(unnamed["id"], "tray-" + unnamed["rid"].dump());

  EXPECT_EQ(answer("tray:remove-by-id", {{"id", "main"}}), true);
  EXPECT_EQ(answer("tray:remove-by-id", {{"id", "main"}}), false);
  EXPECT_EQ(answer("tray:get-by-id", {{"id", "main"}}), json(nullptr));
  // Closing through the general resource command must also take the icon off the desktop, just as
  // removal by id does.
  answer("resource:close", {{"rid", unnamed["rid"]}});
  const std::string u = unnamed["id"];
  // Each update line carries the full state, so earlier changes show up again: the title stays
  // "dimmed" after the icon is cleared, and the icon stays "none" when the tray is hidden.
  EXPECT_EQ(desktop.log, (std::vector<std::string>{
                             "show main title=orvanta tooltip=lights icon=2x2 menu=" + m + " visible=1",
                             "update main title=dimmed tooltip=lights icon=2x2 menu=" + m + " visible=1",
                             "update main title=dimmed tooltip=lights icon=none menu=" + m + " visible=1",
                             "update main title=dimmed tooltip=lights icon=none menu=" + m + " visible=0",
                             "show " + u + " title= tooltip= icon=none menu=none visible=1",
                             "gone main",
                             "gone " + u,
                         }));
}

TEST_F(TrayCommands, WhereTheDesktopCannotShowATrayNoneIsCreatedAndThePageGetsTheReason) {
  const std::string reason = "cannot show a tray icon: no StatusNotifierWatcher runs on the session bus";
  desktop.tray_error = reason;
  const auto refused = run("tray:new", {{"id", "main"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), reason);
  // new_tray adds the icon to the table before showing it, so a size of zero proves that the
  // refused icon was taken out again.
  EXPECT_EQ(services.resources.size(), 0u);
  EXPECT_EQ(answer("tray:get-by-id", {{"id", "main"}}), json(nullptr));

  // With no host at all the answer is the fixed text, not the fake's reason.
  services.desktop = nullptr;
  EXPECT_EQ(run("tray:new", json::object()).message(), kNotSupported);
  EXPECT_EQ(services.resources.size(), 0u);
  EXPECT_TRUE(desktop.log.empty());
}

TEST_F(TrayCommands, RefusesArgumentsThatNameNoImageOrMenu) {
  // This rid is open but belongs to a plain menu item: as an icon it has the wrong type, and as a
  // menu it has the right type but holds no items.
  const json item = answer("menu:new", {{"kind", "normal"}, {"text", "a"}})["rid"];
  // One pixel over the limit in width only.
  const json wide = image(1025, 1);
  const struct {
    json args;
    std::string error;
  } cases[] = {
      {{{"icon", item}}, "no image with id " + item.dump()},
      {{{"icon", wide}}, "invalid arguments for tray:new: a tray icon's image must be at most 1024 pixels on a side"},
      {{{"menu", item}}, "invalid arguments for tray:new: \"menu\" must be a menu or submenu"},
      {{{"menu", 4242}}, "no menu with id 4242"},
      {{{"tooltip", 3}}, "invalid arguments for tray:new: \"tooltip\" must be null or a string of at most 1024 bytes"},
      {{{"visible", "yes"}}, "invalid arguments for tray:new: \"visible\" must be true or false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(run("tray:new", c.args).message(), c.error);
  }
  // The setters check the type behind a rid too.
  EXPECT_EQ(run("tray:set-title", {{"rid", item}, {"title", "x"}}).message(), "no tray icon with id " + item.dump());
  EXPECT_TRUE(desktop.log.empty());
}

}  // namespace
}  // namespace orvanta
