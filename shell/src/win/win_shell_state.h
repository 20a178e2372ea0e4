// State of one run of the Win32 shell, shared by its windows and their web views (main thread
// only).
//
// Holds what outlives a single window: the context and the shared services (application
// information, folders, event hub, resources and the registry of open windows). Also carries a
// failure raised inside a window procedure or a web view callback back to run_shell: no C++
// exception crosses the system's frames; a callback records the failure and ends the message loop.
// Does not: own the windows (each AppWindow frees itself when its HWND is destroyed).
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "shell/src/context.h"
#include "shell/src/shell_services.h"

namespace orvanta::win {

struct ShellState {
  const AppContext& context;
  ShellServices services;
  std::optional<std::string> failure{};  // first failure raised inside a callback

  // Records the failure (the first one wins) and ends the message loop.
  void fail(std::string message);
};

// Runs `body` inside a window procedure or a web view callback; an exception becomes the run's
// failure.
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

}  // namespace orvanta::win
