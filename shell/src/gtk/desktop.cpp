#include "shell/src/gtk/desktop.h"

#include <nlohmann/json.hpp>

#include "shell/src/gtk/app_window.h"
#include "shell/src/gtk/status_notifier.h"
#include "shell/src/page_wire.h"

namespace orvanta::gtk {
namespace {

// Every window of this backend is an AppWindow.
AppWindow& app_window(OpenWindow& window) { return static_cast<AppWindow&>(window.native); }

}  // namespace

// The desktop's clicks on a tray icon reach every window's listeners of "tray" as {id, action}.
Result<std::unique_ptr<TrayPresence>> GtkDesktop::show_tray(const TrayState& state) {
  ShellServices& services = state_.services;
  return show_status_notifier_item(state, [&services](std::string_view id, std::string_view action) {
    const nlohmann::json payload{{"id", id}, {"action", action}};
    for (const auto& listener : services.events.listeners("tray")) {
      if (OpenWindow* window = services.windows.find(listener.window_label)) {
        window->native.send_to_page(event_message(listener.id, "tray", payload));
      }
    }
  });
}

Status GtkDesktop::set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) {
  app_window(window).set_menu_bar(std::move(menu));
  return ok_status();
}

Status GtkDesktop::popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) {
  app_window(window).popup_menu(std::move(menu), at);
  return ok_status();
}

void GtkDesktop::menus_changed() {
  for (const std::string& label : state_.services.windows.labels()) {
    if (OpenWindow* window = state_.services.windows.find(label)) app_window(*window).refresh_menu_bar();
  }
}

}  // namespace orvanta::gtk
