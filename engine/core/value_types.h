// Small value types that components store and the scene format writes: an 8-bit RGBA colour and
// a 2D size. Vectors are glm's (glm::vec2, glm::vec3). Plain data, no behaviour beyond equality.
#pragma once

#include <cstdint>

namespace orvanta::engine {

// 8 bits per channel; components keep colours like this and divide by 255 only for the GPU.
struct Color {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  friend bool operator==(const Color&, const Color&) = default;
};

// Width and height in design units.
struct Size {
  float width = 0;
  float height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace orvanta::engine
