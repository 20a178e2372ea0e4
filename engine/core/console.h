// The console: where the engine tells a person about something that did not stop the frame but
// changes what is drawn (lights dropped for want of slots, ...). In the page it is the browser's
// console (a warning), natively standard error. Tests and tools may take the lines instead.
#pragma once

#include <functional>
#include <string_view>

namespace orvanta::engine {

// Writes one line: "orvanta: <message>".
void console_warn(std::string_view message);

// Sends the lines to `sink` instead, until it is reset with an empty function. Returns the
// previous sink (empty for the platform's console).
using ConsoleSink = std::function<void(std::string_view message)>;
ConsoleSink set_console_sink(ConsoleSink sink);

}  // namespace orvanta::engine
