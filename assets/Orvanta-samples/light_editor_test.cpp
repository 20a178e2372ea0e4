/*
 * Steps a LightEditor over lights on bare nodes, with no scene, and reads the outcome back from
 * the light or from the editor's value and row text. Apart from the first test, which only asks
 * fields_of_kind(), the tests work through EditedLights, which owns the nodes and keeps the
 * editor's list up to date. Steps are counts and not amounts: the field decides what one step is
 * worth, such as 10 for a radius. Some tests name the field in change(), others pick() it first
 * and so go through the selected field as well.
 */
#include "assets/Orvanta-samples/light_editor.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta/light_source.h"
#include "engine/core/node.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::app {
namespace {

using lighting::LightKind;
using lighting::LightSource;

// `nodes` owns the lights; `lights` and the editor hold plain pointers, which stay valid as
// `nodes` grows because only the unique_ptrs move. The editor is declared last, so it is destroyed
// before the lights it points to.
struct EditedLights {
  std::vector<std::unique_ptr<engine::Node>> nodes;
  std::vector<LightSource*> lights;
  LightEditor editor;

  LightSource& add(LightKind kind) {
    auto& node = *nodes.emplace_back(std::make_unique<engine::Node>("light"));
    node.add_component<engine::UITransform>();
    auto& light = node.add_component<LightSource>();
    light.set_kind(kind);
    lights.push_back(&light);
    // Passing the whole list again keeps the selection: after two calls the first light is still
    // selected, and pick() acts on that one.
    editor.set_lights(lights);
    return light;
  }
  // Selects `field` on the selected light; fails the test when the kind does not offer it.
  void pick(LightField field) {
    // A field's index depends on the kind, so it is looked up in the selected light's own list;
    // select the light before calling this.
    const auto fields = editor.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i] == field) return editor.select_field(static_cast<int>(i));
    ADD_FAILURE() << "field " << field_rule(field).name << " not offered";
  }
};

TEST(LightEditor, EachKindOffersItsShapeFieldsAndOnlyThem) {
  auto has = [](int kind, LightField f) {
    for (LightField g : fields_of_kind(kind))
      if (g == f) return true;
    return false;
  };
  for (int kind = 0; kind <= 5; ++kind) {
    for (LightField common : {LightField::Kind, LightField::ColorR, LightField::ColorG, LightField::ColorB,
                              LightField::Intensity, LightField::BlendMode, LightField::Rotation,
                              LightField::LayerMask})
      EXPECT_TRUE(has(kind, common)) << kind;
  }
  EXPECT_TRUE(has(0, LightField::OuterRadius) && has(0, LightField::ExpandAngle));
  EXPECT_FALSE(has(0, LightField::Radius));
  // Only point lights cast shadows, so only they have a source radius.
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(has(kind, LightField::SourceRadius), kind == 0) << kind;
  EXPECT_TRUE(has(1, LightField::SpriteFrame));
  EXPECT_TRUE(has(2, LightField::Sides) && has(2, LightField::Radius));
  EXPECT_TRUE(has(3, LightField::RectWidth) && has(3, LightField::RectHeight));
  EXPECT_FALSE(has(3, LightField::Sides) || has(3, LightField::Radius));
  EXPECT_TRUE(has(4, LightField::Radius) && !has(4, LightField::Sides));
  // The custom polygon's radius comes from its collider.
  EXPECT_FALSE(has(5, LightField::Radius));
  EXPECT_TRUE(has(5, LightField::FalloffRange) && has(5, LightField::FalloffExponent));
}

