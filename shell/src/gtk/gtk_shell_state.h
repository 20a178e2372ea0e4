// State of one run of the GTK shell, shared by its windows and callbacks (main thread only).
//
// Holds what outlives a single window: the context and the shared services (application
// information, folders, event hub, resources and the registry of open windows). Also carries a
// failure raised inside a GTK or WebKit callback back to run_shell: a callback never lets a C++
// exception cross the C library's frames, it records the failure and stops the event loop.
// Does not: own the windows (each AppWindow frees itself when GTK destroys it).
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "shell/src/context.h"
#include "shell/src/shell_services.h"

namespace orvanta::gtk {

struct ShellState {
  const AppContext& context;
  ShellServices services;
  std::optional<std::string> failure{};  // first failure raised inside a callback

  // Records the failure (the first one wins) and stops the event loop.
  void fail(std::string message);
};

// Runs `body` inside a GTK/WebKit callback; an exception becomes the run's failure.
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

}  // namespace orvanta::gtk
