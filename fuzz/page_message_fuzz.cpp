// Fuzz target: the page's command channel, through its entry point for one message
// (answer_page_message in shell/src/commands.h), against a window that changes nothing outside.
// Input: the web view's page address on the first line, the page's JSON message after it.
// Properties: every answer is a JSON object {"ok": true, "value": ...} or {"ok": false,
// "error": "<text>"}; a call from another origin than the application's, or from a frame other
// than the main frame, is never answered "ok".
#include <nlohmann/json.hpp>

#include "commands.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_window_host.h"
#include "request.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  static const PermissionGrant grant = [] {
    auto resolved = resolve_capability(embedded_capability());
    if (!resolved) fuzz::fail("the embedded capability resolves", resolved.message());
    return *resolved;
  }();
  const auto [page_uri, message] = fuzz::split_first_line(fuzz::as_text(data, size));
  fuzz::QuietWindowHost host;
  const std::string answer = answer_page_message(grant, host, "main", page_uri, message);

  const auto reply = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
  fuzz::check(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean(),
              "an answer is a JSON object with a boolean \"ok\"", answer);
  if (!reply["ok"].get<bool>()) {
    fuzz::check(reply.size() == 2 && reply.contains("error") && reply["error"].is_string(),
                "a refusal is {\"ok\": false, \"error\": text}", answer);
    return 0;
  }
  fuzz::check(reply.size() == 2 && reply.contains("value"), "a success is {\"ok\": true, \"value\": ...}", answer);
  fuzz::check(origin_of(page_uri) == kAppOrigin, "only the application origin is answered", page_uri);
  const auto sent = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  fuzz::check(sent.is_object() && sent.value("mainFrame", false), "only the main frame is answered", message);
  return 0;
}
