// Widget layout as a pure function: where a node goes, and how large it becomes, when it is
// aligned to edges or centres of its parent's content rect. Pure arithmetic; the Widget
// component (widget.h) feeds it from the nodes and writes the result back.
//
// Per axis: one edge flag places the node's matching edge at the margin from the parent's edge;
// both edge flags (LEFT+RIGHT, TOP+BOT) also stretch the node's size to the parent's size less
// both margins (never below 0); the centre flag (CENTER, MID) places the node's centre at the
// offset from the parent's centre, and wins over edge flags on its axis. An axis without flags
// keeps the node's position and size. The node's scale counts for its extent in the parent; a
// negative scale mirrors the anchor. Rotation is not taken into account.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace orvanta::engine {

namespace align {
inline constexpr std::uint32_t TOP = 1;
inline constexpr std::uint32_t MID = 2;
inline constexpr std::uint32_t BOT = 4;
inline constexpr std::uint32_t LEFT = 8;
inline constexpr std::uint32_t CENTER = 16;
inline constexpr std::uint32_t RIGHT = 32;
}  // namespace align

struct WidgetMargins {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  float horizontal_center = 0;  // offset of the node's centre from the parent's, to the right
  float vertical_center = 0;    // upwards
};

struct WidgetLayoutInput {
  glm::vec2 parent_size{0.0f};
  glm::vec2 parent_anchor{0.5f};
  glm::vec2 size{0.0f};          // the node's content size
  glm::vec2 anchor{0.5f};
  glm::vec2 scale{1.0f};
  glm::vec2 position{0.0f};      // the node's current position, kept on axes without flags
  std::uint32_t flags = 0;
  WidgetMargins margins;
};

struct WidgetLayout {
  glm::vec2 position{0.0f};      // in the parent's frame
  glm::vec2 size{0.0f};          // the node's new content size
};

WidgetLayout layout_widget(const WidgetLayoutInput& in);

}  // namespace orvanta::engine
