// A window for the fuzz targets that reach the page's command channel: it answers every query
// with fixed values and changes nothing outside itself, keeping only the event and resource
// tables that commands use. The one place that follows the shell's window interface
// (shell/src/commands.h), so that the targets move with it.
#pragma once

#include <string>
#include <vector>

#include "commands.h"

namespace orvanta::fuzz {

// A window that answers with fixed values and keeps nothing but the event and resource tables.
class QuietWindowHost final : public WindowHost {
 public:
  // Handed out by reference to a member, as are the folders, the event hub and the resource table
  // below, so a caller's reference holds only as long as this host lives.
  const AppInfo& app_info() const override { return app_; }
  const UserFolders& folders() const override { return folders_; }
  std::string working_directory() const override { return "/work"; }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  // The same hub on each call: what one command registers here is still there for the next command
  // on this host, while a new host starts with its own. The resource table works the same way.
  EventHub& events() override { return events_; }
  ResourceTable& resources() override { return resources_; }
  // Dropped, so a listener kept in the hub never receives anything through this window.
  void deliver_event(std::string_view, std::uint64_t, std::string_view, const std::string&) override {}

  std::string title() const override { return title_; }
  // The fixed geometry agrees with itself: the inner area starts 40 below the outer corner and is
  // 600 high, which gives the outer height of 640.
  PhysicalSize inner_size() const override { return {800, 600}; }
  PhysicalSize outer_size() const override { return {800, 640}; }
  PhysicalPosition inner_position() const override { return {0, 40}; }
  PhysicalPosition outer_position() const override { return {0, 0}; }
  double scale_factor() const override { return 1.5; }
  // The state queries are constants and do not follow the setters: after set_fullscreen(true) this
  // still answers false.
  bool is_fullscreen() const override { return false; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return false; }
  bool is_focused() const override { return true; }
  bool is_decorated() const override { return true; }
  bool is_resizable() const override { return true; }
  bool is_maximizable() const override { return true; }
  bool is_minimizable() const override { return true; }
  bool is_closable() const override { return true; }
  bool is_visible() const override { return true; }
  bool is_always_on_top() const override { return false; }
  std::vector<MonitorInfo> monitors() const override { return {monitor_}; }
  std::optional<MonitorInfo> current_monitor() const override { return monitor_; }
  std::optional<MonitorInfo> primary_monitor() const override { return monitor_; }
  // Empty even for a point inside the one monitor, so callers take their no-monitor path here,
  // while the two queries above take the other.
  std::optional<MonitorInfo> monitor_from_point(double, double) const override { return std::nullopt; }
  Theme theme() const override { return Theme::Light; }

  void toggle_maximize() override {}
  // The one setter with an effect: title() returns the new text afterwards. The text is copied, so
  // the view may end with the call.
  void set_title(std::string_view title) override { title_ = title; }
  void set_inner_size(double, double) override {}
  void set_position(double, double) override {}
  void center() override {}
  void close() override {}
  // The host and its tables outlive this call, and window_labels() still lists "main".
  void destroy() override {}
  void set_visible(bool) override {}
  void set_minimized(bool) override {}
  void set_maximized(bool) override {}
  void set_fullscreen(bool) override {}
  void focus() override {}
  void set_resizable(bool) override {}
  void set_decorated(bool) override {}
  void set_always_on_top(bool) override {}
  void set_min_size(std::optional<PhysicalSize>) override {}
  void set_max_size(std::optional<PhysicalSize>) override {}
  void start_dragging() override {}
  void request_user_attention(bool) override {}

  std::vector<std::string> webview_labels() const override { return {"main"}; }
  // Equal to inner_size() and placed at (0, 0), so the web view fills the inner area; change the
  // two together.
  PhysicalSize webview_size() const override { return {800, 600}; }
  PhysicalPosition webview_position() const override { return {0, 0}; }
  // Succeeds with true on each call, the second in a row included; no state flips.
  Result<bool> toggle_devtools() override { return true; }
  void set_zoom(double) override {}
  void reload() override {}
  void focus_webview() override {}

 private:
  // Filled by position, so the order must follow the fields of the type; two strings swapped would
  // still compile.
  AppInfo app_{"orvanta", "0.2.0", "com.quarvell.orvanta", "lighting", "us", "fuzz"};
  UserFolders folders_{"/d", "/d", "/c", "/k", "/d/logs", "/h", "/t"};
  EventHub events_;
  ResourceTable resources_;
  std::string title_ = "orvanta";
  // The scale repeats the 1.5 of scale_factor(), and the two must stay equal for the window and
  // its monitor to agree.
  MonitorInfo monitor_{"Virtual-1", {0, 0}, {1920, 1080}, 1.5};
};

}  // namespace orvanta::fuzz
