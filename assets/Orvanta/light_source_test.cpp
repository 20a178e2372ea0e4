/*
 * Checks the light component from its class table to a saved scene: field order and defaults,
 * derived angles and polygon, the bounding box of each kind, the snapshot under a turned parent,
 * and a save and load. The pure functions are tested on hand-made LightInput values; the node and
 * scene tests then run the same numbers through real components. One irregular quadrilateral is
 * shared, so its mean, radius and box can be compared between tests.
 */
#include "assets/Orvanta/light_source.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta/polygon_collider.h"
#include "engine/core/class_registry.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scene_format.h"
#include "engine/ui/ui_classes.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::lighting {
namespace {

// Lopsided on purpose of the checks below: its mean (190.2 / 4, 10.6 / 4) = (47.55, 2.65) differs
// from the origin and from the middle of its box, so mixing these up shows in the results.
const std::vector<glm::vec2> kQuad = {{-50, -50}, {-50, 50}, {169.3f, 135}, {120.9f, -124.4f}};

TEST(LightSourceClass, StoresItsFieldsInOrderUnderItsClassId) {
  engine::ClassRegistry classes;
  LightSource::register_class(classes);
  const engine::ClassInfo* info = classes.find(kLightSourceClassId);
  // Stops the test here if the class id is unknown, since info is dereferenced below.
  ASSERT_NE(info, nullptr);
  const std::vector<std::string> want = {
      "_innerRadius",    "_lightType",     "_intensity",     "_radius",          "_falloffRange",
      "_falloffExponent", "_outerRadius",  "_sides",         "_blendMode",       "_falloff",
      "_innerAngleStart", "_innerAngleEnd", "_expandAngle",  "_outerAngleStart", "_outerAngleEnd",
      "_rectWidth",      "_rectHeight",    "_lightToLayers", "node",             "_color",
      "_lightSpriteFrame", "_sourceRadius"};
  std::vector<std::string> got;
  for (const engine::FieldInfo& f : info->fields) got.push_back(f.name);
  // Compares whole lists, so a field that is added, dropped or moved fails as well as a renamed
  // one.
  EXPECT_EQ(got, want);
}

TEST(LightSourceClass, DefaultsDescribeAFullCirclePointLightThatAvoidsEveryStoredValue) {
  const LightSource l;
  EXPECT_EQ(l.kind(), LightKind::Point);
  EXPECT_EQ(l.blend_mode(), LightBlendMode::Multiply);
  EXPECT_TRUE(is_full_circle(l.outer_angle_start(), l.outer_angle_end()));
  // The constructor does not call refresh_derived(), so the four default angles and the expand
  // angle must agree by themselves. Exact comparison works because the expand angle is 0.
  const SectorAngles outer = outer_sector(l.inner_angle_start(), l.inner_angle_end(), l.expand_angle());
  EXPECT_EQ(outer.outer_start, l.outer_angle_start());
  EXPECT_EQ(outer.outer_end, l.outer_angle_end());
  // A stored value is written only when it differs from the default, so none may be a default.
  for (float v : {0.9f, 1.3f}) EXPECT_NE(l.intensity(), v);
  for (float v : {2.0f, 5.0f}) EXPECT_NE(l.falloff(), v);
  EXPECT_NE(l.falloff(), 0.0f);  // 0 would cut a hard edge on the lights that rely on it
  for (float v : {5.0f, 8.0f}) EXPECT_NE(l.sides(), v);
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f}) EXPECT_NE(l.falloff_exponent(), v);
  EXPECT_NE(l.inner_radius(), 100.0f);
  for (std::uint32_t v : {3u, 5u, 2147483647u}) EXPECT_NE(l.light_to_layers(), v);
  EXPECT_NE(l.light_to_layers() & 1u, 0u);  // reaches the default receive layer 1
  EXPECT_EQ(l.color(), (engine::Color{255, 255, 255, 255}));
}

TEST(LightSourceClass, BlendModeTwoActsAsAdditive) {
  LightSource l;
  l.set_blend_mode(2);
  EXPECT_EQ(l.blend_mode(), LightBlendMode::Additive);
}

TEST(LightSourceDerived, SectorKeepsOuterAnglesInStep) {
  LightSource l;
  l.set_inner_angles(-14, 34.4f);
  // The second call starts from the inner angles, not from the outer ones already stored: -14 - 4
  // = -18 and 34.4 + 4 = 38.4. The span of 56.4 is far from a full circle.
  l.set_expand_angle(4);
  EXPECT_FLOAT_EQ(l.outer_angle_start(), -18);
  EXPECT_FLOAT_EQ(l.outer_angle_end(), 38.4f);
  EXPECT_FALSE(is_full_circle(l.outer_angle_start(), l.outer_angle_end()));
}

