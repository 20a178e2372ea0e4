// Images as the shell holds them for the page: 8-bit RGBA, rows top to bottom, made from raw RGBA
// or decoded from an encoded file (PNG, JPEG, GIF's first frame, BMP).
//
// Sizes are bounded before anything is allocated: at most kMaxImageSide on a side and
// kMaxImagePixels in all, and an encoded image is read from at most kMaxEncodedImageBytes.
// A decoder's size is taken from the file's header, so a file that claims a huge size is refused
// without being decoded.
// Does not: read files (app_files.h), or hold images in the resource table (image_commands.h).
// Needs nothing beyond the standard library (stb_image inside image.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "shell/src/resource_table.h"

namespace orvanta {

inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{4096} * 4096;  // 64 MiB of RGBA
inline constexpr std::size_t kMaxEncodedImageBytes = std::size_t{64} << 20;

struct Image final : ResourceObject {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

// An image of the given size from its RGBA bytes, which must be exactly width × height × 4.
Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height);
// Decodes an encoded image to RGBA.
Result<Image> decode_image(std::span<const std::uint8_t> encoded);

}  // namespace orvanta
