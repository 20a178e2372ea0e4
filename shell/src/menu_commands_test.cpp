/*
 * Runs the "menu:" commands by name with JSON arguments and checks their answers, their exact
 * error texts and the calls that reach a fake desktop. Entries are made first and then passed by
 * rid to the commands that nest, change or query them. The tests build on state: what one call
 * expects depends on the calls before it in the same test.
 */
#include "shell/src/menu_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

// The helpers state what a call should do: make and answer expect success, error expects a
// refusal. Their EXPECT checks do not stop the test, so after a failure they return a fallback (0,
// null or "") and the lines that follow still run.
class MenuCommands : public testing::CommandTest {
 protected:
  // Creates an entry and answers its rid.
  std::uint32_t make(const json& options) {
    const auto made = run("menu:new", options);
    EXPECT_TRUE(made.ok()) << options.dump() << ": " << (made.ok() ? "" : made.message());
    return made.ok() ? (*made)["rid"].get<std::uint32_t>() : 0;
  }
  // A null answer can be genuine or the fallback of a failed call; only the recorded failure tells
  // the two apart.
  json answer(std::string_view command, const json& args) {
    const auto result = run(command, args);
    EXPECT_TRUE(result.ok()) << command << " " << args.dump() << ": " << (result.ok() ? "" : result.message());
    return result.ok() ? *result : json();
  }
  std::string error(std::string_view command, const json& args) {
    const auto result = run(command, args);
    EXPECT_FALSE(result.ok()) << command << " " << args.dump();
    return result.ok() ? "" : result.message();
  }
};

