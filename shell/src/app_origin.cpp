// The application origin on WebKitGTK: the custom scheme, which WebKit treats as an origin of its
// own once it is registered (gtk/scheme.cpp).
#include "shell/src/request.h"

namespace orvanta {

const std::string_view kAppScheme = "orvanta";
const std::string_view kAppOrigin = "orvanta://localhost";

}  // namespace orvanta
