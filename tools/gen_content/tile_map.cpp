// The layout of the tile map's layer "barrier" and the TMX text. Pieces are placed one after another
// from a seeded sequence: straight brick walls of two to six cells, walls with a corner, and clusters
// of one to four rocks. A piece is refused when it would leave the frame, cover a cell already taken,
// come within a cell of the two object points, touch another piece side on (pieces may meet corner to
// corner and may lean on the frame) or cut the empty cells into more than one region; the last piece is
// shortened so that exactly 463 cells are filled. Tiles are then chosen from what each cell is and
// which of its neighbours continue it, so that walls have ends where they stop and junctions where
// they meet.
#include "tools/gen_content/tile_map.h"

#include <array>
#include <utility>

#include <zlib.h>

#include "tools/gen_content/content_math.h"
#include "tools/gen_content/text_encoding.h"
#include "tools/gen_content/tile_set.h"

namespace orvanta::content {
namespace {

enum class Cell { empty, frame, wall, rock };

struct Grid {
  std::array<Cell, kMapSize * kMapSize> cells{};
  std::array<int, kMapSize * kMapSize> piece{};    // which piece covers the cell, -1 for none or the frame
  std::array<bool, kMapSize * kMapSize> across{};  // wall cells: run left–right (else top–bottom)
  std::array<bool, kMapSize * kMapSize> corner{};  // wall cells where a wall turns

  Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y * kMapSize + x)]; }
  Cell at(int x, int y) const { return cells[static_cast<std::size_t>(y * kMapSize + x)]; }
  int& piece_at(int x, int y) { return piece[static_cast<std::size_t>(y * kMapSize + x)]; }
};

struct Point {
  int x, y;
};
// The object points' cells (map pixels (143, 914) and (655, 80)).
constexpr Point kSpawnCell{4, 28};
constexpr Point kSuccessCell{20, 2};

bool inside_frame(int x, int y) { return x >= 1 && x <= kMapSize - 2 && y >= 2 && y <= kMapSize - 2; }

bool near_point(int x, int y) {
  for (Point p : {kSpawnCell, kSuccessCell}) {
    if (std::abs(x - p.x) <= 1 && std::abs(y - p.y) <= 1) return true;
  }
  return false;
}

// Every empty cell reachable from the spawn cell through empty cells side on?
bool empty_connected(const Grid& g) {
  std::array<bool, kMapSize * kMapSize> seen{};
  std::vector<Point> stack = {kSpawnCell};
  seen[static_cast<std::size_t>(kSpawnCell.y * kMapSize + kSpawnCell.x)] = true;
  int reached = 0;
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    ++reached;
    const Point next[] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
    for (Point n : next) {
      if (n.x < 0 || n.y < 0 || n.x >= kMapSize || n.y >= kMapSize) continue;
      const std::size_t i = static_cast<std::size_t>(n.y * kMapSize + n.x);
      if (seen[i] || g.cells[i] != Cell::empty) continue;
      seen[i] = true;
      stack.push_back(n);
    }
  }
  int empty = 0;
  for (Cell c : g.cells) empty += c == Cell::empty ? 1 : 0;
  return reached == empty;
}

struct Piece {
  Cell kind;
  std::vector<Point> cells;
  std::vector<bool> across;
  int corner = -1;  // index of the cell where a wall turns
};

Piece make_piece(Random& random, bool crowded) {
  Piece p;
  const int x = 1 + static_cast<int>(random.next() % (kMapSize - 2));
  const int y = 2 + static_cast<int>(random.next() % (kMapSize - 3));
  const double roll = crowded ? 1.0 : random.uniform();
  if (roll < 0.62) {
    // A straight wall, or one that turns once.
    p.kind = Cell::wall;
    bool across = random.uniform() < 0.5;
    const int length = 2 + static_cast<int>(random.next() % 5u);
    const bool turns = roll < 0.2;
    const int turn_at = turns ? 1 + static_cast<int>(random.next() % static_cast<unsigned>(length - 1)) : -1;
    const int second = turns ? 2 + static_cast<int>(random.next() % 3u) : 0;
    const int sign_a = random.uniform() < 0.5 ? 1 : -1;
    const int sign_b = random.uniform() < 0.5 ? 1 : -1;
    int cx = x;
    int cy = y;
    for (int i = 0; i < length; ++i) {
      p.cells.push_back({cx, cy});
      p.across.push_back(across);
      if (i == turn_at) break;
      if (across)
        cx += sign_a;
      else
        cy += sign_a;
    }
    if (turns) {
      p.corner = static_cast<int>(p.cells.size()) - 1;
      across = !across;
      for (int i = 0; i < second; ++i) {
        if (across)
          cx += sign_b;
        else
          cy += sign_b;
        p.cells.push_back({cx, cy});
        p.across.push_back(across);
      }
    }
  } else {
    // A cluster of rocks grown from one cell.
    p.kind = Cell::rock;
    const int count = 1 + static_cast<int>(random.next() % (crowded ? 2u : 4u));
    p.cells.push_back({x, y});
    p.across.push_back(false);
    while (static_cast<int>(p.cells.size()) < count) {
      const Point from = p.cells[random.next() % p.cells.size()];
      const Point steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      const Point s = steps[random.next() % 4u];
      const Point n{from.x + s.x, from.y + s.y};
      bool known = false;
      for (Point c : p.cells) known = known || (c.x == n.x && c.y == n.y);
      if (!known) {
        p.cells.push_back(n);
        p.across.push_back(false);
      }
    }
  }
  return p;
}

