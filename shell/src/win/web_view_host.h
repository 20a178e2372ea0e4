// The web view of one window on Windows: what AppWindow asks of it, whatever hosts it.
//
// The WebView2 host (webview2_host.cpp, built where the WebView2 SDK is present) answers the
// application origin from the catalogue, refuses navigation away from it, carries the command
// channel and takes the files dropped onto the window (unless the record says otherwise); a build without the SDK has no host (no_web_view_host.cpp), and opening a window fails
// with a plain reason.
// Creating a web view is asynchronous: the host is returned at once and becomes ready inside the
// message loop; a failure on the way is reported through ShellState::fail.
// Does not: own the window, or decide what a command may do (answer_page_message does).
// Main thread only. Needs Windows.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/src/context.h"

namespace orvanta::win {

class AppWindow;

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;

  // Whether the web view exists and has been navigated to the start page.
  virtual bool ready() const = 0;
  // Fits the web view to the window's client area (after a resize or a change of monitor).
  virtual void fit(const RECT& client) = 0;
  virtual void send_to_page(std::string_view message_json) = 0;
  virtual Result<bool> toggle_devtools() = 0;
  virtual void set_zoom(double factor) = 0;
  virtual void reload() = 0;
  virtual void focus() = 0;
};

// Starts creating the web view of `window`, to be navigated to the record's start page.
Result<std::unique_ptr<WebViewHost>> create_web_view_host(AppWindow& window, const WindowRecord& record);

// The runtime's version as the WebView2 loader finds it (GetAvailableCoreWebView2BrowserVersionString),
// which also knows installs that the registry does not list; nothing without the loader or a
// runtime, and always nothing in a build without the SDK.
std::optional<std::string> runtime_version_from_loader();

// What AppWindow::open builds a window's web view with: create_web_view_host, or a test's own.
using WebViewFactory = Result<std::unique_ptr<WebViewHost>> (*)(AppWindow& window, const WindowRecord& record);

}  // namespace orvanta::win
