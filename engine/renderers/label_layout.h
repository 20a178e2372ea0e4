// Label layout as pure functions: splitting the string into lines, the SHRINK scale, and where
// the text block goes inside the label's content rect. No fonts here: sizes come from the
// TextRasterizer's metrics (text_rasterizer.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

enum class HorizontalTextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2 };
enum class VerticalTextAlignment : std::int32_t { Top = 0, Center = 1, Bottom = 2 };

// Splits at '\n' (a "\r\n" pair counts as one break); an empty string is one empty line.
std::vector<std::string> split_lines(std::string_view text);

// The uniform factor that makes a block of `block` size fit in `box`: at most 1 (never enlarges),
// 1 for an empty block, 0 for an empty box.
float shrink_scale(glm::vec2 block, glm::vec2 box);

// The top-left corner of a block of `block` size aligned inside `rect` (local units, y up),
// rounded to whole units so that unscaled text lands on whole pixels.
glm::vec2 place_block(const Rect& rect, glm::vec2 block, HorizontalTextAlignment horizontal,
                      VerticalTextAlignment vertical);

}  // namespace orvanta::engine
