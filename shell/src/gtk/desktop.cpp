/*
 * Carries out menu and tray requests on GTK. A tray click is first delivered to the pages as an
 * event, and then may pop up the icon's menu; window menus are passed on to the AppWindow. At most
 * one tray menu is kept, in tray_menu_, and building the next one destroys it.
 */
#include "shell/src/gtk/desktop.h"

#include <nlohmann/json.hpp>

#include "shell/src/gtk/app_window.h"
#include "shell/src/gtk/native_menu.h"
#include "shell/src/gtk/status_notifier.h"
#include "shell/src/event_commands.h"

namespace orvanta::gtk {
namespace {

// Every window of this backend is an AppWindow.
AppWindow& app_window(OpenWindow& window) { return static_cast<AppWindow&>(window.native); }

}  // namespace

// Also unregisters the weak pointer, through which GObject would otherwise write into the freed
// desktop.
GtkDesktop::~GtkDesktop() { forget_tray_menu(); }

Result<std::unique_ptr<TrayPresence>> GtkDesktop::show_tray(const TrayState& state) {
  // Captures `this`, so the callback must not run after the desktop is gone.
  return show_status_notifier_item(state, [this](const TrayState& now, std::string_view action, int x, int y) {
    event_commands::deliver(state_.services, "tray", nlohmann::json{{"id", now.id}, {"action", action}});
    // The item exports no menu over D-Bus, so the desktop asks for it with a click.
    if (now.menu && (action == "context-menu" || (action == "activate" && now.menu_on_left_click))) {
      popup_tray_menu(*now.menu, x, y);
    }
  });
}

void GtkDesktop::popup_tray_menu(const MenuEntry& menu, int x, int y) {
  forget_tray_menu();
  ShellServices& services = state_.services;
  tray_menu_ = build_menu(menu, false, [&services](const MenuEntry& item) {
    nlohmann::json payload{{"id", item.id}};
    if (item.kind == MenuKind::Check) payload["checked"] = item.checked;
    event_commands::deliver(services, "menu", payload);
  });
  // Sets tray_menu_ to null if GTK disposes of the menu first, so forget_tray_menu never touches a
  // dead widget.
  g_object_add_weak_pointer(G_OBJECT(tray_menu_), reinterpret_cast<gpointer*>(&tray_menu_));
  GdkScreen* screen = gdk_screen_get_default();
  GdkWindow* root = screen ? gdk_screen_get_root_window(screen) : nullptr;
  if (!root) return forget_tray_menu();
  // A one-pixel anchor: for (100, 40) the menu's top left corner goes to that point, unless GTK
  // moves it to fit.
  const GdkRectangle point{x, y, 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(tray_menu_), root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

void GtkDesktop::forget_tray_menu() {
  if (!tray_menu_) return;
  GtkWidget* menu = tray_menu_;
  g_object_remove_weak_pointer(G_OBJECT(menu), reinterpret_cast<gpointer*>(&tray_menu_));
  tray_menu_ = nullptr;
  gtk_widget_destroy(menu);
}

Status GtkDesktop::set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) {
  app_window(window).set_menu_bar(std::move(menu));
  return ok_status();
}

Status GtkDesktop::popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) {
  app_window(window).popup_menu(std::move(menu), at);
  return ok_status();
}

// The call does not say which menu changed, so each open window's bar is rebuilt.
void GtkDesktop::menus_changed() {
  for (const std::string& label : state_.services.windows.labels()) {
    if (OpenWindow* window = state_.services.windows.find(label)) app_window(*window).refresh_menu_bar();
  }
}

}  // namespace orvanta::gtk
