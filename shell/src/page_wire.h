// The page channel's wire format, shared by every backend.
//
// From the page: the JSON text {"command": "window:title", "args": {...}, "mainFrame": true}; the
// answer is the JSON text {"ok": true, "value": ...} or {"ok": false, "error": "<stable text>"}.
// "mainFrame" is the page's own claim, kept readable in the wire format and read by nothing: which
// frame sent a message is the backend's to know (its channel reaches the main frame alone).
// A message nested deeper than kMaxJsonDepth (common/json_nesting.h) is malformed.
// To the page, for an event: {"listener": <id>, "event": "<name>", "payload": ...}, which the
// backend's bridge hands to the page's listener.
// Does not: carry messages (the backend's bridge does), or decide what a command may do
// (dispatch.h). A message cannot name its own origin, frame or window: all come from the native
// side.
// Needs nlohmann-json in the files that build event messages.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "shell/src/permissions.h"
#include "shell/src/shell_services.h"
#include "shell/src/shell_state.h"
#include "shell/src/window_registry.h"

namespace orvanta {

inline constexpr std::string_view kMalformedMessage = "malformed message";
// The answer when answering failed inside the shell (the run then ends, ShellState::fail).
inline constexpr std::string_view kInternalErrorAnswer = R"({"ok":false,"error":"internal error"})";

// Answers a message from the page of `window`. The caller's origin is taken from `page_uri`, the
// web view's current address as the native side knows it; `from_main_frame` is the backend's own
// finding of whether the window's main frame sent the message.
std::string answer_page_message(const PermissionGrant& grant, ShellServices& services, OpenWindow& window,
                                std::string_view page_uri, bool from_main_frame, std::string_view message_json);

// answer_page_message under the grant and services of the run `state`, for a backend's callback:
// lets no exception out. A failure on the way becomes the run's failure, and the page is answered
// kInternalErrorAnswer, so that its call does not wait for an answer that never comes.
std::string answer_page_message(ShellState& state, OpenWindow& window, std::string_view page_uri, bool from_main_frame,
                                std::string_view message_json);

// The message that hands `payload` of `event` to the page's listener `listener`.
std::string event_message(std::uint64_t listener, std::string_view event, const nlohmann::json& payload);

}  // namespace orvanta
