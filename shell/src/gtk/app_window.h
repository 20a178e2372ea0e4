// One application window on GTK 3: a GtkWindow holding one WebKitWebView, built from a
// WindowRecord, and the WindowHost that commands from its page run against.
//
// The window owns itself: it is freed when GTK destroys the GtkWindow, and the run's event loop
// stops when the last window is gone. The web view only ever shows the application origin: the
// navigation policy refuses every other origin, and the command channel (bridge.h) answers only
// the top frame at that origin, with the label of this window.
// Main thread only. Needs GTK 3 and WebKitGTK 4.1 (>= 2.40).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "commands.h"
#include "context.h"
#include "gtk_shell_state.h"
#include "result.h"

namespace orvanta::gtk {

class AppWindow final : public WindowHost {
 public:
  // Creates the window and its web view, navigated to the record's start page, and shows it when
  // the record says visible. The error text is the reason (the caller adds its prefix).
  static Result<AppWindow*> open(ShellState& state, WebKitWebContext* web_context,
                                 const WindowRecord& record);

  const std::string& label() const { return label_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  ShellState& state() const { return state_; }

  // WindowHost: application-wide.
  const AppInfo& app_info() const override { return state_.app; }
  const UserFolders& folders() const override { return state_.folders; }
  std::string working_directory() const override;
  std::vector<std::string> window_labels() const override;
  EventHub& events() override { return state_.events; }
  ResourceTable& resources() override { return state_.resources; }
  void deliver_event(std::string_view window_label, std::uint64_t listener, std::string_view event,
                     const std::string& payload_json) override;

  // WindowHost: window queries.
  std::string title() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  double scale_factor() const override;
  bool is_fullscreen() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override;
  bool is_visible() const override;
  bool is_always_on_top() const override { return always_on_top_; }
  std::vector<MonitorInfo> monitors() const override;
  std::optional<MonitorInfo> current_monitor() const override;
  std::optional<MonitorInfo> primary_monitor() const override;
  std::optional<MonitorInfo> monitor_from_point(double x, double y) const override;
  Theme theme() const override;

  // WindowHost: window changes.
  void toggle_maximize() override;
  void set_title(std::string_view title) override;
  void set_inner_size(double width, double height) override;
  void set_position(double x, double y) override;
  void center() override;
  void close() override;
  void destroy() override;
  void set_visible(bool visible) override;
  void set_minimized(bool minimized) override;
  void set_maximized(bool maximized) override;
  void set_fullscreen(bool fullscreen) override;
  void focus() override;
  void set_resizable(bool resizable) override;
  void set_decorated(bool decorated) override;
  void set_always_on_top(bool on_top) override;
  void set_min_size(std::optional<PhysicalSize> logical) override;
  void set_max_size(std::optional<PhysicalSize> logical) override;
  void start_dragging() override;
  void request_user_attention(bool urgent) override;

  // WindowHost: the web view.
  std::vector<std::string> webview_labels() const override { return {label_}; }
  PhysicalSize webview_size() const override;
  PhysicalPosition webview_position() const override;
  Result<bool> toggle_devtools() override;
  void set_zoom(double factor) override;
  void reload() override;
  void focus_webview() override;

 private:
  AppWindow(ShellState& state, const WindowRecord& record);
  ~AppWindow() override;
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_zoom_key(GtkWidget*, GdkEventKey* event, gpointer self);
  void apply_size_hints();
  MonitorInfo describe(GdkMonitor* monitor, int index) const;

  ShellState& state_;
  std::string label_;
  bool maximizable_, minimizable_, always_on_top_;
  std::optional<PhysicalSize> min_size_, max_size_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;  // our reference
};

}  // namespace orvanta::gtk
