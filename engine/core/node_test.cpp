// Node transforms (composition order, caching) and node paths (duplicate names, escaping).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/node_path.h"
#include "engine/core/scene.h"

namespace orvanta::engine {
namespace {

// The defaults form the identity transform, so a case spells out only the values it is about.
struct Transform {
  glm::vec3 position{0.0f};
  float rotation = 0;
  glm::vec3 scale{1.0f};
};

struct WorldCase {
  const char* name;
  std::vector<Transform> chain;  // root first; the last is the node under test
  glm::vec2 world_position;
  float world_rotation;
};

// In the three-level case, (10, 0) turned by 30 degrees gives (8.66, 5). The last offset (5, 0) is
// turned by 30 + 60 = 90 degrees into (0, 5), which makes (8.66, 10). The last node's own -45
// leaves its position alone and only brings the rotation to 45.
const WorldCase kWorldCases[] = {
    {"TranslatedParent", {{{100, 50, 0}}, {{10, 5, 0}}}, {110, 55}, 0},
    {"RotatedParentTurnsTheChildsOffset", {{{100, 50, 0}, 90}, {{10, 0, 0}}}, {100, 60}, 90},
    {"ScaledParentScalesTheChildsOffset", {{{0, 0, 0}, 0, {2, 3, 1}}, {{10, 10, 0}}}, {20, 30}, 0},
    // Scale applies in the parent's own axes before its rotation: (10, 0) → (20, 0) → (0, 20).
    {"ScaleBeforeRotation", {{{0, 0, 0}, 90, {2, 1, 1}}, {{10, 0, 0}}}, {0, 20}, 90},
    {"MirroredParent", {{{0, 0, 0}, 0, {-1, 1, 1}}, {{10, 4, 0}}}, {-10, 4}, 0},
    {"RotationsAddUpTheChain", {{{0, 0, 0}, 30}, {{10, 0, 0}, 60}, {{5, 0, 0}, -45}},
     {10 * 0.8660254f, 10 * 0.5f + 5}, 45},
    {"ClockwiseIsNegative", {{{0, 0, 0}, -90}, {{0, 10, 0}}}, {10, 0}, -90},
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const WorldCase& c, std::ostream* os) { *os << c.name; }

class WorldTransformTest : public ::testing::TestWithParam<WorldCase> {};

TEST_P(WorldTransformTest, ComposesParentTimesLocal) {
  Node* parent = nullptr;
  auto top = std::make_unique<Node>("top");
  Node* node = top.get();
  for (std::size_t i = 0; i < GetParam().chain.size(); ++i) {
    // The first entry configures the free top node; each later one becomes a child of the node
    // before it, so node ends as the last in the chain.
    if (i > 0) {
      parent = node;
      node = &parent->create_child("n" + std::to_string(i));
    }
    const Transform& t = GetParam().chain[i];
    node->set_position(t.position);
    node->set_rotation(t.rotation);
    node->set_scale(t.scale);
  }
  EXPECT_NEAR(node->world_position().x, GetParam().world_position.x, 1e-4);
  EXPECT_NEAR(node->world_position().y, GetParam().world_position.y, 1e-4);
  EXPECT_FLOAT_EQ(node->world_rotation(), GetParam().world_rotation);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Chains, WorldTransformTest, ::testing::ValuesIn(kWorldCases),
                         [](const ::testing::TestParamInfo<WorldCase>& info) { return info.param.name; });

TEST(NodeTransform, CachedWorldMatrixFollowsEveryAncestorChange) {
  Node root("root");
  Node& mid = root.create_child("mid");
  Node& leaf = mid.create_child("leaf");
  leaf.set_position({10, 0, 0});
  EXPECT_EQ(leaf.world_position(), glm::vec3(10, 0, 0));  // caches leaf and mid
  // The leaf was cached by the read above, so the new value 5 + 10 = 15 shows that the dirty flag
  // travelled through mid.
  root.set_position({5, 0, 0});
  EXPECT_EQ(leaf.world_position(), glm::vec3(15, 0, 0));
  EXPECT_EQ(mid.world_position(), glm::vec3(5, 0, 0));
  // Mid's scale stretches the leaf's offset but not mid's own position: 5 + 3 * 10 = 35.
  mid.set_scale({3, 3, 1});
  EXPECT_EQ(leaf.world_position(), glm::vec3(35, 0, 0));
  // A second change while the subtree is already dirty must still reach the leaf.
  root.set_position({0, 0, 0});
  mid.set_position({1, 0, 0});
  // The root's change had already marked mid dirty, so mid's setter stops at the flag, yet its new
  // position counts: 0 + 1 + 3 * 10 = 31.
  EXPECT_EQ(leaf.world_position(), glm::vec3(31, 0, 0));
}

TEST(NodeTransform, MovingToAnotherParentTakesItsTransform) {
  Node root("root");
  Node& left = root.create_child("left");
  Node& right = root.create_child("right");
  right.set_position({100, 0, 0});
  right.set_rotation(90);
  Node& leaf = left.create_child("leaf");
  leaf.set_position({10, 0, 0});
  // This read fills the cache under the old parent; a stale matrix would show up after the move.
  EXPECT_EQ(leaf.world_position(), glm::vec3(10, 0, 0));
  leaf.set_parent(right);
  // The kept offset (10, 0) is turned by 90 degrees into (0, 10) and added to (100, 0).
  EXPECT_NEAR(leaf.world_position().x, 100, 1e-4);
  EXPECT_NEAR(leaf.world_position().y, 10, 1e-4);
  EXPECT_EQ(leaf.position(), glm::vec3(10, 0, 0)) << "the local transform is kept";
}

TEST(NodeTransform, SetWorldPositionUnderARotatedScaledParent) {
  Node root("root");
  Node& parent = root.create_child("parent");
  parent.set_position({600, 450, 0});
  parent.set_rotation(35);
  parent.set_scale({0.5f, 2, 1});
  Node& leaf = parent.create_child("leaf");
  // The uneven scale and the rotation mean that subtracting the parent's position is not enough;
  // the whole parent matrix has to be inverted.
  leaf.set_world_position({1000, -20, 0});
  EXPECT_NEAR(leaf.world_position().x, 1000, 1e-3);
  EXPECT_NEAR(leaf.world_position().y, -20, 1e-3);
}

// GameObjects ─┬─ 障碍物, 障碍物, obstacle, 障碍物      (three siblings share a name)
//              └─ a/b[c]                          (a name with the path's special characters)
class NodePathTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so the scene must come before the references to
  // nodes in its tree, and each parent before its children.
  Scene scene{"S"};
  Node& objects = scene.root().create_child("GameObjects");
  Node& first = objects.create_child("障碍物");
  Node& second = objects.create_child("障碍物");
  Node& other = objects.create_child("obstacle");
  Node& third = objects.create_child("障碍物");
  Node& odd = objects.create_child("a/b[c]\\");
  Node& below = third.create_child("la");
  Node& unnamed = objects.create_child("");
  Node& unnamed_too = objects.create_child("");
  Node& under_unnamed = unnamed_too.create_child("");
};

TEST_F(NodePathTest, PathsNameEachOfSeveralEquallyNamedSiblings) {
  EXPECT_EQ(first.path(), "GameObjects/障碍物");
  EXPECT_EQ(second.path(), "GameObjects/障碍物[1]");
  EXPECT_EQ(other.path(), "GameObjects/obstacle");
  // The suffix counts equal names, not positions: this node is the fourth child, but "obstacle" in
  // between does not count.
  EXPECT_EQ(third.path(), "GameObjects/障碍物[2]");
  EXPECT_EQ(below.path(), "GameObjects/障碍物[2]/la");
  EXPECT_EQ(odd.path(), "GameObjects/a\\/b\\[c]\\\\");
  EXPECT_EQ(unnamed.path(), "GameObjects/[0]");
  EXPECT_EQ(unnamed_too.path(), "GameObjects/[1]");
  EXPECT_EQ(under_unnamed.path(), "GameObjects/[1]/[0]");
  // Each path must lead back to the very node it came from, including the escaped and the unnamed
  // ones.
  for (Node* n : {&first, &second, &other, &third, &odd, &below, &unnamed, &unnamed_too, &under_unnamed})
    EXPECT_EQ(scene.find(n->path()), n) << n->path();
}

TEST_F(NodePathTest, ReorderingSiblingsRenumbersThem) {
  third.set_sibling_index(0);
  EXPECT_EQ(third.path(), "GameObjects/障碍物");
  EXPECT_EQ(first.path(), "GameObjects/障碍物[1]");
  // With third moved to the front, second has two equal names before it and takes over the suffix
  // [2].
  EXPECT_EQ(scene.find("GameObjects/障碍物[2]"), &second);
}

TEST_F(NodePathTest, MissingNodesAreNotFound) {
  // Occurrences start at 0, so [3] asks for a fourth node of that name and only three exist.
  EXPECT_EQ(scene.find("GameObjects/障碍物[3]"), nullptr);
  EXPECT_EQ(scene.find("GameObjects/nothing"), nullptr);
  // A malformed path gives the same nullptr as a missing node; no error text reaches the caller.
  EXPECT_EQ(scene.find("GameObjects//la"), nullptr);
  EXPECT_EQ(objects.find_child("障碍物"), &first);
  EXPECT_EQ(objects.find_path("障碍物[2]/la"), &below);
}

struct BadPath {
  const char* path;
  const char* error;
};

TEST(NodePathSyntax, MalformedPathsAreRejectedWithTheirReason) {
  const BadPath cases[] = {
      {"", "empty path"},
      {"a//b", "path \"a//b\": empty segment"},
      {"a/", "path \"a/\": empty segment"},
      {"/a", "path \"/a\": empty segment"},
      {"a[x]", "path \"a[x]\": malformed occurrence after \"a\""},
      {"a[1]b", "path \"a[1]b\": malformed occurrence after \"a\""},
      {"a[]", "path \"a[]\": malformed occurrence after \"a\""},
      {"a\\", "path \"a\\\": dangling \"\\\""},
  };
  for (const BadPath& c : cases) {
    Result<std::vector<PathSegment>> parsed = parse_node_path(c.path);
    // ASSERT rather than EXPECT, since the message is only worth reading from a failed result.
    ASSERT_FALSE(parsed) << c.path;
    EXPECT_EQ(parsed.message(), c.error) << c.path;
  }
  Result<std::vector<PathSegment>> good = parse_node_path("Canvas/UI2D/item-debug[1]/la");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, (std::vector<PathSegment>{{"Canvas", 0}, {"UI2D", 0}, {"item-debug", 1}, {"la", 0}}));
  Result<std::vector<PathSegment>> unnamed = parse_node_path("[0]/a/[12]");
  ASSERT_TRUE(unnamed) << unnamed.message();
  // "[0]" parses to an empty name with occurrence 0, which formatting writes back as "[0]".
  EXPECT_EQ(*unnamed, (std::vector<PathSegment>{{"", 0}, {"a", 0}, {"", 12}}));
}

TEST(NodeTree, RemovedChildComesBackWithoutParentAndCanBeAddedElsewhere) {
  Node root("root");
  Node& a = root.create_child("a");
  Node& b = root.create_child("b");
  std::unique_ptr<Node> moved = root.remove_child(a);
  EXPECT_EQ(moved->parent(), nullptr);
  EXPECT_EQ(root.children(), std::vector<Node*>{&b});
  // Ownership passes from moved to b, so the whole tree is freed when root goes out of scope.
  Node& again = b.add_child(std::move(moved));
  EXPECT_EQ(again.parent(), &b);
  EXPECT_EQ(again.path(), "root/b/a") << "a free tree's paths start at its top";
}

}  // namespace
}  // namespace orvanta::engine
