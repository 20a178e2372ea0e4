// Handlers of the "log:" commands that run: "log:frame-rate", which writes the page's frame-rate
// line to the shell's standard output (ShellServices::standard_output) in the form of
// common/frame_rate_line.h. No default set holds it: only a run started with --log-fps grants it
// (start_options.h). The page hands over two numbers, never text, so what reaches standard output
// is always one line of that form.
// Does not: write anything else; "log:write" is described in the table and has no handler.
// Needs command_call.h.
#pragma once

#include "shell/src/command_call.h"

namespace orvanta::log_commands {

// {fps, frameMs}: numbers from 0 to 1000000 (kMaxFrameRateValue). Answers null.
CommandResult frame_rate(const CommandCall& call);

}  // namespace orvanta::log_commands
