// run_shell on Win32 + WebView2: a per-monitor DPI aware process, the installed WebView2 runtime
// found first (in the registry, else through the loader), one AppWindow per configured window, and the thread's message loop.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/src/shell.h"
#include "shell/src/shell_state.h"
#include "shell/src/win/app_window.h"
#include "shell/src/win/user_folders.h"
#include "shell/src/win/utf16.h"
#include "shell/src/win/web_view_host.h"
#include "shell/src/win/webview2_runtime.h"

namespace orvanta {
namespace win {

namespace {

// How a failure inside a callback ends the run (ShellState::fail).
void quit_message_loop() { PostQuitMessage(0); }

constexpr std::string_view kSetupFailed = "Failed to setup app: ";
constexpr std::string_view kRunFailed = "an error occurred while running the application: ";
constexpr std::string_view kNoRuntime =
    "no WebView2 runtime installed: orvanta shows its window through the Microsoft Edge WebView2 Runtime, "
    "which is not installed on this computer (current Windows includes it; it can be installed from Microsoft)";

std::optional<std::string> environment(const char* name) {
  const std::wstring wide = widen(name);
  const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n <= 1) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), n));
  return narrow(value);
}

std::string working_directory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  dir.resize(GetCurrentDirectoryW(n, dir.data()));
  return narrow(dir);
}

// The window's size and the web view's pixels follow each monitor's DPI, not a stretched copy of
// the system's. Windows before 10 1703 lacks the call; its windows are then scaled by the system.
void become_dpi_aware() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

// Closes every window that is still open (after a failure).
void close_all(ShellState& state) {
  while (OpenWindow* window = state.services.windows.newest()) window->native.destroy();
}

// Runs the message loop until `done` holds or the loop is told to quit; false when it quit.
template <typename Done>
bool pump_until(Done done) {
  MSG msg;
  while (!done()) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return false;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

bool every_web_view_ready(const std::vector<AppWindow*>& opened, const ShellState& state) {
  if (state.failure) return true;
  for (const AppWindow* w : opened) {
    if (!w->web_view_ready()) return false;
  }
  return true;
}

}  // namespace
}  // namespace win

Result<int> run_shell(const AppContext& context, SetupHook setup) {
  using namespace win;
  const auto setup_failed = [](std::string_view why) { return Error{std::string(kSetupFailed) + std::string(why)}; };
  if (!context.catalogue) return setup_failed("the context holds no catalogue");
  become_dpi_aware();
  // The web view's objects live in this thread's single-threaded apartment.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return setup_failed("COM cannot be initialised");
  auto runtime = installed_webview2_runtime();
  if (!runtime) runtime = runtime_version_from_loader();
  if (!runtime) return setup_failed(kNoRuntime);
  if (!register_window_class(GetModuleHandleW(nullptr))) return setup_failed("the window class cannot be registered");

  ShellState state{.context = context,
                   .services = {.app = app_info_of(context, "webview2 " + *runtime),
                                .folders = windows_user_folders(context.config.identifier, environment),
                                .working_directory = working_directory},
                   .end_event_loop = quit_message_loop};

  std::vector<AppWindow*> opened;
  for (const WindowRecord& record : context.config.windows) {
    if (!record.create_at_startup) continue;
    auto window = AppWindow::open(state, record);
    if (!window) {
      close_all(state);
      return setup_failed(window.message());
    }
    opened.push_back(*window);
  }
  // A window is open once its web view is: creating one runs inside the message loop.
  const bool pumped = pump_until([&] { return every_web_view_ready(opened, state); });
  if (state.failure || !pumped) {
    close_all(state);
    return setup_failed(state.failure.value_or("the message loop ended before the web views were ready"));
  }
  if (setup) {
    auto ready = setup(context);
    if (!ready) {
      close_all(state);
      return setup_failed(ready.message());
    }
  }

  int status = 0;
  if (!state.services.windows.empty()) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    status = static_cast<int>(msg.wParam);
  }

  close_all(state);
  if (state.failure) return Error{std::string(kRunFailed) + *state.failure};
  return status;
}

}  // namespace orvanta
