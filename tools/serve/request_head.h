// Reading one HTTP/1.x request head for the loopback server: where it ends, whether it stays
// within the size limits, and whether it is a request this server answers.
//
// Pure: no sockets, no clock, no catalogue. A head is answered only when it is a well-formed GET
// or HEAD without a body, addressed to this server's own loopback authority (127.0.0.1:PORT or
// localhost:PORT; the bare names too when PORT is 80). Everything else becomes a Refusal: the
// status and a stable one-line message that the server sends as a plain-text body and tests
// compare whole. Does not decode the target: that is the request answering's job.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvanta::serve {

// The request line may hold this many bytes (without its CRLF); longer gets 414.
inline constexpr std::size_t kMaxRequestLine = 8 * 1024;
// The header fields after the request line may hold this many bytes in all; more gets 431.
inline constexpr std::size_t kMaxHeaderFields = 16 * 1024;

struct Refusal {
  int status;
  std::string message;  // one line without its newline: "request line too long"
};

// Where the head at the start of the received bytes ends.
struct HeadScan {
  std::size_t length = 0;          // bytes of the head up to and including its empty line; 0 while incomplete
  std::optional<Refusal> refusal;  // the head is already too large, complete or not
};

// A request to answer from the catalogue.
struct Request {
  bool head_only = false;   // HEAD: the same status and headers, no body
  std::string target;       // origin form: "/src/settings.json?v=2"
  bool keep_alive = false;  // the connection stays open after the answer
};

// Finds the end of the head at the start of `received` ("\r\n\r\n"), or the limit it breaks.
HeadScan scan_head(std::string_view received);

// Reads a complete head (as found by scan_head, with its empty line) addressed to `port`.
std::variant<Request, Refusal> read_head(std::string_view head, int port);

// The reason phrase of the statuses this server sends ("Misdirected Request").
std::string_view reason_phrase(int status);

}  // namespace orvanta::serve
