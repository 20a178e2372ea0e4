#include "shell/src/image.h"

#include <climits>
#include <memory>
#include <string>

// Only the formats a page's icon or picture comes in. STB_IMAGE_STATIC keeps stb's symbols inside
// this file, so that a program linking another stb_image implementation sees no second one.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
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

namespace orvanta {
namespace {

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

Status check_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) {
    return Error{ErrorCode::InvalidArgument, "an image must be at least 1 x 1 pixels, not " + size_text(width, height)};
  }
  // Each side is checked before the product, which then cannot overflow.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return Error{ErrorCode::InvalidArgument, "the image is too large: " + size_text(width, height) +
                                                 " pixels (at most " + std::to_string(kMaxImageSide) +
                                                 " on a side and " + std::to_string(kMaxImagePixels) + " in all)"};
  }
  return ok_status();
}

Error undecodable(std::string_view why) {
  return Error{ErrorCode::ParseError, "cannot decode the image: " + std::string(why)};
}

}  // namespace

Result<Image> image_from_rgba(std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height) {
  if (auto size = check_size(width, height); !size) return size.error();
  const std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected) {
    return Error{ErrorCode::InvalidArgument, "the RGBA bytes of a " + size_text(width, height) + " image are " +
                                                 std::to_string(expected) + ", not " + std::to_string(rgba.size())};
  }
  Image image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba = std::move(rgba);
  return image;
}

Result<Image> decode_image(std::span<const std::uint8_t> encoded) {
  if (encoded.empty()) return undecodable("no bytes");
  if (encoded.size() > kMaxEncodedImageBytes) {
    return undecodable("more than " + std::to_string(kMaxEncodedImageBytes) + " bytes");
  }
  const auto* bytes = encoded.data();
  const int length = static_cast<int>(encoded.size());  // at most 64 MiB
  int width = 0, height = 0, channels = 0;
  // The header's size first: a file may claim any size, and decoding allocates for it.
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    return undecodable(stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
  }
  if (auto size = check_size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)); !size) {
    return size.error();
  }
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes, length, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) return undecodable(stbi_failure_reason() ? stbi_failure_reason() : "damaged data");
  // The decoder's own size is checked again: it is the one the pixels were allocated for.
  if (auto size = check_size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)); !size) {
    return size.error();
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  return image_from_rgba(std::vector<std::uint8_t>(pixels.get(), pixels.get() + count), static_cast<std::uint64_t>(width),
                         static_cast<std::uint64_t>(height));
}

}  // namespace orvanta
