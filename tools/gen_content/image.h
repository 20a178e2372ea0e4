// image.h — the pixel buffers the content drawings fill, the normal map made from a height field, and
// PNG output.
//
// Images hold colour values in [0, 1] per channel, rows from the top; they become 8-bit by rounding to
// the nearest step. Normal maps follow the receiver shader's reading: a texel holds n × 0.5 + 0.5, with
// +x to the right of the image and +y towards its top (rows are stored top first, so a height that
// grows towards the top of the image gives a normal leaning down, green below 128); a flat texel is
// (128, 128, 255).
//
// Not here: what is drawn (the drawing files), which files are written (gen_content.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/gen_content/content_math.h"

namespace orvanta::content {

struct Image {
  Image(int w, int h, int c) : width(w), height(h), channels(c), data(static_cast<std::size_t>(w) * h * c, 0.0) {}
  double& at(int x, int y, int c) { return data[(static_cast<std::size_t>(y) * width + x) * channels + c]; }
  double at(int x, int y, int c) const { return data[(static_cast<std::size_t>(y) * width + x) * channels + c]; }
  void set_rgb(int x, int y, glm::dvec3 v) {
    at(x, y, 0) = v.r;
    at(x, y, 1) = v.g;
    at(x, y, 2) = v.b;
  }
  void set_rgba(int x, int y, glm::dvec3 v, double a) {
    set_rgb(x, y, v);
    at(x, y, 3) = a;
  }

  int width;
  int height;
  int channels;  // 3 (RGB) or 4 (RGBA)
  std::vector<double> data;
};

// One height per pixel, in pixels, rows from the top.
struct HeightField {
  HeightField(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w) * h, 0.0) {}
  double& at(int x, int y) { return data[static_cast<std::size_t>(y) * width + x]; }
  double at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }

  int width;
  int height;
  std::vector<double> data;
};

enum class Edges {
  wrap,   // the field repeats: the neighbours of the last column are in the first (tiling textures)
  clamp,  // the field ends: the edge pixel stands in for the missing neighbour
};

// The tangent-space normal map (RGB) of a height field: Sobel slopes scaled by `strength`.
Image normal_map(const HeightField& heights, double strength, Edges edges);

// Calls row(y) once for every y in [0, height), spread over the machine's cores. row must write only
// what belongs to its own row; since every pixel is then computed alone, the result does not depend
// on the number of threads.
void for_each_row(int height, const std::function<void(int)>& row);

// 8-bit channel values, rounded to nearest, in the image's channel order.
std::vector<std::uint8_t> to_bytes(const Image& image);

// Writes the image as a PNG (colour type RGB or RGBA, 8 bits); returns an error text, empty on success.
std::string write_png(const std::filesystem::path& path, const Image& image);

}  // namespace orvanta::content
