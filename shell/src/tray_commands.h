// Handlers of the "tray:" commands: tray icons built from an image, a tooltip, a title and a menu,
// held as resources and shown in the desktop's notification area through the desktop host
// (desktop_host.h).
//
// A tray icon is created only once the desktop has shown it: where the desktop has no
// notification area (or the run no host), "tray:new" answers the host's error and creates
// nothing. Ids are the page's names for its icons and unique among the open ones.
// Does not: check the grant.
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::tray_commands {

// {id?, icon?: image rid, tooltip?, title?, menu?: menu rid, visible?, showMenuOnLeftClick?}
// -> {rid, id}
CommandResult new_tray(const CommandCall& call);
CommandResult get_by_id(const CommandCall& call);     // {id} -> {rid, id, tooltip, title, visible, ...} or null
CommandResult remove_by_id(const CommandCall& call);  // {id} -> whether one was removed
CommandResult set_icon(const CommandCall& call);      // {rid, icon: image rid | null}
CommandResult set_menu(const CommandCall& call);      // {rid, menu: menu rid | null}
CommandResult set_tooltip(const CommandCall& call);   // {rid, tooltip: string | null}
CommandResult set_title(const CommandCall& call);     // {rid, title: string | null}
CommandResult set_visible(const CommandCall& call);   // {rid, value}
CommandResult set_show_menu_on_left_click(const CommandCall& call);  // {rid, value}

}  // namespace orvanta::tray_commands
