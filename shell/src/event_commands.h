// Handlers of the "event:" commands: listening from a page, and emitting to the listeners of every
// window or of one target window.
//
// An emitted event reaches each of its listeners whose window is still open, oldest listener
// first, as an event message (page_wire.h) through that window's NativeWindow::send_to_page.
// Does not: check that the target window exists (an event for a window that is not open reaches
// nobody), or queue events for pages that are still loading.
// Needs command_call.h.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/src/command_call.h"

namespace orvanta::event_commands {

// Hands `payload` of `event` to its listeners, of every window or only of `target`'s; the shell's
// own events (menu and tray clicks, a saved scene) go this way as well as the pages' emits.
void deliver(ShellServices& services, std::string_view event, const nlohmann::json& payload,
             std::optional<std::string_view> target = std::nullopt);

CommandResult emit(const CommandCall& call);      // {event, payload?}
CommandResult emit_to(const CommandCall& call);   // {target, event, payload?}
CommandResult listen(const CommandCall& call);    // {event}: the listener's id
CommandResult unlisten(const CommandCall& call);  // {id}: whether the caller had that listener

}  // namespace orvanta::event_commands
