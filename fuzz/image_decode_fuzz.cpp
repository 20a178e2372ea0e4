// Fuzz target: decoding a page's image bytes (shell/src/image.h), as "image:from-bytes" and
// "image:from-path" do. Input: an encoded image of any kind. An image that decodes is within the
// size limits and holds exactly width × height × 4 bytes; one that does not answers an error
// with a message.
#include "fuzz/fuzz_support.h"
#include "shell/src/image.h"

using namespace orvanta;

ORVANTA_FUZZ_TARGET {
  const auto image = decode_image(std::span<const std::uint8_t>(data, size));
  if (!image) {
    fuzz::check(!image.message().empty(), "a refused image says why");
    return 0;
  }
  fuzz::check(image->width >= 1 && image->height >= 1, "a decoded image has pixels");
  fuzz::check(image->width <= kMaxImageSide && image->height <= kMaxImageSide, "each side is within the limit");
  fuzz::check(std::uint64_t{image->width} * image->height <= kMaxImagePixels, "the pixel count is within the limit");
  fuzz::check(image->rgba.size() == std::size_t{image->width} * image->height * 4, "the RGBA bytes fill the image");
  return 0;
}
