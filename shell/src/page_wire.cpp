#include "shell/src/page_wire.h"

#include <nlohmann/json.hpp>

#include "shell/src/dispatch.h"
#include "common/json_nesting.h"
#include "shell/src/origin.h"

namespace orvanta {

using json = nlohmann::json;

std::string answer_page_message(const PermissionGrant& grant, ShellServices& services, OpenWindow& window,
                                std::string_view page_uri, bool from_main_frame, std::string_view message_json) {
  // Strings from the page may hold invalid UTF-8 only if the page sent it; never fail on it.
  const auto answer = [](const json& reply) { return reply.dump(-1, ' ', false, json::error_handler_t::replace); };
  const auto answer_error = [&](std::string_view message) { return answer(json{{"ok", false}, {"error", message}}); };
  // Refused before parsing: the handlers copy and write the arguments recursively.
  if (json_nesting_past(message_json, kMaxJsonDepth)) return answer_error(kMalformedMessage);
  const json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return answer_error(kMalformedMessage);
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return answer_error(kMalformedMessage);
  const auto args = message.find("args");
  // The message's own "mainFrame" is not read: a subframe's script could claim anything.
  const Caller caller{window, from_main_frame, origin_of(page_uri)};
  const auto result = dispatch(grant, services, caller, command->get_ref<const std::string&>(),
                               args == message.end() ? json(nullptr) : *args);
  if (!result) return answer_error(result.message());
  return answer(json{{"ok", true}, {"value", *result}});
}

std::string answer_page_message(ShellState& state, OpenWindow& window, std::string_view page_uri, bool from_main_frame,
                                std::string_view message_json) {
  std::string answer(kInternalErrorAnswer);
  guarded(state, [&] {
    answer = answer_page_message(state.context.grant, state.services, window, page_uri, from_main_frame, message_json);
  });
  return answer;
}

std::string event_message(std::uint64_t listener, std::string_view event, const json& payload) {
  return json{{"listener", listener}, {"event", event}, {"payload", payload}}.dump();
}

}  // namespace orvanta
