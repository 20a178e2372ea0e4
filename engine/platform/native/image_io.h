// Image files for native tools and tests: loading with stb_image, PNG output with stb_image_write,
// and writing a render texture to a PNG.
//
// Images here are RGBA8 with the top row first, as files store them; GL read-back and texture
// uploads count rows from the bottom, so save_render_texture_png flips, and load_image can flip
// for upload (flip_for_gl). The web build decodes images in the browser and does not use this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/device.h"
#include "common/result.h"

namespace orvanta::platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4
};

// Reads PNG, JPEG, BMP, TGA ... as RGBA8. flip_for_gl puts the bottom row first.
Result<Image> load_image(const std::string& path, bool flip_for_gl = false);
// Decodes an image file held in memory.
Result<Image> decode_image(std::span<const uint8_t> bytes, bool flip_for_gl = false);
// Writes RGBA8 pixels (top row first) as a PNG file.
Status write_png(const std::string& path, int width, int height, std::span<const uint8_t> rgba);
// Reads back a whole RGBA8 render texture and writes it as a PNG (top of the image = top row).
Status save_render_texture_png(render::Device& device, render::RenderTargetHandle target,
                                       const std::string& path);

}  // namespace orvanta::platform
