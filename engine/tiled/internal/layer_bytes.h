// The byte stages of a TMX layer's base64 data: base64 to bytes, then (optionally) zlib or gzip
// inflation, both bounded by their input and by the size the layer needs.
//
// Inflation goes through stb_image's zlib decoder, which builds unchanged for both targets (zlib
// itself is not in Emscripten's sysroot without a download). stb checks neither the zlib
// Adler-32 nor the gzip CRC-32 trailer, so these functions do: a truncated or altered stream is
// an error, never a short read. Messages are stable and say no file or place; the TMX reader puts
// those in front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta::tiled::internal {

// Decodes standard base64 (A–Z a–z 0–9 + /), skipping whitespace anywhere; '=' padding is
// optional but only at the end. Allocates at most 3/4 of the text's length.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

enum class Wrapper { Zlib, Gzip };

// Inflates a zlib (RFC 1950) or single-member gzip (RFC 1952) stream and checks its trailer.
// Never allocates more than `limit` + 1 bytes, nor more than deflate's largest expansion of the
// input (1032 : 1) allows. Error codes: ParseError for damaged or truncated data, OutOfRange
// when the data decodes to more than `limit` bytes. `limit` must be below INT_MAX.
Result<std::vector<std::uint8_t>> inflate(Wrapper wrapper, std::span<const std::uint8_t> data, std::size_t limit);

}  // namespace orvanta::tiled::internal