bool fits(const Grid& g, const Piece& p, int id, bool crowded) {
  for (Point c : p.cells) {
    if (!inside_frame(c.x, c.y) || g.at(c.x, c.y) != Cell::empty || near_point(c.x, c.y)) return false;
    if (crowded) continue;
    const Point side[] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    for (Point n : side) {
      const int other = g.piece[static_cast<std::size_t>(n.y * kMapSize + n.x)];
      if (other >= 0 && other != id) return false;
    }
  }
  return true;
}

Grid build_grid() {
  Grid g;
  g.piece.fill(-1);
  int filled = 0;
  for (int y = 0; y < kMapSize; ++y) {
    for (int x = 0; x < kMapSize; ++x) {
      if (y <= 1 || y == kMapSize - 1 || x == 0 || x == kMapSize - 1) {
        g.at(x, y) = Cell::frame;
        ++filled;
      }
    }
  }
  Random random(0x7113A9ull);
  int id = 0;
  // Once pieces no longer find room apart from each other, the rest is rubble and boulders that may
  // pile against walls and other rocks.
  int misses = 0;
  bool crowded = false;
  while (filled < kBarrierCells) {
    Piece p = make_piece(random, crowded);
    const int room = kBarrierCells - filled;
    if (static_cast<int>(p.cells.size()) > room) {
      p.cells.resize(static_cast<std::size_t>(room));
      p.across.resize(static_cast<std::size_t>(room));
      if (p.corner >= room) p.corner = -1;
    }
    if (!fits(g, p, id, crowded)) {
      crowded = crowded || ++misses > 5000;
      continue;
    }
    for (std::size_t i = 0; i < p.cells.size(); ++i) {
      const Point c = p.cells[i];
      g.at(c.x, c.y) = p.kind;
      g.piece_at(c.x, c.y) = id;
      g.across[static_cast<std::size_t>(c.y * kMapSize + c.x)] = p.across[i];
      g.corner[static_cast<std::size_t>(c.y * kMapSize + c.x)] = static_cast<int>(i) == p.corner;
    }
    if (!empty_connected(g)) {
      for (Point c : p.cells) {
        g.at(c.x, c.y) = Cell::empty;
        g.piece_at(c.x, c.y) = -1;
      }
      crowded = crowded || ++misses > 5000;
      continue;
    }
    misses = 0;
    filled += static_cast<int>(p.cells.size());
    ++id;
  }
  return g;
}

