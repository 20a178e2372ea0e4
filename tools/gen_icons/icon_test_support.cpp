/*
 * Turns files into the bytes, integers and pixels that the icon and resource tests compare. The
 * integer readers index at the given offset without a bounds check, so a caller must first know
 * that the 2 or 4 bytes are there. PNG decoding tests the signature and then has stb_image,
 * compiled privately into this source, decode from memory. Failure to open or decode is returned
 * as an empty optional, and the tests decide what it means.
 */
#include "tools/gen_icons/icon_test_support.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orvanta_icons_test {

std::optional<Bytes> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

// The low half comes first: bytes 28 00 00 00 read as 40.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

bool has_png_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<Rgba> decode_png(std::span<const std::uint8_t> bytes) {
  if (!has_png_signature(bytes)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The final 4 requests RGBA, so the buffer has four bytes per pixel even if the file has fewer
  // channels.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  // The pixels are copied into the vector before stb_image's buffer is released.
  Rgba image{width, height, Bytes(pixels, pixels + static_cast<std::size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return image;
}

}  // namespace orvanta_icons_test
