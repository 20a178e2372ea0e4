// The navigation policy of a window's web view: the page never leaves the application origin.
//
// Navigation and new-window actions to any other origin are refused, in the top frame and in
// subframes alike; a blob: address that a page of the application origin made is let through
// (the page's downloads, scene_download.h). Everything else keeps WebKit's default handling.
// Does not: check the command channel's callers (dispatch.h does, with the same origin_of).
// Main thread only. Needs WebKitGTK 4.1.
#pragma once

#include <webkit2/webkit2.h>

namespace orvanta::gtk {

void install_navigation_policy(WebKitWebView* view);

}  // namespace orvanta::gtk
