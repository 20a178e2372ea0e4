// The application origin on WebView2: the scheme's plain "http" form, a host under "localhost"
// that never reaches the network, because the web view answers every request to it through
// WebResourceRequested (webview2_host.cpp).
#include "shell/src/request.h"

namespace orvanta {

const std::string_view kAppScheme = "orvanta";
const std::string_view kAppOrigin = "http://orvanta.localhost";

}  // namespace orvanta
