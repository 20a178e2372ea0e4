// A shell for the fuzz targets that reach the page's command channel: its shared services with
// one window open as "main", a window that reports fixed values and changes nothing outside
// itself. The one place that follows the shell's window interface (shell/src/native_window.h),
// so that the targets move with it.
#pragma once

#include <string>
#include <string_view>

#include "shell/src/native_window.h"
#include "shell/src/shell_services.h"
#include "shell/src/window_registry.h"

namespace orvanta::fuzz {

class QuietWindow final : public NativeWindow {
 public:
  WindowStatus status() const override { return status_; }
  MonitorLayout monitors() const override { return {{{"Virtual-1", {0, 0}, {1920, 1080}, 1.5}}, 0, 0}; }
  Theme theme() const override { return Theme::Light; }
  void set_title(std::string_view title) override { status_.title = title; }
  void move(double, double) override {}
  void resize(double, double) override {}
  void set_flag(WindowFlag, bool) override {}
  void set_size_limits(std::optional<LogicalSize>, std::optional<LogicalSize>) override {}
  void focus() override {}
  void start_dragging() override {}
  void close() override {}
  void destroy() override {}  // stays registered: the shell outlives one input
  void send_to_page(std::string_view) override {}
  Result<bool> toggle_devtools() override { return true; }
  void set_zoom(double) override {}
  void reload() override {}
  void focus_page() override {}

 private:
  WindowStatus status_{.title = "orvanta",
                       .inner_size = {800, 600},
                       .outer_size = {800, 640},
                       .inner_position = {0, 40},
                       .webview_size = {800, 600},
                       .scale_factor = 1.5,
                       .focused = true,
                       .visible = true};
};

struct QuietShell {
  QuietWindow window;
  ShellServices services{.app = {"orvanta", "0.2.0", "com.quarvell.orvanta", "lighting", "us", "fuzz"},
                         .folders = {"/d", "/d", "/c", "/k", "/d/logs", "/h", "/t"},
                         .working_directory = [] { return std::string("/work"); }};
  OpenWindow& main = services.windows.add("main", window, WindowSettings{});
};

}  // namespace orvanta::fuzz
