// Render layers: a node's layer is one 32-bit mask value; a camera draws a node when its
// visibility mask shares a bit with it. This header names the engine's built-in layers and keeps
// the table of named layers, to which the project settings add their custom layers (bits 0 to 19).
// It does not decide what is drawn; the cameras do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta::engine {

namespace layers {
inline constexpr std::uint32_t NONE = 0;
inline constexpr std::uint32_t IGNORE_RAYCAST = 1u << 20;
inline constexpr std::uint32_t GIZMOS = 1u << 21;
inline constexpr std::uint32_t EDITOR = 1u << 22;
inline constexpr std::uint32_t UI_3D = 1u << 23;
inline constexpr std::uint32_t SCENE_GIZMO = 1u << 24;
inline constexpr std::uint32_t UI_2D = 1u << 25;
inline constexpr std::uint32_t PROFILER = 1u << 28;
inline constexpr std::uint32_t DEFAULT = 1u << 30;
inline constexpr std::uint32_t ALL = 0xffffffffu;
}  // namespace layers

// The named layers: the built-in ones above plus the project's custom layers.
class LayerTable {
 public:
  LayerTable();  // holds the built-in layers

  // Adds a custom layer on `bit` (0 to 19); the name and the bit must both be free.
  Status add_custom(std::string name, int bit);
  // The mask value of a named layer, or 0 when no layer has that name.
  std::uint32_t mask_of(std::string_view name) const;
  // The name of the layer with exactly this mask value, or "" when there is none.
  std::string_view name_of(std::uint32_t mask) const;

 private:
  struct Entry {
    std::string name;
    std::uint32_t mask;
  };
  std::vector<Entry> entries_;
};

}  // namespace orvanta::engine
