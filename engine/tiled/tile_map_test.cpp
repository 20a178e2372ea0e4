// The tile map's own helpers: gid flags, which tileset a tile id falls in, tile rectangles in a
// tileset image, the render orders' cell sequence and the composition of nested groups.
#include "engine/tiled/tile_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tiled/tile_gid.h"

namespace {

using namespace orvanta::tiled;

TEST(TileGid, SplitsFlagsFromTheIdAndJoinsThemBack) {
  struct Case {
    std::uint32_t raw;
    TileGid gid;
  };
  // Hexadecimal 25 is 37 and 11A is 282, so the rows carry the same ids with different top bits.
  // 0x6000011A sets bits 30 and 29, vertical and diagonal. The last row fills all 28 id bits to
  // show that none of them is taken for a flag.
  const std::vector<Case> cases = {
      {0, {0, false, false, false}},
      {37, {37, false, false, false}},
      {0x80000025u, {37, true, false, false}},
      {0x40000025u, {37, false, true, false}},
      {0x20000025u, {37, false, false, true}},
      {0xE0000001u, {1, true, true, true}},
      {0x6000011Au, {282, false, true, true}},
      {0x0FFFFFFFu, {0x0FFFFFFF, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_gid(c.raw), c.gid) << std::hex << c.raw;
    EXPECT_EQ(join_gid(c.gid), c.raw) << std::hex << c.raw;
  }
  // The hexagonal 120° bit never reaches the tile id.
  EXPECT_EQ(split_gid(0x10000005u).id, 5u);
  // The leading 9 sets bits 31 and 28: the flip survives and the hexagonal bit is dropped. Joining
  // would give 0x80000005, not the raw value, so these two inputs are only split and stay out of
  // the round-trip table.
  EXPECT_EQ(split_gid(0x90000005u), (TileGid{5, true, false, false}));
}

TEST(TileMap, TileIdsFallInTheTilesetWithTheLargestFirstGidAtOrBelowThem) {
  TileMap map;
  for (std::uint32_t first : {1u, 37u, 100u}) {
    Tileset t;
    t.first_gid = first;
    map.tilesets.push_back(t);
  }
  // Pairs of id and expected first_gid, on both sides of each boundary: 36 is the last id before
  // the second set and 37 its first. 5000 still falls in the last set, because the lookup does not
  // check the tile count.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
      {1, 1}, {36, 1}, {37, 37}, {99, 37}, {100, 100}, {5000, 100}};
  for (auto [id, first] : cases) {
    ASSERT_NE(map.tileset_for(id), nullptr) << id;
    EXPECT_EQ(map.tileset_for(id)->first_gid, first) << id;
  }
  EXPECT_EQ(map.tileset_for(0), nullptr);
  // With the lowest set now starting at 5, id 4 lies below every set.
  map.tilesets.front().first_gid = 5;
  EXPECT_EQ(map.tileset_for(4), nullptr);
}

TEST(Tileset, TileRectanglesApplyMarginSpacingAndColumns) {
  // The desert example's layout: 8 columns of 32 px tiles, 1 px margin, 1 px spacing.
  Tileset t;
  t.tile_width = t.tile_height = 32;
  t.margin = t.spacing = 1;
  t.columns = 8;
  t.tile_count = 48;
  t.image = Image{"tmw_desert_spacing.png", 265, 199, std::nullopt};
  EXPECT_EQ(t.source_rect(0), (TileRect{1, 1, 32, 32}));
  EXPECT_EQ(t.source_rect(7), (TileRect{232, 1, 32, 32}));
  EXPECT_EQ(t.source_rect(9), (TileRect{34, 34, 32, 32}));
  // Tile 47 is column 7 of row 5, and each step is 32 + 1 px: x = 1 + 7 * 33 = 232, y = 1 + 5 * 33
  // = 166.
  EXPECT_EQ(t.source_rect(47), (TileRect{232, 166, 32, 32}));
  EXPECT_TRUE(t.has_tile(47));
  EXPECT_FALSE(t.has_tile(48));

  // An image collection: its <tile>s, with gaps, and their own sub-rectangles.
  Tileset collection;
  collection.tile_width = 160;
  collection.tile_height = 208;
  TilesetTile a, b;
  a.id = 0;
  a.image = Image{"squirrel.png", 1024, 1024, std::nullopt};
  a.image_rect = TileRect{1, 1, 16, 16};
  b.id = 6;
  b.image = Image{"tree.png", 160, 208, std::nullopt};
  // The vector must be in increasing id order, since find_tile searches it by halves.
  collection.tiles = {a, b};
  EXPECT_TRUE(collection.has_tile(6));
  EXPECT_FALSE(collection.has_tile(3));
  // The sub-rectangle wins over the 1024 × 1024 image; tile 6 has none and takes its whole image.
  EXPECT_EQ(collection.source_rect(0), (TileRect{1, 1, 16, 16}));
  EXPECT_EQ(collection.source_rect(6), (TileRect{0, 0, 160, 208}));
}

TEST(RenderOrder, ChangesOnlyTheSequenceOfCells) {
  // A 3 × 2 layer: cells 0 1 2 / 3 4 5.
  const std::vector<std::pair<RenderOrder, std::vector<std::size_t>>> cases = {
      {RenderOrder::RightDown, {0, 1, 2, 3, 4, 5}},
      {RenderOrder::RightUp, {3, 4, 5, 0, 1, 2}},
      {RenderOrder::LeftDown, {2, 1, 0, 5, 4, 3}},
      {RenderOrder::LeftUp, {5, 4, 3, 2, 1, 0}},
  };
  for (const auto& [order, expected] : cases) {
    std::vector<std::size_t> got;
    // For RightUp, k = 0 gives row 0, mirrored to row 1, hence cell 3.
    for (std::size_t k = 0; k < 6; ++k) got.push_back(cell_in_render_order(order, 3, 2, k));
    EXPECT_EQ(got, expected) << static_cast<int>(order);
  }
}

TEST(ComposeLayers, GroupsAddOffsetsAndMultiplyOpacityTintAndParallax) {
  TileMap map;
  GroupLayer outer;
  outer.offset_x = 10;
  outer.opacity = 0.5;
  outer.tint = Color{255, 128, 0, 255};
  outer.parallax_x = 0.5;
  GroupLayer inner;
  inner.offset_x = 5;
  inner.offset_y = -2;
  inner.opacity = 0.5;
  inner.visible = false;
  TileLayer leaf;
  leaf.name = "deep";
  leaf.offset_y = 1;
  leaf.tint = Color{128, 255, 255, 255};
  leaf.parallax_x = 0.5;
  // Layers are copied into their parents, so each must be finished before it is pushed: the leaf
  // into inner, inner into outer, outer into the map.
  inner.layers.push_back(Layer{leaf});
  outer.layers.push_back(Layer{inner});
  ObjectGroup top;
  top.name = "top";
  map.layers.push_back(Layer{outer});
  map.layers.push_back(Layer{top});

  const std::vector<ComposedLayer> layers = compose_layers(map);
  ASSERT_EQ(layers.size(), 2u);
  const ComposedLayer& deep = layers[0];
  EXPECT_EQ(deep.layer->base().name, "deep");
  // The leaf itself is visible; the hidden inner group is what turns it off.
  EXPECT_FALSE(deep.visible);
  EXPECT_DOUBLE_EQ(deep.opacity, 0.25);
  EXPECT_DOUBLE_EQ(deep.offset_x, 15);
  EXPECT_DOUBLE_EQ(deep.offset_y, -1);
  EXPECT_DOUBLE_EQ(deep.parallax_x, 0.25);
  // Red is 255 * 128 and green 128 * 255, both giving 128; the outer group's blue of 0 wipes out
  // the leaf's 255.
  EXPECT_EQ(deep.tint, (Color{128, 128, 0, 255}));
  EXPECT_EQ(layers[1].layer->base().name, "top");
  EXPECT_TRUE(layers[1].visible);
  // No tint anywhere on the path stays absent rather than becoming white.
  EXPECT_FALSE(layers[1].tint.has_value());
}

}  // namespace