std::vector<std::uint32_t> choose_tiles(const Grid& g) {
  // Tile ids by what they show (tile_set.h).
  auto ids_of = [](TileKind kind) {
    std::vector<int> ids;
    for (int i = 0; i < kTileCount; ++i) {
      if (kTiles[i].kind == kind) ids.push_back(i);
    }
    return ids;
  };
  auto choose = [](Random& random, const std::vector<int>& ids, double plain_bias) {
    // Plain tiles more often than worn ones, so that cracks and moss stay occasional.
    std::vector<int> plain;
    for (int id : ids) {
      if (kTiles[id].wear == TileWear::plain) plain.push_back(id);
    }
    const std::vector<int>& from = random.uniform() < plain_bias && !plain.empty() ? plain : ids;
    return static_cast<std::uint32_t>(from[random.next() % from.size()]) + 1u;
  };
  const std::vector<int> blocks = ids_of(TileKind::block);
  const std::vector<int> across = ids_of(TileKind::brick_across);
  const std::vector<int> down = ids_of(TileKind::brick_down);
  const std::vector<int> boulders = ids_of(TileKind::boulder);
  const std::vector<int> rubble = ids_of(TileKind::rubble);
  const auto single = [&](TileKind kind) { return static_cast<std::uint32_t>(ids_of(kind).front()) + 1u; };

  Random random(0x711E5ull);
  std::vector<std::uint32_t> gids(static_cast<std::size_t>(kMapSize * kMapSize), 0u);
  for (int y = 0; y < kMapSize; ++y) {
    for (int x = 0; x < kMapSize; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kMapSize + x);
      switch (g.at(x, y)) {
        case Cell::empty: break;
        case Cell::frame: gids[i] = choose(random, blocks, 0.3); break;
        case Cell::rock:
          gids[i] = random.uniform() < 0.55 ? choose(random, boulders, 0.0) : choose(random, rubble, 0.0);
          break;
        case Cell::wall: {
          // A neighbour continues the wall when it is wall of the same piece, or the frame in the
          // direction the wall runs (the wall then leans on it).
          const bool run_across = g.across[i] || g.corner[i];
          const bool run_down = !g.across[i] || g.corner[i];
          auto continues = [&](int nx, int ny, bool along) {
            if (g.at(nx, ny) == Cell::frame) return along;
            return g.at(nx, ny) == Cell::wall && g.piece[static_cast<std::size_t>(ny * kMapSize + nx)] == g.piece[i];
          };
          const bool west = continues(x - 1, y, run_across);
          const bool east = continues(x + 1, y, run_across);
          const bool north = continues(x, y - 1, run_down);
          const bool south = continues(x, y + 1, run_down);
          const bool h = west || east;
          const bool v = north || south;
          if (h && v)
            gids[i] = single(TileKind::brick_junction);
          else if (h)
            gids[i] = west && east ? choose(random, across, 0.6)
                      : east       ? single(TileKind::brick_across_west)
                                   : single(TileKind::brick_across_east);
          else if (v)
            gids[i] = north && south ? choose(random, down, 0.6)
                      : south        ? single(TileKind::brick_down_north)
                                     : single(TileKind::brick_down_south);
          else
            gids[i] = single(TileKind::brick_pillar);
          break;
        }
      }
    }
  }
  return gids;
}

std::string layer_data(const std::vector<std::uint32_t>& gids) {
  std::vector<std::uint8_t> raw;
  for (std::uint32_t gid : gids) {
    for (int b = 0; b < 4; ++b) raw.push_back(static_cast<std::uint8_t>(gid >> (8 * b)));
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(size);
  return base64(packed);
}

std::string property(const char* indent, const char* name) {
  return std::string(indent) + "<properties>\n" + indent + " <property name=\"" + name + "\" value=\"true\"/>\n" +
         indent + "</properties>\n";
}

}  // namespace

std::vector<std::uint32_t> barrier_layer() { return choose_tiles(build_grid()); }

std::string tile_map_tmx() {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  t += "<map version=\"1.0\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"30\" height=\"30\" "
       "tilewidth=\"32\" tileheight=\"32\" nextobjectid=\"3\">\n";
  t +=
      " <tileset firstgid=\"1\" name=\"barriers\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"36\" columns=\"6\">\n";
  t += "  <image source=\"barriers.png\" width=\"192\" height=\"192\"/>\n";
  for (int id = 0; id < kTileCount; ++id) {
    t += "  <tile id=\"" + std::to_string(id) + "\">\n" + property("   ", "barrier") + "  </tile>\n";
  }
  t += " </tileset>\n";
  t += " <tileset firstgid=\"37\" name=\"ground\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" columns=\"1\">\n";
  t += "  <image source=\"ground.png\" width=\"32\" height=\"32\"/>\n";
  t += "  <tile id=\"0\">\n" + property("   ", "floor") + "  </tile>\n";
  t += " </tileset>\n";
  const std::vector<std::uint32_t> floor(static_cast<std::size_t>(kMapSize * kMapSize), kGroundGid);
  const std::pair<const char*, std::vector<std::uint32_t>> layers[] = {{"floor", floor}, {"barrier", barrier_layer()}};
  for (const auto& [name, gids] : layers) {
    t += std::string(" <layer name=\"") + name + "\" width=\"30\" height=\"30\">\n";
    t += property("  ", name);
    t += "  <data encoding=\"base64\" compression=\"zlib\">\n   " + layer_data(gids) + "\n  </data>\n";
    t += " </layer>\n";
  }
  t += " <objectgroup name=\"players\" visible=\"0\">\n";
  t += "  <object id=\"1\" name=\"SpawnPoint\" x=\"143\" y=\"914\">\n   <ellipse/>\n  </object>\n";
  t += "  <object id=\"2\" name=\"SuccessPoint\" x=\"655\" y=\"80\">\n   <ellipse/>\n  </object>\n";
  t += " </objectgroup>\n";
  t += "</map>\n";
  return t;
}

}  // namespace orvanta::content
