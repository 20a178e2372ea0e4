// A TMX cell or tile object's global tile id: its top four bits are flags, the rest the tile id.
// Splits a raw value into the tile id and its flips, and puts them back together.
//
// Bit 31 flips horizontally, bit 30 vertically, bit 29 diagonally (swaps x and y). Bit 28 only
// means something on hexagonal maps, which the reader refuses; it is cleared with the others, so
// a tile id never carries it. Drawing applies the diagonal flip first, then horizontal, then
// vertical: D+H is a quarter turn clockwise, H+V a half turn, D+V a quarter turn anticlockwise.
// Needs nothing but <cstdint>.
#pragma once

#include <cstdint>

namespace orvanta::tiled {

inline constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
inline constexpr std::uint32_t kFlipVertical = 0x40000000u;
inline constexpr std::uint32_t kFlipDiagonal = 0x20000000u;
inline constexpr std::uint32_t kHexRotation120 = 0x10000000u;
inline constexpr std::uint32_t kGidFlagMask = 0xF0000000u;

struct TileGid {
  std::uint32_t id = 0;  // 0 = empty cell
  bool flip_horizontal = false;
  bool flip_vertical = false;
  bool flip_diagonal = false;

  bool operator==(const TileGid&) const = default;
};

// The tile id and the flips of a raw cell value.
constexpr TileGid split_gid(std::uint32_t raw) {
  return {raw & ~kGidFlagMask, (raw & kFlipHorizontal) != 0, (raw & kFlipVertical) != 0,
          (raw & kFlipDiagonal) != 0};
}

// The raw cell value of a tile id (its top four bits ignored) with these flips.
constexpr std::uint32_t join_gid(TileGid gid) {
  return (gid.id & ~kGidFlagMask) | (gid.flip_horizontal ? kFlipHorizontal : 0u) |
         (gid.flip_vertical ? kFlipVertical : 0u) | (gid.flip_diagonal ? kFlipDiagonal : 0u);
}

}  // namespace orvanta::tiled
