// State of one run of the GTK shell, shared by its windows and callbacks (main thread only).
//
// Holds what outlives a single window: the context, the application information and folders that
// commands answer with, the event hub and resource table, and the open windows. Also carries a
// failure raised inside a GTK or WebKit callback back to run_shell: a callback never lets a C++
// exception cross the C library's frames, it records the failure and stops the event loop.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "context.h"

namespace orvanta::gtk {

class AppWindow;

struct ShellState {
  const AppContext& context;
  AppInfo app;
  UserFolders folders;
  EventHub events{};
  ResourceTable resources{};
  std::vector<AppWindow*> windows{};   // open windows, in opening order
  std::optional<std::string> failure{};  // first failure raised inside a callback

  AppWindow* window(std::string_view label) const;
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
