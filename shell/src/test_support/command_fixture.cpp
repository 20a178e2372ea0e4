/*
 * Implements the fakes and helpers that the command tests run against. The fake window and desktop
 * turn each request into a line of text, so a test compares strings in order instead of setting
 * expectations beforehand. CommandTest sends its calls through the real dispatch, with a grant and
 * the shared services, and the handlers then reach these fakes. The recorded wording is therefore
 * part of what tests depend on: changing a format here breaks their comparisons.
 */
#include "shell/src/test_support/command_fixture.h"

#include <sstream>

namespace orvanta::testing {
namespace {

// Stream output drops trailing zeros, so 10.0 is logged as "10" and 1.5 as "1.5", where
// std::to_string would give "10.000000".
std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string size_text(const std::optional<LogicalSize>& s) {
  return s ? std::to_string(s->width) + "x" + std::to_string(s->height) : "none";
}

const char* flag_name(WindowFlag flag) {
  switch (flag) {
    case WindowFlag::Visible: return "visible";
    case WindowFlag::Minimized: return "minimized";
    case WindowFlag::Maximized: return "maximized";
    case WindowFlag::Fullscreen: return "fullscreen";
    case WindowFlag::Resizable: return "resizable";
    case WindowFlag::Decorated: return "decorated";
    case WindowFlag::AlwaysOnTop: return "always-on-top";
    case WindowFlag::Attention: return "attention";
  }
  // Reached only by a value outside the listed flags; with no default label, compilers can warn
  // when a new flag lacks a case.
  return "?";
}

std::string tray_text(const TrayState& s) {
  return s.id + " title=" + s.title + " tooltip=" + s.tooltip + " icon=" +
         (s.icon ? std::to_string(s.icon->width) + "x" + std::to_string(s.icon->height) : "none") +
         " menu=" + (s.menu ? std::to_string(s.menu->rid()) : "none") + " visible=" + (s.visible ? "1" : "0");
}

// Stands for one shown tray icon and logs its own end, so a test can see when the owner lets go of
// it. It writes to the log of the FakeDesktop that made it, which must outlive it.
class FakePresence final : public TrayPresence {
 public:
  FakePresence(std::vector<std::string>& log, std::string id) : log_(log), id_(std::move(id)) {}
  ~FakePresence() override { log_.push_back("gone " + id_); }
  void update(const TrayState& state) override { log_.push_back("update " + tray_text(state)); }

 private:
  std::vector<std::string>& log_;
  std::string id_;
};

}  // namespace

Result<std::unique_ptr<TrayPresence>> FakeDesktop::show_tray(const TrayState& state) {
  // A set tray_error returns before anything is logged, so a failed call leaves no "show" line.
  if (tray_error) return Error{*tray_error};
  log.push_back("show " + tray_text(state));
  return std::unique_ptr<TrayPresence>(std::make_unique<FakePresence>(log, state.id));
}

Status FakeDesktop::set_window_menu(OpenWindow&, std::shared_ptr<MenuEntry> menu) {
  // A null menu is accepted here and logged as "none".
  log.push_back("window-menu " + (menu ? std::to_string(menu->rid()) : std::string("none")));
  return ok_status();
}

Status FakeDesktop::popup_menu(OpenWindow&, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) {
  // Unlike the window menu, this one is dereferenced unchecked and must not be null. Without a
  // point the log says "pointer".
  log.push_back("popup " + std::to_string(menu->rid()) + " " + (at ? number(at->x) + "," + number(at->y) : "pointer"));
  return ok_status();
}

// The figures agree with one another: the outer height 1500 is the inner 1440 plus 60 above it,
// which is also the gap between outer y 0 and inner y 60. At scale factor 2 the inner size 2560 by
// 1440 is 1280 by 720 in logical units.
FakeWindow::FakeWindow() {
  now.title = "orvanta(可编辑光照系统)";
  now.inner_size = {2560, 1440};
  now.outer_size = {2560, 1500};
  now.inner_position = {20, 60};
  now.outer_position = {20, 0};
  now.webview_size = {2560, 1440};
  now.scale_factor = 2;
  now.focused = true;
  now.visible = true;
  layout.monitors = {{"Virtual-1", {0, 0}, {3200, 2000}, 2}};
  layout.primary = 0;
  layout.current = 0;
}

void FakeWindow::set_title(std::string_view title) {
  now.title = title;
  changes.push_back("title " + now.title);
}

// Only the request is recorded; the reported position stays as the test set it, and resize treats
// the size likewise.
void FakeWindow::move(double x, double y) { changes.push_back("move " + number(x) + "," + number(y)); }

void FakeWindow::resize(double width, double height) {
  changes.push_back("resize " + number(width) + "x" + number(height));
}

void FakeWindow::set_flag(WindowFlag flag, bool on) {
  changes.push_back(std::string(flag_name(flag)) + (on ? " on" : " off"));
  // These four flags are mirrored into the status, so a toggle that reads it back sees its own
  // effect. The others appear only in the change list.
  if (flag == WindowFlag::Visible) now.visible = on;
  if (flag == WindowFlag::Minimized) now.minimized = on;
  if (flag == WindowFlag::Maximized) now.maximized = on;
  if (flag == WindowFlag::Fullscreen) now.fullscreen = on;
}

void FakeWindow::set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) {
  changes.push_back("limits " + size_text(min) + " " + size_text(max));
}

Result<bool> FakeWindow::toggle_devtools() {
  if (!devtools_enabled) return Error{"developer tools are not enabled in this build"};
  changes.push_back("toggle-devtools");
  return true;
}

void FakeWindow::set_zoom(double factor) { changes.push_back("zoom " + number(factor)); }

const PermissionGrant& default_grant() {
  // Resolved once, on the first call, and kept for the whole process, which is why a reference can
  // be returned. If resolving fails, the grant is empty.
  static const PermissionGrant grant = [] {
    auto g = resolve_capability(embedded_capability());
    return g.ok() ? *g : PermissionGrant{};
  }();
  return grant;
}

PermissionGrant grant_of(std::string_view permissions_json) {
  // The text is left open after "permissions" and closed behind the argument, so the argument must
  // be a complete JSON value such as ["scene:allow-start-scene"].
  auto g = resolve_capability(R"({"identifier": "t", "windows": ["main"], "permissions": )" +
                              std::string(permissions_json) + "}");
  // An EXPECT is used because ASSERT macros return without a value and so can't stand in a
  // function that returns one. The failure is noted and the test goes on with an empty grant.
  EXPECT_TRUE(g.ok()) << (g.ok() ? "" : g.message());
  return g.ok() ? *g : PermissionGrant{};
}

AppInfo test_app_info() {
  // Filled by position, so the order must follow AppInfo's fields: name, version, identifier,
  // description, authors, shell version.
  return {"orvanta", "0.2.0", "com.quarvell.orvanta", "orvanta可编辑光照系统", "us", "test 1"};
}

UserFolders test_folders() { return {"/d", "/d", "/c", "/k", "/d/logs", "/h", "/t"}; }

Result<nlohmann::json> CommandTest::run(std::string_view command, const nlohmann::json& args,
                                        const PermissionGrant& grant) {
  // Calls come from the main window's main frame; only the grant varies.
  return dispatch(grant, services, from_main(), command, args);
}

Result<nlohmann::json> CommandTest::run_as(const Caller& caller, std::string_view command, const nlohmann::json& args) {
  // Here the caller varies and the grant is fixed to the embedded one.
  return dispatch(default_grant(), services, caller, command, args);
}

}  // namespace orvanta::testing
