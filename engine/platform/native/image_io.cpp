/*
 * Moves RGBA8 pixels between image files, memory and render textures. Both ways of loading end in
 * from_stb, which turns stb's buffer or its failure into a Result; both ways of saving end in
 * write_png, which expects the top row first.
 */
#include "engine/platform/native/image_io.h"

#include <cstring>

// The stb implementations come from libstb (Debian's libstb-dev), linked once for the whole
// program; only the declarations are included here.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace orvanta::platform {
namespace {

// Swaps rows from the outside in. With height 5 it swaps 0 with 4 and 1 with 3, and the middle row
// 2 stays put.
void flip_rows(std::vector<uint8_t>& rgba, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

// Takes over the stb buffer: the pixels are copied into a vector and the buffer is freed here, so
// callers must not use it again. Null means decoding failed.
Result<Image> from_stb(unsigned char* pixels, int w, int h, const std::string& what, bool flip) {
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    return Error{ErrorCode::IoError,
                         "cannot decode " + what + ": " + (reason ? reason : "unknown reason")};
  }
  Image image{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  if (flip) flip_rows(image.rgba, w, h);
  return image;
}

}  // namespace

Result<Image> load_image(const std::string& path, bool flip_for_gl) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb deliver four channels whatever the file holds, which the size computed
  // in from_stb relies on.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  return from_stb(pixels, w, h, "'" + path + "'", flip_for_gl);
}

Result<Image> decode_image(std::span<const uint8_t> bytes, bool flip_for_gl) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  return from_stb(pixels, w, h, "image data", flip_for_gl);
}

Status write_png(const std::string& path, int width, int height, std::span<const uint8_t> rgba) {
  // A 2 × 1 image needs exactly 8 bytes; stb gets no buffer length, so a shorter span would be
  // read past its end.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    return Error{ErrorCode::InvalidArgument, "write_png: pixel count does not match the size"};
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    return Error{ErrorCode::IoError, "cannot write '" + path + "'"};
  }
  return {};
}

Status save_render_texture_png(render::Device& device, render::RenderTargetHandle target,
                                       const std::string& path) {
  const auto [w, h] = device.target_size(target);
  auto pixels = device.read_pixels(target, {0, 0, w, h});
  if (!pixels) return pixels.error();
  // Read-back starts at the bottom row, so it is turned over before writing.
  flip_rows(pixels->data, w, h);
  return write_png(path, w, h, pixels->data);
}

}  // namespace orvanta::platform
