// Handlers of the "menu:" commands: menus, submenus and items (menu.h) built, changed and queried
// as resources, and shown through the desktop host (desktop_host.h) as a window's menu bar or a
// pop-up menu.
//
// An entry answers as {rid, kind, id} with, by kind, text, enabled, checked, accelerator and the
// count of its items. "menu:new" takes {kind (default "menu"), id (default its rid), text,
// enabled, checked, accelerator, items}, each only for the kinds that have it.
// Does not: check the grant; show anything without a desktop host (that answers an error).
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::menu_commands {

CommandResult new_entry(const CommandCall& call);   // {kind?, id?, text?, ...} -> {rid, id}
CommandResult append(const CommandCall& call);      // {rid, items: [rid]}
CommandResult prepend(const CommandCall& call);     // {rid, items: [rid]}
CommandResult insert(const CommandCall& call);      // {rid, items: [rid], position}
CommandResult remove(const CommandCall& call);      // {rid, item} -> whether it was there
CommandResult remove_at(const CommandCall& call);   // {rid, position} -> the entry taken out, or null
CommandResult items(const CommandCall& call);       // {rid} -> [entry]
CommandResult get(const CommandCall& call);         // {rid, id} -> the first entry below of that id, or null
CommandResult popup(const CommandCall& call);       // {rid, at?: {x, y}}
CommandResult set_as_window_menu(const CommandCall& call);  // {rid}: the calling window's menu bar; null: none
CommandResult text(const CommandCall& call);        // {rid}
CommandResult set_text(const CommandCall& call);    // {rid, text}
CommandResult is_enabled(const CommandCall& call);  // {rid}
CommandResult set_enabled(const CommandCall& call);  // {rid, value}
CommandResult is_checked(const CommandCall& call);  // {rid}
CommandResult set_checked(const CommandCall& call);  // {rid, value}

}  // namespace orvanta::menu_commands
