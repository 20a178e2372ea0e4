// The console: where the engine tells a person about something that did not stop the frame but
// changes what is drawn. Two kinds of line:
//   warning  lights dropped for want of slots, a sprite light left out, ...
//   error    a part of the program that could not be used and is done without: a damaged image
//            drawn white, a font replaced by the default face, an effect that does not compile
// Lines go to the platform's console, which the platform layer installs at start-up (in the page
// the browser's console, errors also on the page itself, for a person who sees no console);
// without one they go to standard error. Tests and tools may take the lines instead.
// What it does not do: know any platform — this file and its source include no platform header.
#pragma once

#include <functional>
#include <string_view>

namespace orvanta::engine {

// Writes one warning line: "orvanta: <message>".
void console_warn(std::string_view message);
// Writes one error line: "orvanta: <message>".
void console_error(std::string_view message);

enum class ConsoleLevel { Warning, Error };

using ConsoleSink = std::function<void(std::string_view line)>;
using ConsoleOutput = std::function<void(ConsoleLevel level, std::string_view line)>;

// Sends the messages of both kinds (without the "orvanta: " prefix) to `sink` instead, until it
// is reset with an empty function. Returns the previous sink.
ConsoleSink set_console_sink(ConsoleSink sink);

// The platform's console: receives whole lines ("orvanta: <message>") that no sink takes, with
// their kind; empty restores standard error. Returns the previous one.
ConsoleOutput set_console_output(ConsoleOutput output);

}  // namespace orvanta::engine
