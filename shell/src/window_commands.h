// Handlers of the "window:" and "webview:" commands, on the calling window and its web view.
//
// Built on the window's NativeWindow primitives and on the settings the registry keeps for it:
// queries answer from NativeWindow::status() and monitors() (sizes and positions in physical
// pixels, as {width, height} and {x, y}), the "is-" queries of settings from the registry;
// toggles read the status and set the opposite; centring puts the window's outer frame in the
// middle of its current monitor; the monitor under a point is looked up in the layout.
// Does not: reach other windows (only "window:list" names them), or check the grant.
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::window_commands {

// Queries.
CommandResult list(const CommandCall& call);  // the labels of the open windows
CommandResult title(const CommandCall& call);
CommandResult scale_factor(const CommandCall& call);
CommandResult inner_position(const CommandCall& call);
CommandResult outer_position(const CommandCall& call);
CommandResult inner_size(const CommandCall& call);
CommandResult outer_size(const CommandCall& call);
CommandResult is_fullscreen(const CommandCall& call);
CommandResult is_minimized(const CommandCall& call);
CommandResult is_maximized(const CommandCall& call);
CommandResult is_focused(const CommandCall& call);
CommandResult is_decorated(const CommandCall& call);
CommandResult is_resizable(const CommandCall& call);
CommandResult is_maximizable(const CommandCall& call);
CommandResult is_minimizable(const CommandCall& call);
CommandResult is_closable(const CommandCall& call);
CommandResult is_visible(const CommandCall& call);
CommandResult is_always_on_top(const CommandCall& call);
CommandResult current_monitor(const CommandCall& call);  // null when there is no monitor
CommandResult primary_monitor(const CommandCall& call);  // null when there is no monitor
CommandResult available_monitors(const CommandCall& call);
CommandResult monitor_from_point(const CommandCall& call);  // {x, y}: null outside every monitor
CommandResult theme(const CommandCall& call);               // "light" or "dark"

// Changes. Sizes and positions are logical pixels, up to kMaxLogicalPixels (native_window.h).
CommandResult internal_toggle_maximize(const CommandCall& call);  // only when resizable and maximisable
CommandResult toggle_maximize(const CommandCall& call);
CommandResult set_title(const CommandCall& call);     // {title}
CommandResult set_size(const CommandCall& call);      // {width, height}: above 0, at most the limit
CommandResult set_position(const CommandCall& call);  // {x, y}: within the limit either way
CommandResult center(const CommandCall& call);
CommandResult close(const CommandCall& call);
CommandResult destroy(const CommandCall& call);
CommandResult show(const CommandCall& call);
CommandResult hide(const CommandCall& call);
CommandResult minimize(const CommandCall& call);
CommandResult unminimize(const CommandCall& call);
CommandResult maximize(const CommandCall& call);
CommandResult unmaximize(const CommandCall& call);
CommandResult set_fullscreen(const CommandCall& call);  // {value}
CommandResult set_focus(const CommandCall& call);
CommandResult set_resizable(const CommandCall& call);      // {value}
CommandResult set_decorations(const CommandCall& call);    // {value}
CommandResult set_always_on_top(const CommandCall& call);  // {value}
CommandResult set_min_size(const CommandCall& call);       // {size: null | {width, height}}
CommandResult set_max_size(const CommandCall& call);       // {size: null | {width, height}}
CommandResult start_dragging(const CommandCall& call);
CommandResult request_user_attention(const CommandCall& call);  // {value}

}  // namespace orvanta::window_commands

namespace orvanta::webview_commands {

CommandResult list(const CommandCall& call);  // the calling window's one web view
CommandResult size(const CommandCall& call);
CommandResult position(const CommandCall& call);  // within the window
CommandResult internal_toggle_devtools(const CommandCall& call);
CommandResult set_zoom(const CommandCall& call);  // {value}: kMinZoom to kMaxZoom
CommandResult reload(const CommandCall& call);
CommandResult set_focus(const CommandCall& call);

}  // namespace orvanta::webview_commands
