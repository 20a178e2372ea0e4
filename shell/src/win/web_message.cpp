/*
 * Splits a posted string at its first colon, so later colons stay in the message, and builds the
 * outgoing envelopes by splicing in JSON text unparsed and unescaped.
 */
#include "shell/src/win/web_message.h"

#include <limits>

namespace orvanta::win {

std::optional<PostedCall> read_posted_call(std::string_view posted) {
  const std::size_t colon = posted.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  std::uint64_t call = 0;
  for (char c : posted.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently: after
    // 1844674407370955161, a 5 still fits but a 6 is refused.
    if (call > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    call = call * 10 + digit;
  }
  return PostedCall{call, posted.substr(colon + 1)};
}

std::string reply_envelope(std::uint64_t call, std::string_view answer_json) {
  return R"({"kind":"reply","call":)" + std::to_string(call) + R"(,"answer":)" + std::string(answer_json) + "}";
}

std::string event_envelope(std::string_view message_json) {
  return R"({"kind":"event","message":)" + std::string(message_json) + "}";
}

}  // namespace orvanta::win
