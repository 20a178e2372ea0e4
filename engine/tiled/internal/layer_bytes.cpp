#include "engine/tiled/internal/layer_bytes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

// Only stb's zlib decoder is wanted. STB_IMAGE_STATIC keeps every stb symbol inside this file,
// so programs that link their own stb_image implementation (the native image I/O, the content
// tools) see no second definition.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orvanta::tiled::internal {

namespace {

constexpr std::uint8_t kNotBase64 = 0xFF;

constexpr std::array<std::uint8_t, 256> base64_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kNotBase64;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}

constexpr auto kBase64 = base64_table();

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string describe_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
  static const char* hex = "0123456789ABCDEF";
  return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  std::uint32_t a = 1, b = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
    const std::size_t end = std::min(bytes.size(), i + 5552);
    for (; i < end; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

constexpr std::array<std::uint32_t, 256> crc32_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto kCrc32 = crc32_table();

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) c = kCrc32[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t read_le32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Where the deflate body of a gzip member starts (RFC 1952, 2.3), or 0 for a damaged header.
std::size_t gzip_body_start(std::span<const std::uint8_t> data) {
  enum : std::uint8_t { kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16 };
  if (data.size() < 18 || data[0] != 0x1F || data[1] != 0x8B || data[2] != 8) return 0;
  const std::uint8_t flags = data[3];
  if (flags & 0xE0) return 0;  // reserved bits
  const std::size_t trailer = data.size() - 8;
  std::size_t at = 10;
  if (flags & kExtra) {
    if (at + 2 > trailer) return 0;
    at += 2 + (std::size_t{data[at]} | (std::size_t{data[at + 1]} << 8));
  }
  for (std::uint8_t zero_terminated : {std::uint8_t{kName}, std::uint8_t{kComment}}) {
    if (!(flags & zero_terminated)) continue;
    while (at < trailer && data[at] != 0) ++at;
    ++at;
  }
  if (flags & kHeaderCrc) at += 2;
  return at < trailer ? at : 0;
}

// stb says why it stopped only through its failure reason; a full output buffer is the one
// reason that is not damage.
bool stb_ran_out_of_room() {
  const char* reason = stbi__g_failure_reason;
  return reason != nullptr && std::strcmp(reason, "output buffer limit") == 0;
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t group = 0;
  int in_group = 0;
  std::size_t padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_space(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const std::uint8_t v = kBase64[static_cast<unsigned char>(c)];
    if (v == kNotBase64 || padding > 0) {
      return Error{ErrorCode::ParseError,
                   "bad base64 data: " + describe_char(c) + " at character " + std::to_string(i)};
    }
    group = (group << 6) | v;
    if (++in_group == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      in_group = 0;
    }
  }
  // A final group of 2 or 3 characters carries 1 or 2 bytes; a single character carries none.
  if (in_group == 1 || padding > 2 || (padding > 0 && in_group + padding != 4)) {
    return Error{ErrorCode::ParseError, "bad base64 data: it ends inside a group of 4 characters"};
  }
  if (in_group == 2) out.push_back(static_cast<std::uint8_t>(group >> 4));
  if (in_group == 3) {
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return out;
}

Result<std::vector<std::uint8_t>> inflate(Wrapper wrapper, std::span<const std::uint8_t> data, std::size_t limit) {
  const char* name = wrapper == Wrapper::Zlib ? "zlib" : "gzip";
  const Error damaged{ErrorCode::ParseError, std::string(name) + " data is damaged or truncated"};

  // The trailer stays in what stb reads: its decoder gives up when fewer than 16 bits are left
  // to look ahead, which the last codes of a stream can be; the trailer's bytes cover that.
  std::span<const std::uint8_t> body;
  if (wrapper == Wrapper::Zlib) {
    if (data.size() < 6) return damaged;  // 2-byte header, an empty block at least, Adler-32
    body = data;
  } else {
    const std::size_t start = gzip_body_start(data);
    if (start == 0) return damaged;
    body = data.subspan(start);
  }
  if (body.size() > static_cast<std::size_t>(INT_MAX) || limit >= static_cast<std::size_t>(INT_MAX)) return damaged;

  // One byte past the limit tells "more than the limit" from "exactly the limit".
  const std::size_t most_deflate_can_give = body.size() * 1032 + 1032;
  const std::size_t capacity = std::min(limit + 1, most_deflate_can_give);
  std::vector<std::uint8_t> out(capacity);
  stbi__g_failure_reason = nullptr;
  const char* in = reinterpret_cast<const char*>(body.data());
  char* room = reinterpret_cast<char*>(out.data());
  const int n = wrapper == Wrapper::Zlib
                    ? stbi_zlib_decode_buffer(room, static_cast<int>(capacity), in, static_cast<int>(body.size()))
                    : stbi_zlib_decode_noheader_buffer(room, static_cast<int>(capacity), in, static_cast<int>(body.size()));
  if ((n < 0 && stb_ran_out_of_room() && capacity > limit) || (n >= 0 && static_cast<std::size_t>(n) > limit)) {
    return Error{ErrorCode::OutOfRange, std::string(name) + " data decodes to more than " + std::to_string(limit) + " bytes"};
  }
  if (n < 0) return damaged;
  out.resize(static_cast<std::size_t>(n));

  const std::uint8_t* trailer = data.data() + data.size() - (wrapper == Wrapper::Zlib ? 4 : 8);
  if (wrapper == Wrapper::Zlib) {
    if (read_be32(trailer) != adler32(out)) return damaged;
  } else if (read_le32(trailer) != crc32(out) || read_le32(trailer + 4) != static_cast<std::uint32_t>(out.size())) {
    return damaged;
  }
  return out;
}

}  // namespace orvanta::tiled::internal
