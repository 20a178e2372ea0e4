#include "page_wire.h"

#include <nlohmann/json.hpp>

#include "dispatch.h"
#include "origin.h"

namespace orvanta {

using json = nlohmann::json;

std::string answer_page_message(const PermissionGrant& grant, ShellServices& services,
                                OpenWindow& window, std::string_view page_uri,
                                std::string_view message_json) {
  // Strings from the page may hold invalid UTF-8 only if the page sent it; never fail on it.
  const auto answer = [](const json& reply) {
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  const auto answer_error = [&](std::string_view message) {
    return answer(json{{"ok", false}, {"error", message}});
  };
  const json message = json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return answer_error(kMalformedMessage);
  const auto command = message.find("command");
  const auto main_frame = message.find("mainFrame");
  if (command == message.end() || !command->is_string() || main_frame == message.end() ||
      !main_frame->is_boolean()) {
    return answer_error(kMalformedMessage);
  }
  const auto args = message.find("args");
  const Caller caller{window, main_frame->get<bool>(), origin_of(page_uri)};
  const auto result = dispatch(grant, services, caller, command->get_ref<const std::string&>(),
                               args == message.end() ? json(nullptr) : *args);
  if (!result) return answer_error(result.message());
  return answer(json{{"ok", true}, {"value", *result}});
}

std::string event_message(std::uint64_t listener, std::string_view event, const json& payload) {
  return json{{"listener", listener}, {"event", event}, {"payload", payload}}.dump();
}

}  // namespace orvanta