TEST(LightSourceDerived, PolygonMeanAndRadius) {
  const PolygonShape shape = polygon_shape(kQuad);
  EXPECT_TRUE(shape.lit);
  EXPECT_EQ(shape.vertex_count, 4);
  EXPECT_NEAR(shape.mean.x, 47.55f, 1e-4f);
  EXPECT_NEAR(shape.mean.y, 2.65f, 1e-4f);
  // The third vertex is the farthest from the mean: (169.3 - 47.55, 135 - 2.65) = (121.75,
  // 132.35), whose length is 179.832.
  EXPECT_NEAR(shape.radius, 179.8321f, 1e-3f);

  // Two points still have a mean and a radius, but enclose no area and are not lit. The empty list
  // also goes through the early return that avoids a division by zero.
  EXPECT_FALSE(polygon_shape(std::vector<glm::vec2>{{0, 0}, {1, 0}}).lit);
  EXPECT_FALSE(polygon_shape({}).lit);
  // Five points: the GPU reads 4 edges, so the shape is the first four, closed.
  const std::vector<glm::vec2> five = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1000, 1000}};
  // The far fifth point would show at once if it were counted: the mean x would be 1020 / 5 = 204
  // instead of 5. The radius is the distance from the centre of the 10 × 10 square to a corner.
  const PolygonShape cut = polygon_shape(five);
  EXPECT_EQ(cut.vertex_count, 4);
  EXPECT_NEAR(cut.mean.x, 5, 1e-5f);
  EXPECT_NEAR(cut.radius, std::sqrt(50.0f), 1e-4f);
}

TEST(LightSourceDerived, ExtentOfEveryKind) {
  struct Case {
    const char* what;
    LightInput light;
    float width, height, anchor_x, anchor_y;
  };
  auto light = [](double kind) {
    LightInput l;
    l.kind_code = kind;
    return l;
  };
  // No angles are set, so this case also depends on the angles that LightInput starts with.
  LightInput full = light(0);
  full.outer_radius = 303;
  // The arc crosses the positive x axis, so the width is the full radius of 530. The height is 530
  // × (sin 38.4° + sin 18°), about 492.99, of which 163.78 lies below the origin: an anchor y of
  // 0.3322.
  LightInput sector = light(0);
  sector.outer_radius = 530, sector.outer_angle_start = -18, sector.outer_angle_end = 38.4f;
  LightInput back = light(0);  // a span across ±180: left half, (−r..0) × (−r..r)
  back.outer_radius = 100, back.outer_angle_start = 90, back.outer_angle_end = 270;
  LightInput sprite = light(1);
  sprite.rect_size = {326, 326};
  LightInput polygon = light(2);
  polygon.radius = 137.915f, polygon.falloff_range = 47;
  LightInput circle = light(4);
  circle.radius = 137.915f, circle.falloff_range = 47;
  // The range is added on both sides of each axis: 590.7 + 186 = 776.7 and 5.2 + 186 = 191.2.
  LightInput rect = light(3);
  rect.rect_width = 590.7f, rect.rect_height = 5.2f, rect.falloff_range = 93;
  LightInput custom = light(5);
  const PolygonShape shape = polygon_shape(kQuad);
  // Mean and radius are left out because the extent reads only the vertices and the range. The
  // width is 219.3 + 168 = 387.3 and the height 259.4 + 168 = 427.4.
  custom.vertices = shape.vertices, custom.vertex_count = 4, custom.falloff_range = 84;

  const Case cases[] = {
      {"full circle", full, 606, 606, 0.5f, 0.5f},
      {"sector", sector, 530, 492.987f, 0, 0.332217f},
      {"half disc", back, 100, 200, 1, 0.5f},
      {"sprite", sprite, 326, 326, 0.5f, 0.5f},
      {"regular polygon", polygon, 369.83f, 369.83f, 0.5f, 0.5f},
      {"circle", circle, 369.83f, 369.83f, 0.5f, 0.5f},
      {"rectangle", rect, 776.7f, 191.2f, 0.5f, 0.5f},
      {"custom polygon", custom, 387.3f, 427.4f, 0.345985f, 0.487599f},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as the checks below are the same lines for each of
    // them.
    SCOPED_TRACE(c.what);
    const LightExtent e = light_extent(c.light);
    EXPECT_NEAR(e.size.width, c.width, 2e-3f);
    EXPECT_NEAR(e.size.height, c.height, 2e-3f);
    EXPECT_NEAR(e.anchor.x, c.anchor_x, 1e-5f);
    EXPECT_NEAR(e.anchor.y, c.anchor_y, 1e-5f);
  }
}

