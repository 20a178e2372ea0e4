// One application window on GTK 3: a GtkWindow holding one WebKitWebView (below a menu bar when
// the page sets one), built from a WindowRecord, and its NativeWindow primitives, on which the
// shared commands run; also the menus shown over it (native_menu.h).
//
// The window owns itself: it is registered in the run's window registry once built, and is
// removed from it and freed when GTK destroys the GtkWindow; the run's event loop stops when the
// last window is gone. The web view only ever shows the application origin: the navigation policy
// refuses every other origin, and the command channel (bridge.h) answers only the top frame at
// that origin, as this window.
// Does not: decide what a command does (window_commands.h), or keep the settings that the page
// asks for (the registry's entry does).
// Main thread only. Needs GTK 3 and WebKitGTK 4.1 (>= 2.40).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "shell/src/context.h"
#include "shell/src/desktop_host.h"
#include "shell/src/native_window.h"
#include "shell/src/shell_state.h"
#include "shell/src/window_registry.h"

namespace orvanta::gtk {

class AppWindow final : public NativeWindow {
 public:
  // Creates the window and its web view, navigated to the record's start page, registers it, and
  // shows it when the record says visible. The error text is the reason (the caller adds its
  // prefix).
  static Result<AppWindow*> open(ShellState& state, WebKitWebContext* web_context, const WindowRecord& record);

  // The window's entry in the registry.
  OpenWindow& entry() const { return *entry_; }
  WebKitWebView* web_view() const { return view_; }
  ShellState& state() const { return state_; }
  // The key that the window's bridge script carries in every message (bridge.h).
  const std::string& channel_key() const { return channel_key_; }

  // Shows `menu` as the window's menu bar above the web view; none takes it away.
  void set_menu_bar(std::shared_ptr<MenuEntry> menu);
  // Builds the menu bar again from its menu, after the menu changed.
  void refresh_menu_bar();
  // Pops `menu` up over the web view, at `at` or else under the pointer.
  void popup_menu(std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at);

  // NativeWindow.
  WindowStatus status() const override;
  MonitorLayout monitors() const override;
  Theme theme() const override;
  void set_title(std::string_view title) override;
  void move(double x, double y) override;
  void resize(double width, double height) override;
  void set_flag(WindowFlag flag, bool on) override;
  void set_size_limits(std::optional<LogicalSize> min, std::optional<LogicalSize> max) override;
  void focus() override;
  void start_dragging() override;
  void close() override;
  void destroy() override;
  void send_to_page(std::string_view message_json) override;
  Result<bool> toggle_devtools() override;
  void set_zoom(double factor) override;
  void reload() override;
  void focus_page() override;

 private:
  explicit AppWindow(ShellState& state) : state_(state) {}
  ~AppWindow() override;
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_zoom_key(GtkWidget*, GdkEventKey* event, gpointer self);
  // Hands the activation of a menu item to the page's listeners of "menu".
  void menu_activated(const MenuEntry& item);

  ShellState& state_;
  OpenWindow* entry_ = nullptr;  // set once the window is registered
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;  // our reference
  GtkBox* box_ = nullptr;                        // the menu bar, if any, above the web view
  GtkWidget* menu_bar_ = nullptr;
  std::shared_ptr<MenuEntry> menu_bar_model_;
  GtkWidget* popup_ = nullptr;  // the last pop-up menu, attached to the web view
  std::string channel_key_;
};

}  // namespace orvanta::gtk
