// The GTK backend's DesktopHost: tray icons through the status notifier (status_notifier.h), menu
// bars and pop-up menus on the run's AppWindows (native_menu.h). The desktop's clicks on a tray
// icon reach the pages' listeners of the event "tray" as {id, action}, and a right click (or a
// left one, where the icon says so) pops its menu up where the desktop says; activated menu items
// reach the listeners of "menu" as {id, checked (for check items)}: the window's own for its
// menus, every window's for a tray's.
// Does not: keep menus or tray state (the resources do).
// Main thread only. Needs GTK 3.
#pragma once

#include <gtk/gtk.h>

#include "shell/src/desktop_host.h"
#include "shell/src/shell_state.h"

namespace orvanta::gtk {

class GtkDesktop final : public DesktopHost {
 public:
  explicit GtkDesktop(ShellState& state) : state_(state) {}
  ~GtkDesktop() override;

  Result<std::unique_ptr<TrayPresence>> show_tray(const TrayState& state) override;
  Status set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) override;
  Status popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) override;
  void menus_changed() override;

 private:
  // Pops a tray icon's menu up at the screen point (x, y).
  void popup_tray_menu(const MenuEntry& menu, int x, int y);
  void forget_tray_menu();

  ShellState& state_;
  GtkWidget* tray_menu_ = nullptr;  // the last tray menu popped up, until GTK destroys it
};

}  // namespace orvanta::gtk
