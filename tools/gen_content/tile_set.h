// tile_set.h — the barrier tile set: what each of the 36 tiles of barriers.png shows, so that the
// drawing (barrier_tiles.cpp) and the map that places them (tile_map.cpp) agree on it.
//
// barriers.png is a 6 × 6 grid of 32 × 32 tiles, tile id = row × 6 + column, gid in the map = id + 1.
// Every tile's relief (and so its normal map) ends at its own border: tiles sit side by side in any
// order. Wall tiles are opaque up to their border, where they end in half a mortar joint, so that two
// neighbours meet in one whole joint; end pieces, pillars, boulders and rubble are transparent around.
#pragma once

namespace orvanta::content {

enum class TileKind {
  block,              // dressed stone blocks filling the tile: the outer wall
  brick_across,       // a brick wall running left–right through the tile
  brick_across_west,  // its west end: bricks broken off towards the left, transparent beyond
  brick_across_east,  // its east end
  brick_down,         // a brick wall running top–bottom through the tile
  brick_down_north,   // its north end (top of the tile)
  brick_down_south,   // its south end
  brick_pillar,       // a lone square of brickwork with broken edges all round
  brick_junction,     // brickwork filling the tile, where walls meet or cross
  boulder,            // one or a few large rocks
  rubble,             // a heap of small stones
};

enum class TileWear { plain, cracked, mossy, weathered };

struct TileInfo {
  TileKind kind;
  TileWear wear;
  int layout;  // which arrangement of blocks, rocks or stones (meaning depends on the kind)
};

inline constexpr int kTileSize = 32;
inline constexpr int kTileColumns = 6;
inline constexpr int kTileCount = 36;

// Row 0 and row 5: stone blocks; rows 1 and 2: brickwork; row 3: boulders; row 4: rubble.
inline constexpr TileInfo kTiles[kTileCount] = {
    {TileKind::block, TileWear::plain, 0},
    {TileKind::block, TileWear::plain, 1},
    {TileKind::block, TileWear::cracked, 2},
    {TileKind::block, TileWear::mossy, 3},
    {TileKind::block, TileWear::plain, 4},
    {TileKind::block, TileWear::weathered, 5},

    {TileKind::brick_across, TileWear::plain, 0},
    {TileKind::brick_across_west, TileWear::plain, 0},
    {TileKind::brick_across_east, TileWear::plain, 0},
    {TileKind::brick_down, TileWear::plain, 0},
    {TileKind::brick_down_north, TileWear::plain, 0},
    {TileKind::brick_down_south, TileWear::plain, 0},

    {TileKind::brick_pillar, TileWear::plain, 0},
    {TileKind::brick_junction, TileWear::plain, 0},
    {TileKind::brick_across, TileWear::cracked, 1},
    {TileKind::brick_down, TileWear::cracked, 1},
    {TileKind::brick_across, TileWear::mossy, 2},
    {TileKind::brick_down, TileWear::mossy, 2},

    {TileKind::boulder, TileWear::plain, 0},
    {TileKind::boulder, TileWear::mossy, 1},
    {TileKind::boulder, TileWear::plain, 2},
    {TileKind::boulder, TileWear::weathered, 3},
    {TileKind::boulder, TileWear::plain, 4},
    {TileKind::boulder, TileWear::mossy, 5},

    {TileKind::rubble, TileWear::plain, 0},
    {TileKind::rubble, TileWear::plain, 1},
    {TileKind::rubble, TileWear::mossy, 2},
    {TileKind::rubble, TileWear::plain, 3},
    {TileKind::rubble, TileWear::weathered, 4},
    {TileKind::rubble, TileWear::plain, 5},

    {TileKind::block, TileWear::plain, 6},
    {TileKind::block, TileWear::mossy, 7},
    {TileKind::block, TileWear::plain, 8},
    {TileKind::block, TileWear::cracked, 9},
    {TileKind::block, TileWear::weathered, 10},
    {TileKind::block, TileWear::plain, 11},
};

}  // namespace orvanta::content
