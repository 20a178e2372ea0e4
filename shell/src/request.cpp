/*
 * Turns a request target into a 200 response built from a catalogue entry. The target is first cut
 * and decoded into a path, then the path is spelled as four candidate keys, and the first key that
 * loads supplies the body. The content type is judged from that body's first bytes and, failing
 * that, from the extension of the path that was asked for, not of the key that matched. The
 * functions share no mutable state, so control simply runs downwards from answer_request.
 */
#include "shell/src/request.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvanta {
namespace request_detail {
namespace {

// The value of one hexadecimal digit, or -1 for any other character, which percent_decode uses as
// its test for a valid escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" followed by two hexadecimal digits becomes that byte; any other "%" stays.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist, so "%4" at the end stays as it is. "%41" gives 4 * 16 + 1 = 65, an
    // "A". Decoded bytes are not looked at again: "%2541" becomes "%41" and no more.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Valid UTF-8 passes unchanged; each maximal ill-formed subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = b[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = 0;
    // The range allowed for the second byte. It is narrowed after four lead bytes: E0 and F0 shut
    // out overlong forms, ED shuts out surrogates and F4 shuts out values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
      len = 2;
    else if (c == 0xE0)
      len = 3, lo = 0xA0;
    else if (c == 0xED)
      len = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF)
      len = 3;
    else if (c == 0xF0)
      len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3)
      len = 4;
    else if (c == 0xF4)
      len = 4, hi = 0x8F;
    // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence, so it is
    // replaced alone.
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    int good = 1;
    while (good < len && i + good < n) {
      const unsigned char d = b[i + good];
      const bool in_range = good == 1 ? (d >= lo && d <= hi) : (d >= 0x80 && d <= 0xBF);
      if (!in_range) break;
      ++good;
    }
    if (good == len) {
      out.append(s.substr(i, len));
    } else {
      out += kReplacement;
    }
    // Skips only the bytes that fitted, so the byte that broke the sequence is examined again as a
    // possible start. F0 9F at the end gives one U+FFFD; ED A0 80 gives three, because A0 already
    // fails after ED.
    i += good;
  }
  return out;
}

// Only `s` is raised to upper case, so `prefix` must be given in upper case.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool looks_like_html(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f')) ++i;
  s.remove_prefix(i);
  if (s.starts_with("<!--")) return true;
  static constexpr std::array<std::string_view, 16> kTags = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
      "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P"};
  for (auto tag : kTags) {
    // The tag must end in a space or ">", which keeps "<B" from matching "<br>" or "<base>". A
    // body that ends right after the tag name does not count.
    if (starts_with_ci(s, tag) && s.size() > tag.size() && (s[tag.size()] == ' ' || s[tag.size()] == '>')) return true;
  }
  return false;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string requested_path(std::string_view target) {
  // The query and fragment go before decoding, so an escaped "%3F" or "%23" remains part of the
  // path.
  target = target.substr(0, target.find_first_of("?#"));
  if (target.ends_with('/')) target.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode(target));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::string key_of(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  // Runs once more when `start` equals the size, where the part is empty and adds nothing. Empty
  // and "." parts vanish, while ".." is kept as an ordinary name: "a//./../b" gives "/a/../b".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string_view content_type(std::span<const std::uint8_t> body, std::string_view requested) {
  const std::string_view s(reinterpret_cast<const char*>(body.data()), body.size());
  struct Signature {
    std::string_view magic;
    std::string_view type;
  };
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  // The two signatures that contain zero bytes carry an explicit length, as a view made from a
  // plain literal would stop at the first zero.
  static const std::array<Signature, 11> kSignatures = {{
      {kPng, "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {std::string_view("\x00\x01\x00\x00\x00", 5), "application/font-sfnt"},
      {"OTTO", "application/font-sfnt"},
      {"wOFF", "application/font-woff"},
      {"wOF2", "application/font-woff2"},
      {std::string_view("\x00"
                        "asm",
                        4),
       "application/wasm"},
      {"<?xml", "text/xml"},
      {"\xEF\xBB\xBF<?xml", "text/xml"},
  }};
  for (const auto& sig : kSignatures)
    if (s.starts_with(sig.magic)) return sig.type;
  if (s.size() >= 12 && s.starts_with("RIFF") && s.substr(8, 4) == "WEBP") return "image/webp";
  if (looks_like_html(s)) return "text/html";

  const std::size_t slash = requested.find_last_of("/\\");
  // Only the last path part is searched for a dot, so the one in "v1.2/readme" does not count as
  // an extension.
  const std::string_view name = slash == std::string_view::npos ? requested : requested.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const std::string ext = dot == std::string_view::npos ? std::string() : lower(name.substr(dot + 1));
  struct Extension {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Extension, 14> kExtensions = {{
      {"css", "text/css"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"bin", "application/octet-stream"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"wasm", "application/wasm"},
      {"png", "image/png"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"xml", "text/xml"},
      {"tmx", "text/xml"},
      {"ttf", "application/font-sfnt"},
  }};
  for (const auto& e : kExtensions)
    if (ext == e.ext) return e.type;
  return "text/html";
}

}  // namespace request_detail

Result<Response> answer_request(const Catalogue& catalogue, std::string_view target, std::string_view origin) {
  using namespace request_detail;
  const std::string path = requested_path(target);
  // For "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html", from the
  // closest match to the entry page.
  const std::string candidates[] = {key_of(path), key_of(path + ".html"), key_of(path + "/index.html"), "/index.html"};
  for (const auto& key : candidates) {
    auto body = catalogue.load(key);
    if (!body) continue;
    Response r;
    r.status = 200;
    // Must come before the body is moved into the response, since the type is read from its bytes.
    r.headers.emplace_back("Content-Type", std::string(content_type(*body, path)));
    r.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    r.body = std::move(*body);
    return r;
  }
  return Error{"asset not found: " + path};
}

}  // namespace orvanta
