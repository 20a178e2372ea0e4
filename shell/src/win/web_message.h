// The envelope of the command channel on WebView2, around page_wire.h's messages.
//
// The page posts the string "<call>:<message>": a decimal call number that the page chose and the
// message text. The shell answers with the JSON {"kind":"reply","call":<call>,"answer":<answer>}
// and hands an event to the page as {"kind":"event","message":<event message>}.
// Does not: read the message itself (answer_page_message does), or know frames and origins (the
// web view says which document posted).
// Pure; needs nothing beyond the standard library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::win {

struct PostedCall {
  std::uint64_t call = 0;
  std::string_view message;  // within the posted text
};

// The call number and message of a posted string; nothing when it is not "<digits>:<message>"
// or the number does not fit 64 bits.
std::optional<PostedCall> read_posted_call(std::string_view posted);

// The reply to call `call`, carrying the answer's JSON text as it stands.
std::string reply_envelope(std::uint64_t call, std::string_view answer_json);
// An event for the page's listener, carrying the event message's JSON text as it stands.
std::string event_envelope(std::string_view message_json);

}  // namespace orvanta::win
