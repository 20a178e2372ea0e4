// The shell platform: the windows, their web views and the event loop.
//
// Each backend (shell/src/gtk/ today, WebView2 later) implements run_shell, and NativeWindow
// (native_window.h) for each of its windows, in files of its own; what the page's commands do is
// shared code on top of those (dispatch.h, page_wire.h), as are the services the windows share
// (shell_services.h).
// Does not: build the context (run.h does), or decide what a page may ask (the grant does).
#pragma once

#include "common/result.h"
#include "shell/src/context.h"

namespace orvanta {

// What the start-up code may replace: called once the window is open; an error ends the process.
using SetupHook = Result<bool> (*)(const AppContext&);

// Runs the shell with the context: opens the configured windows, each web view navigated to its
// start page at the application origin, then calls `setup` and runs the event loop until the last
// window closes. Returns the process's exit status after a normal close; an error when opening a
// window or the set-up hook fails ("Failed to setup app: ...") or the event loop fails.
Result<int> run_shell(const AppContext& context, SetupHook setup);

}  // namespace orvanta
