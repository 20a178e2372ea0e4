/*
 * Checks the registry with fake windows that serve only as distinct addresses, then the check for
 * a new window and the settings taken from a record, neither of which needs a running window
 * system.
 */
#include "shell/src/window_registry.h"

#include <gtest/gtest.h>

#include "shell/src/test_support/command_fixture.h"

namespace orvanta {
namespace {

using testing::FakeWindow;

// The default size is valid, so a case states only what is wrong with it.
WindowRecord record(std::string_view label, double width = 1280, double height = 720) {
  WindowRecord r;
  r.label = label;
  r.width = width;
  r.height = height;
  return r;
}

TEST(WindowRegistry, ListsOpenWindowsInOpeningOrderAndFindsThemByLabel) {
  // Declared before the registry, which holds references to them, so they are destroyed after it.
  FakeWindow a, b, c;
  WindowRegistry windows;
  EXPECT_EQ(windows.newest(), nullptr);
  OpenWindow& main = windows.add("main", a, WindowSettings{});
  OpenWindow& tools = windows.add("tools", b, WindowSettings{});
  windows.add("log", c, WindowSettings{});
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "tools", "log"}));
  EXPECT_EQ(windows.find("tools"), &tools);
  EXPECT_EQ(&windows.find("tools")->native, &b);
  // Labels are compared exactly, case included.
  EXPECT_EQ(windows.find("Tools"), nullptr);

  // Takes the middle entry, so the others must close up in order.
  windows.remove(tools);
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"main", "log"}));
  EXPECT_EQ(windows.find("main"), &main);  // entries keep their address
  EXPECT_EQ(windows.newest()->label, "log");
  windows.remove(*windows.newest());
  windows.remove(main);
  EXPECT_TRUE(windows.empty());
}

TEST(WindowRegistry, ANewWindowNeedsAFreeLabelAndASize) {
  FakeWindow open_window;
  WindowRegistry windows;
  windows.add("main", open_window, WindowSettings{});
  const struct {
    WindowRecord record;
    const char* error;
  } cases[] = {
      {record(""), "a window needs a label"},
      {record("main"), "a window labelled \"main\" is already open"},
      {record("tools", 0, 720), "window \"tools\" has no size"},
      {record("tools", 1280, -1), "window \"tools\" has no size"},
  };
  for (const auto& c : cases) {
    const Status status = check_new_window(windows, c.record);
    ASSERT_FALSE(status.ok()) << c.error;
    EXPECT_EQ(status.message(), c.error);
  }
  // The label refused twice above for its size is free: checking a record registers nothing.
  EXPECT_TRUE(check_new_window(windows, record("tools")).ok());
}

TEST(WindowRegistry, SettingsStartFromTheWindowRecord) {
  WindowRecord r = record("main");
  r.resizable = false;
  r.decorations = false;
  r.closable = false;
  r.maximizable = false;
  // Differs from maximizable, so that swapping the two fields in settings_of() would fail the
  // test.
  r.minimizable = true;
  r.always_on_top = true;
  const WindowSettings s = settings_of(r);
  EXPECT_FALSE(s.resizable);
  EXPECT_FALSE(s.decorated);
  EXPECT_FALSE(s.closable);
  EXPECT_FALSE(s.maximizable);
  EXPECT_TRUE(s.minimizable);
  EXPECT_TRUE(s.always_on_top);
  EXPECT_FALSE(s.min_size || s.max_size);
}

}  // namespace
}  // namespace orvanta
