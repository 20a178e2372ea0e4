// Tile-layer geometry on small maps read by the TMX reader: which image corner each flip brings
// to each drawn corner (from the editor's definitions: D+H a quarter turn clockwise, D+V one
// anticlockwise, H+V a half turn), where tiles land, how they are batched (one batch per tileset
// while tiles stay in their cells, runs in render order once they reach beyond them).
#include "engine/renderers/tile_layer_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/tiled/tmx_reader.h"

namespace orvanta::engine {
namespace {

// Image corners as texture coordinates of a whole texture (v = 1 at the top).
const glm::vec2 BL{0, 0}, BR{1, 0}, TR{1, 1}, TL{0, 1};

TEST(TileLayerGeometry, EachFlipShowsTheImageCornerTheEditorPutsThere) {
  const struct {
    const char* name;
    bool h, v, d;
    glm::vec2 bl, br, tr, tl;  // the image corner shown at each drawn corner
  } cases[] = {
      {"none", false, false, false, BL, BR, TR, TL},
      {"horizontal", true, false, false, BR, BL, TL, TR},
      {"vertical", false, true, false, TL, TR, BR, BL},
      {"half turn (H+V)", true, true, false, TR, TL, BL, BR},
      {"diagonal: bottom-left and top-right exchanged", false, false, true, TR, BR, BL, TL},
      {"quarter turn clockwise (D+H)", true, false, true, BR, TR, TL, BL},
      {"quarter turn anticlockwise (D+V)", false, true, true, TL, BL, BR, TR},
      {"anti-diagonal (D+H+V): top-left and bottom-right exchanged", true, true, true, BL, TL, TR, BR},
  };
  for (const auto& c : cases) {
    glm::vec2 uv[4];
    flipped_corners(0, 1, 1, 0, c.h, c.v, c.d, uv);
    EXPECT_EQ(uv[0], c.bl) << c.name;
    EXPECT_EQ(uv[1], c.br) << c.name;
    EXPECT_EQ(uv[2], c.tr) << c.name;
    EXPECT_EQ(uv[3], c.tl) << c.name;
  }
}

// Tileset "a" (gids 1-4): 2 × 2 tiles of 8 px, its image a 16 × 16 frame at (4, 0) of a 32 × 16
// texture. Tileset "b" (gids 5-6): 2 × 1 tiles in a texture of its own. Extra tilesets follow.
std::string map_text(const std::string& cells, const std::string& order = "right-down", const std::string& extra = "",
                     int width = 3, int height = 2) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"" + order + "\" width=\"" + w + "\" height=\"" +
         h + "\" tilewidth=\"8\" tileheight=\"8\">\n"
         "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\"><image source=\"a.png\" width=\"16\" height=\"16\"/></tileset>\n"
         "<tileset firstgid=\"5\" name=\"b\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" columns=\"2\"><image source=\"b.png\" width=\"16\" height=\"8\"/></tileset>\n" +
         extra + "<layer name=\"l\" width=\"" + w + "\" height=\"" + h + "\"><data encoding=\"csv\">" + cells +
         "</data></layer>\n</map>\n";
}

const std::map<std::string, TileImageFrame> kFrames = {
    {"a.png", {render::TextureHandle{1}, 32, 16, 4, 0, 16, 16}},
    {"b.png", {render::TextureHandle{2}, 16, 8, 0, 0, 16, 8}},
    {"big.png", {render::TextureHandle{3}, 32, 8, 0, 0, 32, 8}},
};

std::optional<TileImageFrame> frame_of(const tiled::Tileset&, const tiled::Image& image) {
  auto it = kFrames.find(image.source);
  if (it == kFrames.end()) return std::nullopt;
  return it->second;
}

struct Built {
  tiled::TileMap map;
  TileLayerGeometry geometry;
};

// The geometry of the map's first layer over a 24 × 16 rect centred on the origin.
Built build(const std::string& text, glm::vec2 offset = {0, 0}) {
  auto map = tiled::read_tmx(text, "t.tmx", {});
  EXPECT_TRUE(map.ok()) << map.message();
  if (!map) return {};
  const auto& layer = std::get<tiled::TileLayer>(map->layers.at(0).kind);
  TileLayerGeometry g = build_tile_layer(*map, layer.width, layer.height, layer.cells, offset, Rect{-12, -8, 24, 16}, frame_of);
  return {std::move(*map), std::move(g)};
}

TEST(TileLayerGeometry, TilesLandInTheirCellsAndEachTilesetIsOneBatch) {
  // Row 0: a1 b5 a2; row 1: b6, empty, a4.
  const Built b = build(map_text("1,5,2,\n6,0,4"));
  const TileLayerGeometry& g = b.geometry;
  EXPECT_EQ(g.tilesets, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(g.tiles, 5u);
  ASSERT_EQ(g.batches.size(), 2u);
  EXPECT_EQ(g.batches[0].tileset, 0u);
  EXPECT_EQ(g.batches[0].texture, render::TextureHandle{1});
  EXPECT_EQ(g.batches[0].quads.size(), 3u);
  EXPECT_EQ(g.batches[1].texture, render::TextureHandle{2});
  EXPECT_EQ(g.batches[1].quads.size(), 2u);

  // Cell (0, 0) at the rect's top-left; cell (2, 1) at its bottom-right.
  const TileQuad& first = g.batches[0].quads[0];
  EXPECT_EQ((std::array{first.x0, first.y0, first.x1, first.y1}), (std::array{-12.0f, 0.0f, -4.0f, 8.0f}));
  const TileQuad& last = g.batches[0].quads[2];
  EXPECT_EQ((std::array{last.x0, last.y0, last.x1, last.y1}), (std::array{4.0f, -8.0f, 12.0f, 0.0f}));
  // gid 4 is a's tile (1, 1): pixels (8, 8)-(16, 16) of the frame, (12, 8)-(20, 16) of the texture.
  EXPECT_EQ(last.uv[0], glm::vec2(12 / 32.0f, 0.0f));
  EXPECT_EQ(last.uv[2], glm::vec2(20 / 32.0f, 0.5f));
  // gid 5 is b's tile (0, 0): the left half of its texture.
  EXPECT_EQ(g.batches[1].quads[0].uv[2], glm::vec2(0.5f, 1.0f));

  // The layer's offsets move every tile, in map pixels (y down).
  const Built moved = build(map_text("1,5,2,\n6,0,4"), {2, 3});
  const TileQuad& m = moved.geometry.batches[0].quads[0];
  EXPECT_EQ((std::array{m.x0, m.y0, m.x1, m.y1}), (std::array{-10.0f, -3.0f, -2.0f, 5.0f}));
}

TEST(TileLayerGeometry, TheRenderOrderOrdersTilesButMovesNone) {
  const struct {
    const char* order;
    float first_x0, first_y0;  // where a's first tile in drawing order lies
  } cases[] = {{"right-down", -12, 0}, {"left-down", 4, 0}, {"right-up", 4, -8}, {"left-up", 4, -8}};
  for (const auto& c : cases) {
    const Built b = build(map_text("1,5,2,\n6,0,4", c.order));
    ASSERT_EQ(b.geometry.batches.size(), 2u) << c.order;
    // Batches come in the order their first tiles are drawn: "b" first where row 1 leads.
    const auto a = std::find_if(b.geometry.batches.begin(), b.geometry.batches.end(),
                                [](const TileBatch& batch) { return batch.tileset == 0; });
    ASSERT_NE(a, b.geometry.batches.end());
    const TileQuad& q = a->quads.at(0);
    EXPECT_EQ(q.x0, c.first_x0) << c.order;
    EXPECT_EQ(q.y0, c.first_y0) << c.order;
  }
}

TEST(TileLayerGeometry, TilesBeyondTheirCellsAreDrawnInRenderOrder) {
  // "big": 16 × 8 tiles on the 8 × 8 grid; row 0 holds big, a, big.
  const std::string big =
      "<tileset firstgid=\"7\" name=\"big\" tilewidth=\"16\" tileheight=\"8\" tilecount=\"2\" columns=\"2\"><image source=\"big.png\" width=\"32\" height=\"8\"/></tileset>\n";
  const Built b = build(map_text("7,1,7,\n0,0,0", "right-down", big));
  ASSERT_EQ(b.geometry.batches.size(), 3u) << "one batch per run: big, a, big";
  EXPECT_EQ(b.geometry.batches[0].tileset, 2u);
  EXPECT_EQ(b.geometry.batches[1].tileset, 0u);
  EXPECT_EQ(b.geometry.batches[2].tileset, 2u);
  // Anchored at its cell's bottom-left, growing right at its own width.
  const TileQuad& q = b.geometry.batches[0].quads[0];
  EXPECT_EQ((std::array{q.x0, q.y0, q.x1, q.y1}), (std::array{-12.0f, 0.0f, 4.0f, 8.0f}));

  // Turned a quarter (D+H), it is 8 wide and 16 high, still from its cell's bottom-left.
  const Built turned = build(map_text("0,0,0,\n2684354567,0,0", "right-down", big));
  const TileQuad& t = turned.geometry.batches.at(0).quads.at(0);
  EXPECT_EQ((std::array{t.x0, t.y0, t.x1, t.y1}), (std::array{-12.0f, -8.0f, -4.0f, 8.0f}));
}

TEST(TileLayerGeometry, TilesWhoseImageHasNoFrameAreLeftOut) {
  const std::string orphan =
      "<tileset firstgid=\"7\" name=\"c\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\" columns=\"1\"><image source=\"c.png\" width=\"8\" height=\"8\"/></tileset>\n";
  const Built b = build(map_text("7,1,0,\n0,0,7", "right-down", orphan));
  EXPECT_EQ(b.geometry.tiles, 1u);
  EXPECT_EQ(b.geometry.tilesets, (std::vector<std::size_t>{0}));
}

}  // namespace
}  // namespace orvanta::engine