TEST(LightSourceNode, SnapshotReadsTheNodesWorldTransformAndItsCollider) {
  engine::Node parent("parent");
  parent.set_position({100, 50, 0});
  parent.set_rotation(90);
  engine::Node& node = parent.create_child("light");
  node.set_position({10, 0, 0});
  node.set_rotation(-64.98f);
  auto& collider = node.add_component<PolygonCollider2D>();
  collider.set_points(kQuad);
  collider.set_tag(kLightShapeColliderTag);
  auto& light = node.add_component<LightSource>();
  light.set_kind(LightKind::ParametricCustomPolygon);
  light.set_falloff_range(84);
  light.set_color({255, 0, 0, 255});

  // The parent's quarter turn carries the child's offset (10, 0) to (0, 10), so the light lies at
  // (100, 60) in the world. The rotations add up: 90 - 64.98 = 25.02.
  const LightInput l = light.snapshot(3);
  EXPECT_NEAR(l.position.x, 100, 1e-4f);
  EXPECT_NEAR(l.position.y, 60, 1e-4f);
  EXPECT_NEAR(l.rotation, 25.02f, 1e-4f);
  EXPECT_EQ(l.light_id, 3u);
  EXPECT_EQ(l.kind_code, 5.0);
  EXPECT_EQ(l.vertex_count, 4);
  // The snapshot already has the collider's radius although refresh_derived() has not run and the
  // stored field is still at its default of 100.
  EXPECT_NEAR(l.radius, 179.8321f, 1e-3f);
  EXPECT_NEAR(l.vertex_mean.x, 47.55f, 1e-4f);

  // Only this call brings the stored radius in line with the collider.
  light.refresh_derived();
  EXPECT_NEAR(light.radius(), 179.8321f, 1e-3f);

  // Added before apply_extent(), which does nothing on a node without a UITransform. The expected
  // size and anchor are those of the custom polygon in the table of extents.
  auto& transform = node.add_component<engine::UITransform>();
  light.apply_extent();
  EXPECT_NEAR(transform.content_size().width, 387.3f, 2e-3f);
  EXPECT_NEAR(transform.anchor_point().y, 0.487599f, 1e-5f);

  // Without its collider a custom light gives nothing.
  engine::Node lone("lone");
  auto& bare = lone.add_component<LightSource>();
  bare.set_kind(LightKind::ParametricCustomPolygon);
  EXPECT_EQ(bare.snapshot(0).vertex_count, 0);
}

TEST(LightSourceScene, StoresOnlyWhatDiffersFromTheDefaults) {
  engine::ClassRegistry classes;
  engine::register_ui_classes(classes);
  PolygonCollider2D::register_class(classes);
  LightSource::register_class(classes);

  engine::Scene scene("lights");
  engine::Node& node = scene.root().create_child("spot");
  auto& light = node.add_component<LightSource>();
  // Together with the expand angle of 2 this gives outer angles of -27 and 19, which the loaded
  // light must show again.
  light.set_inner_angles(-25, 17);
  light.set_expand_angle(2);
  light.set_light_to_layers(5);
  const auto text = engine::save_scene(scene, classes);
  // The text is dereferenced below, so a failed save has to end the test here.
  ASSERT_TRUE(text.ok()) << text.message();
  // The names are searched with their quotes, so that a short one such as _falloff cannot be found
  // inside a longer one such as _falloffRange.
  for (const char* stored : {"\"_innerAngleStart\"", "\"_outerAngleEnd\"", "\"_lightToLayers\"", "\"node\""})
    EXPECT_NE(text->find(stored), std::string::npos) << stored;
  // A light without a size stores none: a scene of hard lights saves as it did before sizes.
  for (const char* left_out : {"\"_intensity\"", "\"_color\"", "\"_falloff\"", "\"_lightType\"", "\"_sourceRadius\""})
    EXPECT_EQ(text->find(left_out), std::string::npos) << left_out;

  const auto loaded = engine::load_scene(*text, classes, nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  const auto* back = (*loaded)->find("spot")->get_component<LightSource>();
  ASSERT_NE(back, nullptr);
  // The outer angles are read back as stored fields; the test makes no call to refresh_derived()
  // on the loaded light.
  EXPECT_FLOAT_EQ(back->outer_angle_start(), -27);
  EXPECT_FLOAT_EQ(back->outer_angle_end(), 19);
  EXPECT_EQ(back->light_to_layers(), 5u);
  EXPECT_EQ(back->falloff(), light.falloff());
  EXPECT_EQ(back->source_radius(), 0.0f);

  // The same scene is saved again with one field changed, so the size must now be written and
  // survive loading. 12.5 has an exact binary form, which allows the comparisons without a
  // tolerance.
  light.set_source_radius(12.5f);
  const auto soft = engine::save_scene(scene, classes);
  ASSERT_TRUE(soft.ok()) << soft.message();
  const auto soft_back = engine::load_scene(*soft, classes, nullptr);
  ASSERT_TRUE(soft_back.ok()) << soft_back.message();
  EXPECT_EQ((*soft_back)->find("spot")->get_component<LightSource>()->source_radius(), 12.5f);
  EXPECT_EQ(light.snapshot(0).source_radius, 12.5f);
}

}  // namespace
}  // namespace orvanta::lighting
