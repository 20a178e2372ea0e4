// Node paths: how the engine names one node of a tree in error messages and in the references
// that a saved scene stores. A path is the chain of node names from a root node down, joined by
// "/": "Canvas/UI2D/pre". Several siblings may share a name; the second and later of them carry
// their occurrence among equally named siblings: "GameObjects/障碍物[3]" is the fourth child of
// GameObjects named 障碍物. Inside a name, "\", "/" and "[" are written as "\\", "\/" and "\[".
// A node without a name always carries its occurrence: "Canvas/[0]" is the first unnamed child of
// Canvas, so every node of a tree has a path. The same segment syntax names one of several equal
// components on a node: "cc.Widget[1]".
// Pure text handling; finding the node is Node::find_path().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvanta::engine {

struct PathSegment {
  std::string name;
  std::size_t occurrence = 0;  // 0: the first sibling of that name

  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};

// One segment as written in a path: the escaped name, plus "[k]" when occurrence k is not 0 or
// the name is empty.
std::string format_path_segment(std::string_view name, std::size_t occurrence = 0);

// Splits a path into segments; fails on an empty path, an empty segment or a malformed "[k]".
Result<std::vector<PathSegment>> parse_node_path(std::string_view path);

// Parses a single segment (no unescaped "/" allowed).
Result<PathSegment> parse_path_segment(std::string_view segment);

}  // namespace orvanta::engine
