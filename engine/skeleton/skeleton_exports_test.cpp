// Real editor exports (from ORVANTA_SKELETON_EXPORTS_DIR, which these tests only read; skipped
// when it is absent) and the demonstration's own raptor: read, posed through every animation
// without a non-finite vertex, and the features each one exercises checked where they show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_test_support.h"

namespace orvanta::skeleton {
namespace {

const std::string kExports = ORVANTA_SKELETON_EXPORTS_DIR;
const std::string kContent = ORVANTA_CONTENT_DIR;

// The export's data, or null (the test is then skipped or failed).
std::shared_ptr<const SkeletonData> read_export(const std::string& file) {
  if (!std::filesystem::is_directory(kExports)) return nullptr;
  auto text = testing::file_text(kExports + "/" + file);
  if (!text) {
    ADD_FAILURE() << "cannot read " << kExports << "/" << file;
    return nullptr;
  }
  auto data = read_skeleton_json(*text);
  if (!data) {
    ADD_FAILURE() << file << ": " << data.message();
    return nullptr;
  }
  return std::make_shared<const SkeletonData>(std::move(*data));
}

#define ORVANTA_SKIP_WITHOUT_EXPORTS()                                                                  \
  if (!std::filesystem::is_directory(kExports))                                                         \
  GTEST_SKIP() << "no skeleton exports in " << kExports                                                 \
               << " (set ORVANTA_SKELETON_EXPORTS_DIR): the tests of real exports are skipped"

bool all_finite(const Skeleton& s) {
  for (const glm::vec2& v : s.world_vertices()) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  }
  for (const BoneWorld& b : s.bones()) {
    if (!std::isfinite(b.a + b.b + b.c + b.d + b.world_x + b.world_y)) return false;
  }
  return true;
}

// Every animation at its start, a third, two thirds, its end and past it.
void walk_every_animation(Skeleton& s) {
  for (const AnimationData& animation : s.data().animations) {
    ASSERT_TRUE(s.set_animation(animation.name).ok());
    for (float part : {0.0f, 1.0f / 3, 2.0f / 3, 1.0f, 1.4f}) {
      s.set_time(animation.duration * part);
      s.update();
      EXPECT_TRUE(all_finite(s)) << animation.name << " at " << animation.duration * part;
      EXPECT_EQ(s.draw_order().size(), s.data().slots.size());
    }
  }
}

class ExportTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportTest, ReadsAndPosesEveryAnimation) {
  ORVANTA_SKIP_WITHOUT_EXPORTS();
  auto data = read_export(GetParam());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->version.substr(0, 4), "3.8.");
  EXPECT_FALSE(data->animations.empty());
  Skeleton s(data);
  walk_every_animation(s);
}

