// Fuzz target: the page's command channel, through its entry point for one message
// (answer_page_message in shell/src/page_wire.h), against a window that changes nothing outside.
// Input: the web view's page address on the first line ('!' before it: sent from a subframe, as
// the backend found), the page's JSON message after it.
// Properties: every answer is a JSON object {"ok": true, "value": ...} or {"ok": false,
// "error": "<text>"}, never "internal error in <command>" (a handler that threw); a call from
// another origin than the application's, or from a frame other than the main frame, is never
// answered "ok".
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_shell.h"
#include "shell/src/origin.h"
#include "shell/src/page_wire.h"
#include "shell/src/permissions.h"
#include "shell/src/request.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  static const PermissionGrant grant = [] {
    auto resolved = resolve_capability(embedded_capability());
    if (!resolved) fuzz::fail("the embedded capability resolves", resolved.message());
    return *resolved;
  }();
  auto [page_uri, message] = fuzz::split_first_line(fuzz::as_text(data, size));
  // A '!' before the address: the backend found the message to come from a subframe.
  const bool from_main_frame = !page_uri.starts_with('!');
  if (!from_main_frame) page_uri.remove_prefix(1);
  fuzz::QuietShell shell;
  const std::string answer = answer_page_message(grant, shell.services, shell.main, page_uri, from_main_frame, message);

  const auto reply = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
  fuzz::check(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean(),
              "an answer is a JSON object with a boolean \"ok\"", answer);
  if (!reply["ok"].get<bool>()) {
    fuzz::check(reply.size() == 2 && reply.contains("error") && reply["error"].is_string(),
                "a refusal is {\"ok\": false, \"error\": text}", answer);
    // A handler that throws is answered so; for us it is a bug in the handler.
    fuzz::check(!reply["error"].get<std::string>().starts_with("internal error in "), "no handler throws", answer);
    return 0;
  }
  fuzz::check(reply.size() == 2 && reply.contains("value"), "a success is {\"ok\": true, \"value\": ...}", answer);
  fuzz::check(origin_of(page_uri) == kAppOrigin, "only the application origin is answered", page_uri);
  fuzz::check(from_main_frame, "only the main frame is answered", message);
  return 0;
}
