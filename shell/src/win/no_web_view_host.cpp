// A build without the WebView2 SDK: there is no web view to host, and opening a window says so.
#include "shell/src/win/web_view_host.h"

namespace orvanta::win {

Result<std::unique_ptr<WebViewHost>> create_web_view_host(AppWindow&, const WindowRecord&) {
  return Error{ErrorCode::Unsupported,
               "this orvanta.exe was built without the WebView2 SDK, so it cannot show its web view"};
}

std::optional<std::string> runtime_version_from_loader() { return std::nullopt; }

}  // namespace orvanta::win
