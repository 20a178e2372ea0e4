/*
 * Turns height fields into normal maps and images of doubles into PNG files, and shares row work
 * out among threads. Channel values stay doubles until write_png has to_bytes quantise them just
 * before encoding. The encoder is compiled in here with its own file output switched off, so it
 * passes its bytes to a callback; they gather in memory and then go to disk in one write.
 */
#include "tools/gen_content/image.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orvanta::content {

Image normal_map(const HeightField& heights, double strength, Edges edges) {
  const int w = heights.width;
  const int h = heights.height;
  auto sample = [&](int x, int y) {
    if (edges == Edges::wrap) {
      // Adding w first keeps the remainder non-negative: with w = 32, x = -1 becomes 31. The
      // kernel reaches only one pixel out, so one added period is enough.
      x = (x + w) % w;
      y = (y + h) % h;
    } else {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
    }
    return heights.at(x, y);
  };
  Image out(w, h, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double right = sample(x + 1, y - 1) + 2.0 * sample(x + 1, y) + sample(x + 1, y + 1);
      const double left = sample(x - 1, y - 1) + 2.0 * sample(x - 1, y) + sample(x - 1, y + 1);
      const double below = sample(x - 1, y + 1) + 2.0 * sample(x, y + 1) + sample(x + 1, y + 1);
      const double above = sample(x - 1, y - 1) + 2.0 * sample(x, y - 1) + sample(x + 1, y - 1);
      // The weights 1, 2, 1 sum to 4 and the two columns lie 2 pixels apart, hence 1/8: a ramp
      // rising 1 per pixel gives 8 / 8 = 1.
      const double slope_x = (right - left) * (1.0 / 8.0) * strength;
      const double slope_down = (below - above) * (1.0 / 8.0) * strength;
      // Height rising to the right tilts the normal left; rising downwards (towards −y) tilts it up.
      double nx = -slope_x;
      double ny = slope_down;
      // With z at 1 the length is at least 1, so the division below is always defined.
      double nz = 1.0;
      const double inv = 1.0 / std::sqrt(nx * nx + ny * ny + nz * nz);
      nx *= inv;
      ny *= inv;
      nz *= inv;
      out.set_rgb(x, y, {nx * 0.5 + 0.5, ny * 0.5 + 0.5, nz * 0.5 + 0.5});
    }
  }
  return out;
}

void for_each_row(int height, const std::function<void(int)>& row) {
  // hardware_concurrency may return 0 when the count is unknown; the clamp still leaves one
  // thread.
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  std::atomic<int> next{0};
  auto work = [&] {
    // The atomic increment hands each row to exactly one thread, and slow rows don't hold up the
    // others.
    for (int y = next++; y < height; y = next++) row(y);
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

std::vector<std::uint8_t> to_bytes(const Image& image) {
  std::vector<std::uint8_t> bytes(image.data.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Clamping comes first so that the cast stays in range; 0.5 gives floor(128.0) = 128, and 1.0
    // gives 255.
    bytes[i] = static_cast<std::uint8_t>(std::floor(clamp01(image.data[i]) * 255.0 + 0.5));
  }
  return bytes;
}

std::string write_png(const std::filesystem::path& path, const Image& image) {
  const std::vector<std::uint8_t> pixels = to_bytes(image);
  std::vector<std::uint8_t> png;
  // Captures nothing, so it converts to the plain function pointer the encoder takes; the vector
  // travels through context.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, image.width, image.height, image.channels, pixels.data(),
                             image.width * image.channels) == 0) {
    return "cannot encode " + path.filename().string() + " as PNG";
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) return "cannot write " + path.string();
  return {};
}

}  // namespace orvanta::content
