// Handlers of the "image:" commands: images made from RGBA bytes, decoded from bytes or from one of
// the application's own files (app_files.h), held in the resource table and queried by id.
//
// Byte arrays travel as JSON arrays of numbers. "image:from-path" reads only inside the
// application's folders; every other path is refused before anything is opened.
// Does not: show images (a tray icon takes one, tray_commands.h).
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::image_commands {

CommandResult new_image(const CommandCall& call);  // {rgba, width, height} -> rid
CommandResult from_bytes(const CommandCall& call);  // {bytes} -> rid
CommandResult from_path(const CommandCall& call);   // {path} -> rid
CommandResult rgba(const CommandCall& call);        // {rid} -> the RGBA bytes
CommandResult size(const CommandCall& call);        // {rid} -> {width, height}

}  // namespace orvanta::image_commands