TEST_F(MenuCommands, BuildsAMenuTreeAndAnswersItsItemsAndTheirStates) {
  const auto open = make({{"kind", "normal"}, {"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}});
  const auto grid = make({{"kind", "check"}, {"id", "grid"}, {"text", "Grid"}, {"checked", true}});
  // Made without an id, so the list below expects its rid, written as a string, in that place.
  const auto line = make({{"kind", "separator"}});
  const auto quit = make({{"kind", "normal"}, {"id", "quit"}, {"text", "Quit"}, {"enabled", false}});
  const auto file = make({{"kind", "submenu"}, {"id", "file"}, {"text", "File"}, {"items", {quit}}});
  const auto menu = make({{"items", {open, line, file}}});

  // Position 1 puts grid before the entry that held that place: [open, line, file] becomes [open,
  // grid, line, file].
  answer("menu:insert", {{"rid", menu}, {"items", {grid}}, {"position", 1}});
  // An entry answers only the keys its kind has, so the separator shows no text or enabled state.
  // A check item made without an accelerator answers null for it instead of dropping the key. The
  // submenu answers the number of its items, 1 for quit, not the items themselves.
  EXPECT_EQ(answer("menu:items", {{"rid", menu}}),
            (json{{{"rid", open}, {"kind", "normal"}, {"id", "open"}, {"text", "Open"}, {"enabled", true},
                   {"accelerator", "CmdOrCtrl+O"}},
                  {{"rid", grid}, {"kind", "check"}, {"id", "grid"}, {"text", "Grid"}, {"enabled", true},
                   {"checked", true}, {"accelerator", nullptr}},
                  {{"rid", line}, {"kind", "separator"}, {"id", std::to_string(line)}},
                  {{"rid", file}, {"kind", "submenu"}, {"id", "file"}, {"text", "File"}, {"enabled", true},
                   {"items", 1}}}));
  EXPECT_EQ(answer("menu:get", {{"rid", menu}, {"id", "quit"}})["rid"], quit);  // found below the submenu
  EXPECT_EQ(answer("menu:get", {{"rid", menu}, {"id", "nothing"}}), json(nullptr));

  // The new text matters again at the end, where the lookup through file must still answer "Exit"
  // after quit is closed.
  answer("menu:set-text", {{"rid", quit}, {"text", "Exit"}});
  answer("menu:set-enabled", {{"rid", quit}, {"value", true}});
  answer("menu:set-checked", {{"rid", grid}, {"value", false}});
  EXPECT_EQ(answer("menu:text", {{"rid", quit}}), "Exit");
  EXPECT_EQ(answer("menu:is-enabled", {{"rid", quit}}), true);
  EXPECT_EQ(answer("menu:is-checked", {{"rid", grid}}), false);

  EXPECT_EQ(answer("menu:remove", {{"rid", menu}, {"item", line}}), true);
  // Removing an entry that is no longer there answers false and is not an error.
  EXPECT_EQ(answer("menu:remove", {{"rid", menu}, {"item", line}}), false);
  // Takes open out of [open, grid, file]. Position 5 is then past the end of [grid, file] and
  // answers null, whereas menu:insert refuses a position past the end.
  EXPECT_EQ(answer("menu:remove-at", {{"rid", menu}, {"position", 0}})["rid"], open);
  EXPECT_EQ(answer("menu:remove-at", {{"rid", menu}, {"position", 5}}), json(nullptr));
  answer("menu:prepend", {{"rid", menu}, {"items", {line}}});  // a removed item may go back in
  answer("menu:append", {{"rid", menu}, {"items", {open}}});
  std::vector<json> order;
  for (const json& item : answer("menu:items", {{"rid", menu}})) order.push_back(item["rid"]);
  // line went in front of [grid, file] and open behind it.
  EXPECT_EQ(order, (std::vector<json>{line, grid, file, open}));

  // A closed item stays in its menu, but its id no longer reaches it.
  answer("resource:close", {{"rid", quit}});
  EXPECT_EQ(error("menu:text", {{"rid", quit}}), "no menu item with id " + std::to_string(quit));
  EXPECT_EQ(answer("menu:get", {{"rid", file}, {"id", "quit"}})["text"], "Exit");
}

// The entries made first set up the refusals: item already sits in menu, other is empty and free,
// and outer holds inner, so that putting outer into inner would close a loop.
TEST_F(MenuCommands, RefusesOptionsAKindLacksAndTreesThatCannotBe) {
  const auto item = make({{"kind", "normal"}, {"text", "a"}});
  const auto line = make({{"kind", "separator"}});
  const auto menu = make({{"items", {item}}});
  const auto other = make(json::object());
  const auto outer = make({{"kind", "submenu"}, {"text", "outer"}});
  const auto inner = make({{"kind", "submenu"}, {"text", "inner"}});
  answer("menu:append", {{"rid", outer}, {"items", {inner}}});
  // Argument errors begin with this prefix. The error for an unknown rid does not, so the case
  // with 999 spells out its whole text.
  const auto invalid = [](std::string_view command, std::string_view what) {
    return "invalid arguments for " + std::string(command) + ": " + std::string(what);
  };
  // The cases run in order on the same entries, so each refusal has to leave them unchanged. The
  // text of 1025 bytes is one past the limit. In {line, 999} a good item comes before an unknown
  // one: were line added before 999 is refused, the checks after the loop would find it in other.
  const struct {
    const char* command;
    json args;
    std::string error;
  } cases[] = {
      {"menu:new", {{"kind", "radio"}},
       invalid("menu:new", "\"kind\" must be \"menu\", \"submenu\", \"normal\", \"check\" or \"separator\"")},
      {"menu:new", {{"kind", "normal"}, {"checked", true}}, invalid("menu:new", "\"checked\" does not apply to a normal")},
      {"menu:new", {{"kind", "separator"}, {"text", "-"}}, invalid("menu:new", "\"text\" does not apply to a separator")},
      {"menu:new", {{"kind", "check"}, {"items", json::array()}}, invalid("menu:new", "\"items\" does not apply to a check")},
      {"menu:new", {{"kind", "normal"}, {"accelerator", "Hyper+Q"}},
       invalid("menu:new", "\"accelerator\" must be modifiers and a key joined by \"+\", like \"Ctrl+Shift+S\"")},
      {"menu:new", {{"kind", "normal"}, {"text", std::string(1025, 'x')}},
       invalid("menu:new", "\"text\" must be at most 1024 bytes")},
      {"menu:append", {{"rid", other}, {"items", {item}}}, invalid("menu:append", "item " + std::to_string(item) + " is in a menu already")},
      {"menu:append", {{"rid", other}, {"items", {menu}}},
       invalid("menu:append", "item " + std::to_string(menu) + " is a menu; a menu nests as a submenu")},
      {"menu:append", {{"rid", inner}, {"items", {outer}}},
       invalid("menu:append", "item " + std::to_string(outer) + " would contain itself")},
      {"menu:append", {{"rid", item}, {"items", {line}}},
       invalid("menu:append", "item " + std::to_string(item) + " is a normal, not a menu or submenu")},
      {"menu:insert", {{"rid", other}, {"items", {line}}, {"position", 1}},
       invalid("menu:insert", "position 1 is past the 0 items of menu " + std::to_string(other))},
      {"menu:append", {{"rid", other}, {"items", {line, 999}}}, "no menu item with id 999"},
      {"menu:text", {{"rid", line}}, invalid("menu:text", "item " + std::to_string(line) + " is a separator, not an item with text")},
      {"menu:is-checked", {{"rid", item}}, invalid("menu:is-checked", "item " + std::to_string(item) + " is a normal, not a check item")},
      {"menu:set-enabled", {{"rid", item}}, invalid("menu:set-enabled", "\"value\" must be true or false")},
  };
  for (const auto& c : cases) {
    // Cut to 80 characters so that the long text case does not flood a failure report.
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump().substr(0, 80));
    EXPECT_EQ(error(c.command, c.args), c.error);
  }
  // Nothing of a refused change was kept: the separator is still free to go into a menu.
  EXPECT_EQ(answer("menu:items", {{"rid", other}}), json::array());
  answer("menu:append", {{"rid", other}, {"items", {line}}});
}

TEST_F(MenuCommands, NestsAtMostSixteenLevels) {
  auto top = make(json::object());
  // top begins as level 1 and moves to each submenu just added, so after 15 rounds it stands for
  // level 16.
  for (int level = 2; level <= 16; ++level) {
    const auto sub = make({{"kind", "submenu"}, {"text", "s"}});
    answer("menu:append", {{"rid", top}, {"items", {sub}}});
    top = sub;
  }
  // This one would be level 17.
  const auto one_more = make({{"kind", "submenu"}, {"text", "s"}});
  EXPECT_EQ(error("menu:append", {{"rid", top}, {"items", {one_more}}}),
            "invalid arguments for menu:append: menus nest at most 16 levels deep");
  // The limit counts menus, not the items in them: a separator still goes into the menu at level
  // 16.
  answer("menu:append", {{"rid", top}, {"items", {make({{"kind", "separator"}})}}});
}

TEST_F(MenuCommands, ShowingAMenuGoesToTheDesktopAndNeedsOne) {
  const auto menu = make({{"items", {make({{"kind", "normal"}, {"text", "a"}})}}});
  EXPECT_EQ(error("menu:set-as-window-menu", {{"rid", menu}}), kNotSupported);
  EXPECT_EQ(error("menu:popup", {{"rid", menu}}), kNotSupported);

  testing::FakeDesktop desktop;
  // From here on the same two commands that were just refused find a desktop, and the fake's log
  // shows what reached it.
  services.desktop = &desktop;
  answer("menu:set-as-window-menu", {{"rid", menu}});
  answer("menu:popup", {{"rid", menu}, {"at", {{"x", 10}, {"y", 20.5}}}});
  answer("menu:popup", {{"rid", menu}});
  // The item was made while the arguments for the menu's own make were evaluated, so its rid is
  // expected to be the one just before the menu's.
  answer("menu:set-enabled", {{"rid", menu - 1}, {"value", false}});
  answer("menu:set-as-window-menu", {{"rid", nullptr}});
  // A refused position must not reach the desktop: the log below has no entry for this call.
  EXPECT_EQ(error("menu:popup", {{"rid", menu}, {"at", {{"x", "left"}}}}),
            "invalid arguments for menu:popup: \"at\" must be null or {x, y} within the window's reach");
  const std::string m = std::to_string(menu);
  // Five entries for the five calls that succeeded, in their order. Without "at" the pop-up is
  // logged at the pointer, and "changed" comes from the item's set-enabled.
  EXPECT_EQ(desktop.log, (std::vector<std::string>{"window-menu " + m, "popup " + m + " 10,20.5", "popup " + m + " pointer",
                                                   "changed", "window-menu none"}));
}

}  // namespace
}  // namespace orvanta
