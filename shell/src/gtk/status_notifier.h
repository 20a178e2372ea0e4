// Tray icons through the desktop's status notifier: each icon is a StatusNotifierItem object on
// the session bus (GIO's GDBus), on a connection and under a bus name of its own, registered with the
// org.kde.StatusNotifierWatcher that the desktop's notification area runs.
//
// Where there is no session bus, or no watcher on it, or the watcher refuses the item, showing
// fails with a stable error and leaves nothing on the bus. The item answers the protocol's
// properties (id, title, status, tool tip, icon pixmap) and methods, whose clicks and scrolls it
// hands on; it exports no menu over D-Bus (its Menu property is "/NO_DBUSMENU").
// Does not: decide what a tray shows (tray_commands.h).
// Main thread only: the item answers the bus from the main context. Needs GIO.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "shell/src/desktop_host.h"

namespace orvanta::gtk {

inline constexpr std::string_view kNoSessionBus = "cannot show a tray icon: there is no session bus";
inline constexpr std::string_view kNoStatusNotifierWatcher =
    "cannot show a tray icon: no StatusNotifierWatcher runs on the session bus";
inline constexpr std::string_view kStatusNotifierRefused = "cannot show a tray icon: the StatusNotifierWatcher refused it";

// What the desktop did with a tray icon: "activate", "secondary-activate", "context-menu" or
// "scroll", at a point of the screen (for a scroll: the delta and 0), with the icon's state.
using TrayAction = std::function<void(const TrayState& state, std::string_view action, int x, int y)>;

// Shows `state` as a StatusNotifierItem on the session bus; the item leaves the bus when the
// answer is destroyed.
Result<std::unique_ptr<TrayPresence>> show_status_notifier_item(const TrayState& state, TrayAction on_action);

}  // namespace orvanta::gtk
