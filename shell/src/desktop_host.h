// The narrow interface between the shell's shared code and what a desktop offers outside the
// windows: tray icons in its notification area, and menus shown natively (a window's menu bar, a
// menu popped up over a window).
//
// The "tray:" and "menu:" commands build and query their objects in shared code (tray_commands.h,
// menu_commands.h) and hand them to the backend's host only to show them. A run without a host
// (or a host without a notification area) answers those commands with an error and creates
// nothing.
// Does not: know command names, arguments or the permission grant.
// Needs nothing beyond the standard library and result.h; implementations live in the backend's
// folder (shell/src/gtk/).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "shell/src/image.h"
#include "shell/src/menu.h"
#include "shell/src/native_window.h"
#include "shell/src/window_registry.h"

namespace orvanta {

// A point in a window, in logical pixels from its top-left corner.
struct LogicalPoint {
  double x = 0, y = 0;
};

// What a tray icon shows.
struct TrayState {
  std::string id;
  std::shared_ptr<const Image> icon;  // none: the desktop shows a blank place
  std::string tooltip, title;
  std::shared_ptr<const MenuEntry> menu;
  bool visible = true;
  bool menu_on_left_click = true;
};

// A tray icon on show; it leaves the notification area when destroyed.
class TrayPresence {
 public:
  virtual ~TrayPresence() = default;
  // Shows the new state.
  virtual void update(const TrayState& state) = 0;
};

class DesktopHost {
 public:
  virtual ~DesktopHost() = default;

  // Puts a tray icon in the desktop's notification area; an error when the desktop has none.
  virtual Result<std::unique_ptr<TrayPresence>> show_tray(const TrayState& state) = 0;
  // Makes `menu` the window's menu bar; none takes the menu bar away. The menus shown keep check
  // items' states as the user sets them.
  virtual Status set_window_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu) = 0;
  // Pops `menu` up over the window, at a point in it or else under the pointer.
  virtual Status popup_menu(OpenWindow& window, std::shared_ptr<MenuEntry> menu, std::optional<LogicalPoint> at) = 0;
  // Some menu's entries changed: the menus on show follow.
  virtual void menus_changed() = 0;
};

}  // namespace orvanta
