// The application origin on WebKitGTK: the custom scheme "orvanta" answered from the catalogue.
//
// Every request of the scheme is answered by answer_request() with status, headers and body;
// nothing is read from disk. The scheme is registered as secure and CORS-enabled, so that fetch,
// ES modules, workers and WebAssembly streaming treat it as a proper origin.
// Does not: decide what to answer (request.h does), or cache decoded files.
// Main thread only (WebKit calls the handler there). Needs WebKitGTK 4.1 and libsoup 3.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/src/catalogue.h"

namespace orvanta::gtk {

// Registers the scheme on `context`; `catalogue` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const Catalogue& catalogue);

}  // namespace orvanta::gtk
