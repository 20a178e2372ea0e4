// The GTK backend's DesktopHost: tray icons through the status notifier (status_notifier.h), menu
// bars and pop-up menus on the run's AppWindows (native_menu.h). The desktop's clicks on a tray
// icon reach the pages' listeners of the event "tray" as {id, action}; activated menu items reach
// the window's listeners of "menu" as {id, checked (for check items)}.
// Does not: keep menus or tray state (the resources do).
// Main thread only. Needs GTK 3.
#pragma once

#include "shell/src/desktop_host.h"
#include "shell/src/gtk/gtk_shell_state.h"

namespace orvanta::gtk {

class GtkDesktop final : public DesktopHost {
 public:
  explicit GtkDesktop(ShellState& state) : state_(state) {}

  Result<std::unique_ptr<TrayPresence>> show_tray(const TrayState& state) override;
  Status set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) override;
  Status popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) override;
  void menus_changed() override;

 private:
  ShellState& state_;
};

}  // namespace orvanta::gtk