// The editor writes the bounds of the setup pose's drawn attachments into the file: our setup
// pose must cover the same box (to the file's two decimals, plus what the atlas would strip).
TEST_P(ExportTest, SetupPoseFillsTheStatedBounds) {
  ORVANTA_SKIP_WITHOUT_EXPORTS();
  auto data = read_export(GetParam());
  ASSERT_TRUE(data);
  Skeleton s(data);
  glm::vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
  for (const SlotPose& p : s.draw_order()) {
    if (!p.drawable()) continue;
    for (const glm::vec2& v : s.world_vertices().subspan(p.first_vertex, p.vertex_count)) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
  }
  EXPECT_NEAR(low.x, data->x, 0.1f);
  EXPECT_NEAR(low.y, data->y, 0.1f);
  EXPECT_NEAR(high.x - low.x, data->width, 0.1f);
  EXPECT_NEAR(high.y - low.y, data->height, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportTest, ::testing::Values("alien-ess.json", "powerup-pro.json", "spineboy-ess.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('-'));
                         });

TEST(Exports, Version42IsRefused) {
  ORVANTA_SKIP_WITHOUT_EXPORTS();
  auto text = testing::file_text(kExports + "/spinosaurus-ess-4.2.json");
  ASSERT_TRUE(text);
  EXPECT_EQ(read_skeleton_json(*text).message(),
            "skeleton: spine: version '4.2.22' is not supported (this player reads 3.8 exports)");
}

TEST(Exports, DeformMovesTheTokenMesh) {
  ORVANTA_SKIP_WITHOUT_EXPORTS();
  auto data = read_export("powerup-pro.json");
  ASSERT_TRUE(data);
  // The token mesh's deform keys start at float 24 of 74: from vertex 12 on the mesh moves in its
  // bone's space, the first twelve vertices stay where the setup pose has them.
  const int slot = data->find_slot("token");
  ASSERT_GE(slot, 0);
  Skeleton s(data);
  ASSERT_TRUE(s.set_animation("bounce").ok());
  s.set_time(0.1333f);
  s.update();
  const SlotPose* pose = nullptr;
  for (const SlotPose& p : s.draw_order()) {
    if (p.slot == slot) pose = &p;
  }
  ASSERT_TRUE(pose != nullptr && pose->attachment >= 0);
  const Attachment& mesh = data->attachments[pose->attachment];
  ASSERT_EQ(pose->vertex_count, 37u);
  ASSERT_FALSE(mesh.weighted());
  // Back into the slot bone's space.
  const BoneWorld& b = s.bones()[data->slots[slot].bone];
  const float det = b.a * b.d - b.b * b.c;
  bool any_moved = false;
  for (std::size_t v = 0; v < 37; ++v) {
    const glm::vec2 w = s.world_vertices()[pose->first_vertex + v] - glm::vec2(b.world_x, b.world_y);
    const glm::vec2 local{(b.d * w.x - b.b * w.y) / det, (-b.c * w.x + b.a * w.y) / det};
    const glm::vec2 setup{mesh.vertices[2 * v], mesh.vertices[2 * v + 1]};
    if (v < 12) {
      EXPECT_NEAR(glm::distance(local, setup), 0.0f, 1e-3f) << "vertex " << v;
    }
    any_moved = any_moved || glm::distance(local, setup) > 1.0f;
  }
  EXPECT_TRUE(any_moved);
}

TEST(Exports, DrawOrderKeysMoveTheSplat) {
  ORVANTA_SKIP_WITHOUT_EXPORTS();
  auto data = read_export("alien-ess.json");
  ASSERT_TRUE(data);
  Skeleton s(data);
  const int splat = data->find_slot("splat01");
  ASSERT_GE(splat, 0);
  ASSERT_TRUE(s.set_animation("death", false).ok());
  // From 1.3667 s the slot draws 5 places after its setup place, from 1.4667 s 7 after.
  for (auto [time, offset] : {std::pair{1.0f, 0}, {1.4f, 5}, {1.5f, 7}, {2.0f, 4}}) {
    s.set_time(time);
    s.update();
    EXPECT_EQ(s.draw_order()[splat + offset].slot, splat) << "at " << time;
  }
}

TEST(Raptor, ReadsWithItsAtlasAndWalks) {
  auto text = testing::file_text(kContent + "/raptorhalf.json");
  auto atlas_text = testing::file_text(kContent + "/raptorhalf.atlas");
  ASSERT_TRUE(text && atlas_text);
  auto data = read_skeleton_json(*text);
  ASSERT_TRUE(data) << data.message();
  auto atlas = read_atlas(*atlas_text);
  ASSERT_TRUE(atlas) << atlas.message();
  ASSERT_TRUE(bind_atlas(*data, *atlas).ok());
  auto shared = std::make_shared<const SkeletonData>(std::move(*data));
  Skeleton s(shared);

  // The setup pose lies within the bounds the file states.
  for (const glm::vec2& v : s.world_vertices()) {
    EXPECT_GE(v.x, shared->x - 1);
    EXPECT_LE(v.x, shared->x + shared->width + 1);
    EXPECT_GE(v.y, shared->y - 1);
    EXPECT_LE(v.y, shared->y + shared->height + 1);
  }
  for (const glm::vec2& uv : s.uvs()) {
    EXPECT_GE(uv.x, 0.0f);
    EXPECT_LE(uv.x, 1.0f);
    EXPECT_GE(uv.y, 0.0f);
    EXPECT_LE(uv.y, 1.0f);
  }
  // The socket the scene names, and the head moving with "walk".
  auto head = s.find_bone_path("root/hip/torso1/torso2/neck/head");
  ASSERT_TRUE(head) << head.message();
  ASSERT_TRUE(s.set_animation("walk").ok());
  s.update();
  const BoneWorld start = s.bones()[*head];
  s.set_time(shared->animations[shared->find_animation("walk")].duration / 4);
  s.update();
  EXPECT_GT(std::abs(s.bones()[*head].world_y - start.world_y) + std::abs(s.bones()[*head].rotation() - start.rotation()),
            0.5f);
  walk_every_animation(s);
}

}  // namespace
}  // namespace orvanta::skeleton
