// The console: where the engine tells a person about something that did not stop the frame but
// changes what is drawn (lights dropped for want of slots, ...). Lines go to the platform's
// console, which the platform layer installs at start-up (in the page the browser's console, as a
// warning); without one they go to standard error. Tests and tools may take the lines instead.
// What it does not do: know any platform — this file and its source include no platform header.
#pragma once

#include <functional>
#include <string_view>

namespace orvanta::engine {

// Writes one line: "orvanta: <message>".
void console_warn(std::string_view message);

using ConsoleSink = std::function<void(std::string_view line)>;

// Sends the messages (without the "orvanta: " prefix) to `sink` instead, until it is reset with an
// empty function. Returns the previous sink.
ConsoleSink set_console_sink(ConsoleSink sink);

// The platform's console: receives whole lines ("orvanta: <message>") that no sink takes; empty
// restores standard error. Returns the previous one.
ConsoleSink set_console_output(ConsoleSink output);

}  // namespace orvanta::engine
