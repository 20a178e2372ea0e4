/*
 * Hooks a web view's policy signal and cancels navigations whose target lies outside the
 * application origin.
 */
#include "shell/src/gtk/navigation.h"

#include <string_view>

#include "shell/src/origin.h"
#include "shell/src/request.h"

namespace orvanta::gtk {
namespace {

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Other decision types, such as responses, are not navigation decisions, so the cast below would
  // be wrong for them.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && origin_of(uri) == kAppOrigin) return FALSE;
  // A file that the page itself made (its saved scene, downloaded: scene_download.h).
  const std::string_view blob = "blob:";
  // Drops the five characters of "blob:" and compares the origin of the address that follows.
  if (uri && std::string_view(uri).substr(0, blob.size()) == blob &&
      origin_of(std::string_view(uri).substr(blob.size())) == kAppOrigin)
    return FALSE;
  // A null address also ends here. TRUE then keeps WebKit's default handling from running.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

// Connect before the first load, since earlier navigations are not checked.
void install_navigation_policy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), nullptr);
}

}  // namespace orvanta::gtk
