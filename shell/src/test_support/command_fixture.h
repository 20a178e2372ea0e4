// Test support for the shell's command tests: FakeWindow, a NativeWindow that reports what the
// test sets and records every change it is asked for, and CommandTest, a run of shared services
// with the fake registered as window "main" and calls made as its main frame at the application
// origin. FakeDesktop, a DesktopHost that records what it is asked to show, for the tray and menu
// commands.
//
// The fake keeps its status in step with the flags it is given (maximised on is reported as
// maximised), so toggles can be checked twice over; it does not simulate a window manager.
// Needs GoogleTest and nlohmann-json.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "shell/src/desktop_host.h"
#include "shell/src/dispatch.h"
#include "shell/src/native_window.h"
#include "shell/src/permissions.h"
#include "shell/src/request.h"
#include "shell/src/shell_services.h"

namespace orvanta::testing {

class FakeWindow final : public NativeWindow {
 public:
  WindowStatus now;  // what status() reports
  MonitorLayout layout;
  Theme colours = Theme::Dark;
  bool devtools_enabled = true;
  std::vector<std::string> changes;  // "title renamed", "maximized on", "move 10,20" ...
  std::vector<std::string> sent;     // the messages handed to the page, in order

  FakeWindow();

  WindowStatus status() const override { return now; }
  MonitorLayout monitors() const override { return layout; }
  Theme theme() const override { return colours; }
  void set_title(std::string_view title) override;
  void move(double x, double y) override;
  void resize(double width, double height) override;
  void set_flag(WindowFlag flag, bool on) override;
  void set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) override;
  void focus() override { changes.push_back("focus"); }
  void start_dragging() override { changes.push_back("start-dragging"); }
  void close() override { changes.push_back("close"); }
  void destroy() override { changes.push_back("destroy"); }
  void send_to_page(std::string_view message_json) override { sent.emplace_back(message_json); }
  Result<bool> toggle_devtools() override;
  void set_zoom(double factor) override;
  void reload() override { changes.push_back("reload"); }
  void focus_page() override { changes.push_back("focus-page"); }
};

class FakeDesktop final : public DesktopHost {
 public:
  std::optional<std::string> tray_error;  // what show_tray fails with, if anything
  // "show <id> title=<title> tooltip=<tooltip> icon=<w>x<h> menu=<rid> visible=<0|1>", "update ..."
  // (the same), "gone <id>", "window-menu <rid|none>", "popup <rid> <x>,<y>|pointer", "changed".
  std::vector<std::string> log;

  Result<std::unique_ptr<TrayPresence>> show_tray(const TrayState& state) override;
  Status set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) override;
  Status popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) override;
  void menus_changed() override { log.push_back("changed"); }
};

// The grant of the capability compiled into the shell.
const PermissionGrant& default_grant();
// The grant of a capability for window "main" with these permission identifiers (a JSON array).
PermissionGrant grant_of(std::string_view permissions_json);

// The application information and folders the fixture's services answer with.
AppInfo test_app_info();
UserFolders test_folders();  // data "/d", config "/c", cache "/k", logs "/d/logs", home "/h" ...
inline constexpr std::string_view kTestWorkingDirectory = "/work/dir";

class CommandTest : public ::testing::Test {
 protected:
  FakeWindow window;  // the calling window, "main"
  ShellServices services{.app = test_app_info(),
                         .folders = test_folders(),
                         .working_directory = [] { return std::string(kTestWorkingDirectory); },
                         .start_scene = {}};
  OpenWindow& main = services.windows.add("main", window, WindowSettings{});

  // A call from main's main frame at the application origin.
  Caller from_main() { return Caller{main, true, std::string(kAppOrigin)}; }
  // Runs `command` for `caller` (main by default) under `grant` (the embedded one by default).
  Result<nlohmann::json> run(std::string_view command, const nlohmann::json& args = nlohmann::json::object(),
                             const PermissionGrant& grant = default_grant());
  Result<nlohmann::json> run_as(const Caller& caller, std::string_view command,
                                const nlohmann::json& args = nlohmann::json::object());
};

}  // namespace orvanta::testing