TEST(LightEditor, StepsChangeTheLightAndStopAtTheEndsOfTheFieldsRange) {
  struct Case {
    LightKind kind;
    LightField field;
    int steps;
    double want;
  };
  // Each case starts from a new light's defaults. An outer radius of 200 becomes 250 after 5 steps
  // of 10, and 1000 steps stop at 2000. Kind stops at its last value too: 9 steps from 0 give 5,
  // with no wrapping.
  const Case cases[] = {
      {LightKind::Point, LightField::ColorR, -100, 0},
      {LightKind::Point, LightField::ColorG, 3, 255},       // white stays white
      {LightKind::Point, LightField::Intensity, 2, 1.2},
      {LightKind::Point, LightField::Intensity, -50, 0},
      {LightKind::Point, LightField::OuterRadius, 5, 250},
      {LightKind::Point, LightField::OuterRadius, 1000, 2000},
      {LightKind::Point, LightField::Falloff, 100, 10},
      {LightKind::Point, LightField::ExpandAngle, -3, 0},
      {LightKind::Point, LightField::SourceRadius, 3, 15},
      {LightKind::Point, LightField::SourceRadius, -1, 0},
      {LightKind::Point, LightField::SourceRadius, 50, 100},
      {LightKind::ParametricRegularPolygon, LightField::Sides, -10, 3},
      {LightKind::ParametricRegularPolygon, LightField::Sides, 100, 16},
      {LightKind::ParametricRectangle, LightField::RectWidth, 3, 130},
      {LightKind::ParametricCircle, LightField::FalloffRange, -100, 0},
      {LightKind::ParametricCircle, LightField::FalloffExponent, 9, 10},
      {LightKind::Point, LightField::Rotation, 3, 15},
      {LightKind::Point, LightField::Kind, 9, 5},
      {LightKind::Point, LightField::BlendMode, 4, 1},
  };
  for (const Case& c : cases) {
    EditedLights s;
    s.add(c.kind);
    s.pick(c.field);
    s.editor.change(c.steps);
    // 1.2 has no exact float value and the comparison is made in double, hence the tolerance.
    EXPECT_NEAR(s.editor.value(c.field), c.want, 1e-5) << field_rule(c.field).name << " by " << c.steps;
  }
}

TEST(LightEditor, RadiiAndAnglesKeepTheirOrderAndTheSectorFollows) {
  EditedLights s;
  LightSource& l = s.add(LightKind::Point);
  l.set_inner_radius(150);
  l.set_outer_radius(200);
  // Inner radius stops at the outer one, and the outer one at the inner one.
  EXPECT_TRUE(s.editor.change(LightField::InnerRadius, 100));
  EXPECT_FLOAT_EQ(l.inner_radius(), 200);
  // One step down would give 190, below the inner radius of 200, so nothing moves and change()
  // returns false.
  EXPECT_FALSE(s.editor.change(LightField::OuterRadius, -1));
  EXPECT_FLOAT_EQ(l.outer_radius(), 200);

  l.set_inner_angles(-20, 30);
  // Four steps of one degree widen the sector on both sides: -20 - 4 = -24 and 30 + 4 = 34. The
  // margin of 4 then stays as an inner angle moves, so the outer start below follows to 30 - 4 =
  // 26.
  EXPECT_TRUE(s.editor.change(LightField::ExpandAngle, 4));
  EXPECT_FLOAT_EQ(l.outer_angle_start(), -24);
  EXPECT_FLOAT_EQ(l.outer_angle_end(), 34);
  s.editor.change(LightField::InnerAngleStart, 100);
  EXPECT_FLOAT_EQ(l.inner_angle_start(), 30);  // stops at the end
  EXPECT_FLOAT_EQ(l.outer_angle_start(), 26);
  s.editor.change(LightField::InnerAngleEnd, 1000);
  EXPECT_FLOAT_EQ(l.inner_angle_end(), 390);  // start (30) + 360 at most
}

TEST(LightEditor, AChangeResizesTheLightsBoxSoThatDraggingHitsWhatIsLit) {
  EditedLights s;
  LightSource& l = s.add(LightKind::ParametricCircle);
  l.set_radius(100);
  l.set_falloff_range(20);
  // Three steps take the radius from 100 to 130; with the falloff of 20 the light reaches 150 from
  // its centre, so the box is 300 each way.
  ASSERT_TRUE(s.editor.change(LightField::Radius, 3));
  const auto* t = l.node().get_component<engine::UITransform>();
  EXPECT_FLOAT_EQ(t->content_size().width, 2 * (130 + 20));
  EXPECT_FLOAT_EQ(t->content_size().height, 2 * (130 + 20));
}

