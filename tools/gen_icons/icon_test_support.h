// Small readers shared by the icon tests: whole files, little- and big-endian integers, and PNG
// decoding to RGBA. Test code only; nothing here validates a format, the tests do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvanta_icons_test {

using Bytes = std::vector<std::uint8_t>;

// An RGBA image, 8 bits per channel, rows top to bottom.
struct Rgba {
  int width = 0;
  int height = 0;
  Bytes pixels;
};

// The whole file, or nothing if it cannot be read.
std::optional<Bytes> read_file(const std::string& path);

std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at);

bool has_png_signature(std::span<const std::uint8_t> bytes);

// Decodes a PNG to RGBA; nothing if it does not decode.
std::optional<Rgba> decode_png(std::span<const std::uint8_t> bytes);

// Alpha of the pixel at (x, y).
inline std::uint8_t alpha_at(const Rgba& image, int x, int y) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

}  // namespace orvanta_icons_test
