// tile_map.h — the demonstration's tile map: where the barrier tiles stand, and the map as a TMX
// document (XML, map version "1.0") that refers to barriers.png and ground.png beside it.
//
// The map is 30 × 30 tiles of 32 × 32 pixels. Layer "floor" holds the ground tile (gid 37) in every
// cell; layer "barrier" holds a closed frame (rows 0, 1 and 29, columns 0 and 29) of stone blocks and,
// inside it, scattered brick walls, boulders and rubble, 463 cells in all. The empty cells inside form
// one connected region that holds the two points of the object group "players" (SpawnPoint in cell
// (4, 28), SuccessPoint in cell (20, 2)). Layer data is base64 of zlib-compressed (level 9)
// little-endian 32-bit gids, row by row from the top; no gid carries flip flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::content {

inline constexpr int kMapSize = 30;              // tiles in each direction
inline constexpr std::uint32_t kGroundGid = 37;  // first gid of the tileset "ground"
inline constexpr int kBarrierCells = 463;

// The gids of layer "barrier", kMapSize × kMapSize from the top-left cell, row by row; 0 is empty.
std::vector<std::uint32_t> barrier_layer();

// The whole TMX document.
std::string tile_map_tmx();

}  // namespace orvanta::content
