// State of one run of the shell, shared by a backend's windows and callbacks (main thread only).
//
// Holds what outlives a single window: the context and the shared services (application
// information, folders, event hub, resources and the registry of open windows). Also carries a
// failure raised inside a callback of the system's libraries (GTK and WebKit, a window procedure,
// a web view) back to run_shell: no C++ exception crosses the system's frames; a callback records
// the failure and ends the backend's event loop.
// Does not: own the windows (each backend's AppWindow frees itself when the system destroys its
// window), or know any platform: the backend says how its event loop ends.
// Needs nothing beyond the shared services.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "shell/src/context.h"
#include "shell/src/shell_services.h"

namespace orvanta {

struct ShellState {
  const AppContext& context;
  ShellServices services;
  void (*end_event_loop)() = nullptr;    // the backend's; none where no loop runs (a test's state)
  std::optional<std::string> failure{};  // first failure raised inside a callback

  // Records the failure (the first one wins) and ends the event loop.
  void fail(std::string message) {
    if (!failure) failure = std::move(message);
    if (end_event_loop) end_event_loop();
  }
};

// Runs `body` inside a callback of the system's libraries; an exception becomes the run's failure.
template <typename F>
void guarded(ShellState& state, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.fail(e.what());
  } catch (...) {
    state.fail("unknown exception");
  }
}

}  // namespace orvanta
