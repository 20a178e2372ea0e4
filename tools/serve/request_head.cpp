#include "tools/serve/request_head.h"

#include <cctype>
#include <vector>

namespace orvanta::serve {
namespace {

// The token characters of HTTP field names and methods.
bool is_tchar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_tchar(c)) return false;
  return true;
}

// A field value may hold visible bytes, spaces and tabs; a stray CR, LF or NUL would let the
// head mean different things to us and to a proxy in front of us.
bool is_field_value(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
  }
  return true;
}

bool is_target(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the comma-separated list (a Connection field) names `token`.
bool lists_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (ieq(trim(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Our own authorities: what a browser sends in Host for http://127.0.0.1:PORT/ and
// http://localhost:PORT/. Any other name reached us through a resolver we do not control
// (DNS rebinding), so the page that sent it must not read our answer.
bool is_own_authority(std::string_view authority, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (std::string_view name : {"127.0.0.1", "localhost"}) {
    if (ieq(authority, std::string(name) + suffix)) return true;
    if (port == 80 && ieq(authority, name)) return true;
  }
  return false;
}

Refusal bad_request(std::string message) { return {400, std::move(message)}; }

}  // namespace

HeadScan scan_head(std::string_view received) {
  const std::size_t line_end = received.find("\r\n");
  if (line_end == std::string_view::npos) {
    if (received.size() > kMaxRequestLine) return {0, Refusal{414, "request line too long"}};
    return {};
  }
  if (line_end > kMaxRequestLine) return {0, Refusal{414, "request line too long"}};
  // The empty line that ends the head; a head without fields ends right after its request line.
  const std::size_t end = received.find("\r\n\r\n", line_end);
  const std::size_t fields = end == std::string_view::npos ? received.size() - line_end - 2 : end - line_end;
  if (fields > kMaxHeaderFields) return {0, Refusal{431, "request header fields too large"}};
  if (end == std::string_view::npos) return {};
  return {end + 4, std::nullopt};
}

std::variant<Request, Refusal> read_head(std::string_view head, int port) {
  if (head.ends_with("\r\n\r\n")) head.remove_suffix(4);
  const std::size_t line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);

  // method SP request-target SP HTTP-version, with single spaces.
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return bad_request("malformed request line");
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (!is_token(method) || !is_target(target)) return bad_request("malformed request line");
  if (version.size() != 8 || !version.starts_with("HTTP/") || !std::isdigit(static_cast<unsigned char>(version[5])) ||
      version[6] != '.' || !std::isdigit(static_cast<unsigned char>(version[7])))
    return bad_request("malformed request line");
  if (version[5] != '1') return Refusal{505, "only HTTP/1.0 and HTTP/1.1 are served"};
  const bool http11 = version[7] != '0';

  std::vector<std::string_view> hosts;
  bool has_body = false;
  bool close = false;
  bool keep_alive_asked = false;
  for (std::size_t pos = line_end; pos != std::string_view::npos;) {
    const std::size_t next = head.find("\r\n", pos + 2);
    const std::string_view field = head.substr(pos + 2, next == std::string_view::npos ? next : next - pos - 2);
    pos = next;
    // No space before the colon, no folded continuation lines: both are refused outright.
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || !is_token(field.substr(0, colon))) return bad_request("malformed header field");
    const std::string_view name = field.substr(0, colon);
    const std::string_view value = trim(field.substr(colon + 1));
    if (!is_field_value(value)) return bad_request("malformed header field");
    if (ieq(name, "host")) hosts.push_back(value);
    if (ieq(name, "connection")) {
      close = close || lists_token(value, "close");
      keep_alive_asked = keep_alive_asked || lists_token(value, "keep-alive");
    }
    if (ieq(name, "content-length")) {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return bad_request("malformed Content-Length");
      if (value.find_first_not_of('0') != std::string_view::npos) has_body = true;
    }
    if (ieq(name, "transfer-encoding")) has_body = true;
  }

  if (hosts.size() > 1) return bad_request("more than one Host field");
  if (hosts.empty() && http11) return bad_request("missing Host field");
  const std::string misdirected =
      "this server answers only for 127.0.0.1:" + std::to_string(port) + " and localhost:" + std::to_string(port);
  if (!hosts.empty() && !is_own_authority(hosts.front(), port)) return Refusal{421, misdirected};

  if (method != "GET" && method != "HEAD") return Refusal{405, "only GET and HEAD are served"};

  Request request;
  request.head_only = method == "HEAD";
  request.keep_alive = !close && (http11 || keep_alive_asked);
  if (target.front() == '/') {
    request.target = std::string(target);
  } else if (target.size() >= 7 && ieq(target.substr(0, 7), "http://")) {
    // The absolute form names its own authority, which then counts instead of Host.
    const std::size_t slash = target.find('/', 7);
    if (!is_own_authority(target.substr(7, slash == std::string_view::npos ? slash : slash - 7), port))
      return Refusal{421, misdirected};
    request.target = slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
  } else {
    return bad_request("malformed request target");
  }
  if (has_body) return Refusal{413, "GET and HEAD requests carry no body"};
  return request;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "OK";
  }
}

}  // namespace orvanta::serve