TEST(LightEditor, LayerMaskAndSpriteFrameStepThroughTheirChoices) {
  EditedLights s;
  LightSource& l = s.add(LightKind::Sprite);
  EXPECT_EQ(l.light_to_layers(), 1u);
  // A step moves along an ordered list of masks and is not added to the value. A mask outside the
  // list goes to its neighbour in the step's direction, as 0x100 does below.
  s.editor.change(LightField::LayerMask, 2);
  EXPECT_EQ(l.light_to_layers(), 3u);
  l.set_light_to_layers(0x100);  // between 7 and 0x7fffffff
  s.editor.change(LightField::LayerMask, -1);
  EXPECT_EQ(l.light_to_layers(), 7u);
  l.set_light_to_layers(0x100);
  s.editor.change(LightField::LayerMask, 1);
  EXPECT_EQ(l.light_to_layers(), 0x7fffffffu);
  s.editor.change(LightField::LayerMask, 100);
  EXPECT_EQ(l.light_to_layers(), 0xffffffffu);

  EXPECT_FALSE(s.editor.change(LightField::SpriteFrame, 1));  // no frames to choose from
  s.editor.set_sprite_frames({engine::parse_asset_ref("a@f1"), engine::parse_asset_ref("a@f2")});
  // The light has no frame yet, so the first step up picks the first one; 5 more stop at the
  // second instead of wrapping.
  EXPECT_EQ(s.editor.row_text(LightField::SpriteFrame), "sprite frame none");
  EXPECT_TRUE(s.editor.change(LightField::SpriteFrame, 1));
  EXPECT_EQ(l.light_sprite_frame().text(), "a@f1");
  EXPECT_TRUE(s.editor.change(LightField::SpriteFrame, 5));
  EXPECT_EQ(l.light_sprite_frame().text(), "a@f2");
  EXPECT_EQ(s.editor.row_text(LightField::SpriteFrame), "sprite frame 2 of 2");
}

TEST(LightEditor, SelectionWrapsFollowsTheKindsFieldsAndSurvivesANewList) {
  EditedLights s;
  LightSource& point = s.add(LightKind::Point);
  LightSource& rect = s.add(LightKind::ParametricRectangle);
  EXPECT_EQ(s.editor.selected(), &point);
  s.editor.step_light(-1);
  EXPECT_EQ(s.editor.selected(), &rect);
  s.editor.step_field(-1);  // wraps to the last field of a rectangle
  EXPECT_EQ(s.editor.selected_field(), LightField::FalloffExponent);

  // The point light offers more fields; a shorter list clamps the selected field.
  s.editor.select(&point);
  s.pick(LightField::ExpandAngle);
  s.editor.select(&rect);
  EXPECT_EQ(s.editor.selected_field(), LightField::FalloffExponent);

  // Changing the kind changes the fields offered at once.
  s.editor.select(&point);
  s.pick(LightField::Kind);
  // Kind is itself a field: 2 steps from 0 give the regular polygon, and the field list read next
  // is already the new kind's.
  s.editor.change(2);
  EXPECT_EQ(point.kind(), LightKind::ParametricRegularPolygon);
  EXPECT_EQ(s.editor.fields().size(), fields_of_kind(2).size());

  // A new list keeps the selected light where it is still listed.
  s.editor.set_lights({&rect, &point});
  // The point light moved from first to second place, so the selection follows the light and not
  // its index.
  EXPECT_EQ(s.editor.selected_index(), 1);
  s.editor.set_lights({&rect});
  EXPECT_EQ(s.editor.selected(), &rect);
  s.editor.set_lights({});
  EXPECT_EQ(s.editor.selected(), nullptr);
  EXPECT_FALSE(s.editor.change(1));
}

TEST(LightEditor, RowsReadAsTheInspectorShowsThem) {
  EditedLights s;
  LightSource& l = s.add(LightKind::Point);
  l.set_outer_radius(545.8f);
  l.set_blend_mode(2);
  EXPECT_EQ(s.editor.row_text(LightField::Kind), "kind point");
  // 545.8 has no exact float value either, so the row text has to round it.
  EXPECT_EQ(s.editor.row_text(LightField::OuterRadius), "outer radius 545.8");
  EXPECT_EQ(s.editor.row_text(LightField::BlendMode), "blend mode additive");
  EXPECT_EQ(s.editor.row_text(LightField::LayerMask), "layer mask 0x00000001");
}

}  // namespace
}  // namespace orvanta::app
