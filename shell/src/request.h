// Answering a request of the web view to the application origin from the catalogue.
//
// The same function serves the shell's scheme handler and the loopback development server, so
// both answer with identical status, headers and body.
// Does not: touch the disk or a window system, or cache answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "shell/src/catalogue.h"

namespace orvanta {

// The application origin of the window's web view, which depends on the web view: our custom
// scheme in its plain form on WebKitGTK ("orvanta://localhost", app_origin.cpp), its plain "http"
// form on WebView2 ("http://orvanta.localhost", win/app_origin.cpp), which serves no custom scheme
// as an origin of its own.
extern const std::string_view kAppScheme;
extern const std::string_view kAppOrigin;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::vector<std::uint8_t> body;
};

// `target` is the URL's path with whatever query and fragment follow it ("/src/settings.json?v=2").
// Fails only when every candidate key is absent or damaged: "asset not found: <path>".
Result<Response> answer_request(const Catalogue& catalogue, std::string_view target,
                                std::string_view origin = kAppOrigin);

// The steps of answering, exposed for tests and tools.
namespace request_detail {
// Steps 1 to 3: the requested path ("index.html", "src/settings.json").
std::string requested_path(std::string_view target);
// Step 4: the catalogue key of a path ("/src/settings.json").
std::string key_of(std::string_view path);
// Step 7: content type from the body's signature, else from the requested path's extension.
std::string_view content_type(std::span<const std::uint8_t> body, std::string_view requested_path);
}  // namespace request_detail

}  // namespace orvanta
