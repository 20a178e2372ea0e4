/*
 * Does the label's arithmetic without keeping state: cutting text into lines, finding the shrink
 * factor and placing the block with y up.
 */
#include "engine/renderers/label_layout.h"

#include <algorithm>
#include <cmath>

namespace orvanta::engine {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Tested after the line is added, so "trailing\n" still yields its empty last line.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

float shrink_scale(glm::vec2 block, glm::vec2 box) {
  // Written as a negation so that NaN counts as an empty box too.
  if (!(box.x > 0) || !(box.y > 0)) return 0.0f;
  float scale = 1.0f;
  // The strict test also keeps a zero block size out of the division. A 400 × 80 block in 100 × 40
  // takes min(0.25, 0.5) = 0.25.
  if (block.x > box.x) scale = std::min(scale, box.x / block.x);
  if (block.y > box.y) scale = std::min(scale, box.y / block.y);
  return scale;
}

glm::vec2 place_block(const Rect& rect, glm::vec2 block, HorizontalTextAlignment horizontal,
                      VerticalTextAlignment vertical) {
  float left = rect.x;
  if (horizontal == HorizontalTextAlignment::Center) left = rect.x + (rect.width - block.x) * 0.5f;
  if (horizontal == HorizontalTextAlignment::Right) left = rect.x + rect.width - block.x;
  const float top_of_rect = rect.y + rect.height;
  float top = top_of_rect;
  // Rect y -16, height 32 and block height 20 give 16 - 6 = 10.
  if (vertical == VerticalTextAlignment::Center) top = top_of_rect - (rect.height - block.y) * 0.5f;
  if (vertical == VerticalTextAlignment::Bottom) top = rect.y + block.y;
  return {std::round(left), std::round(top)};
}

}  // namespace orvanta::engine
