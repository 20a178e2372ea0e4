// layout_widget(): the panel tree's own placements, and the rules behind them.
#include <gtest/gtest.h>

#include "engine/ui/widget_layout.h"

namespace orvanta::engine {
namespace {

using namespace align;

// One row of the table: the input, and the position and size expected from it. The name also ends
// up in the test's name, so it must be unique and hold only letters, digits and underscores.
struct LayoutCase {
  const char* name;
  WidgetLayoutInput in;
  glm::vec2 position;
  glm::vec2 size;
};

// The defaults describe an unscaled node at the origin with both anchors in the middle, so a row
// spells out only what it varies. They are positional: a row that needs parent_anchor must also
// give anchor, scale and position.
WidgetLayoutInput input(glm::vec2 parent, glm::vec2 size, std::uint32_t flags, WidgetMargins margins,
                        glm::vec2 anchor = {0.5f, 0.5f}, glm::vec2 scale = {1, 1}, glm::vec2 position = {0, 0},
                        glm::vec2 parent_anchor = {0.5f, 0.5f}) {
  WidgetLayoutInput in;
  in.parent_size = parent;
  in.parent_anchor = parent_anchor;
  in.size = size;
  in.anchor = anchor;
  in.scale = scale;
  in.position = position;
  in.flags = flags;
  in.margins = margins;
  return in;
}

// These three helpers fill WidgetMargins by position, so they depend on its field order: left,
// right, top, bottom, then the two centre offsets.
WidgetMargins edges(float left, float right, float top, float bottom) { return {left, right, top, bottom, 0, 0}; }
WidgetMargins centre(float horizontal, float vertical) { return {0, 0, 0, 0, horizontal, vertical}; }
// Suits BOT | CENTER, which takes an edge margin on the y axis and a centre offset on the x axis.
WidgetMargins bottom_centre(float bottom, float horizontal) { return {0, 0, 0, bottom, horizontal, 0}; }

// Expected positions are often written as the sum that yields them: the parent's edge, the margin,
// then half the node's size. In a centred parent 1200 wide, the left edge is -600, and a node
// 182.271 wide at margin 25.213 lands at -600 + 25.213 + 91.1355. The flags value 45 is TOP | BOT
// | LEFT | RIGHT, 1 + 4 + 8 + 32. In the mirrored row, anchor 0 turns into 1, so the position sits
// a full width from the left edge: -600 + 100 = -500.
const LayoutCase kCases[] = {
    // The panel tree of the demonstration.
    {"SwitchTopLeftIn1200", input({1200, 900}, {182.271f, 40}, TOP | LEFT, edges(25.213f, 0, 70.893f, 0)),
     {-600 + 25.213f + 91.1355f, 450 - 70.893f - 20}, {182.271f, 40}},
    {"SwitchTopLeftIn1600", input({1600, 900}, {182.271f, 40}, TOP | LEFT, edges(25.213f, 0, 70.893f, 0)),
     {-800 + 25.213f + 91.1355f, 450 - 70.893f - 20}, {182.271f, 40}},
    {"AreaButtonBottomCentre", input({1200, 900}, {280, 60}, BOT | CENTER, bottom_centre(23.204f, -158.6045f)),
     {-158.6045f, -450 + 23.204f + 30}, {280, 60}},
    {"AreaButtonBottomCentreIn800", input({800, 900}, {280, 60}, BOT | CENTER, bottom_centre(23.204f, 156.941f)),
     {156.941f, -450 + 23.204f + 30}, {280, 60}},
    {"LabelFillsItsSwitch", input({182.271f, 40}, {100, 100}, TOP | BOT | LEFT | RIGHT, edges(10, 10, 4, 4)),
     {0, 0}, {162.271f, 32}},
    {"LabelFillsTheFrameRatePanel", input({137.802f, 40}, {100, 100}, 45, edges(10, 10, 4, 4)), {0, 0},
     {117.802f, 32}},
    {"LabelFillsAnAreaButton", input({280, 60}, {100, 100}, 45, edges(10, 10, 4, 4)), {0, 0}, {260, 52}},
    {"MarkerTopRightOfTheDebugView", input({1624, 750}, {30, 30}, TOP | RIGHT, edges(0, 0, 0, 0)), {797, 360},
     {30, 30}},
    {"MarkerBottomLeftOfTheDebugView", input({1624, 750}, {30, 30}, BOT | LEFT, edges(0, 0, 0, 0)), {-797, -360},
     {30, 30}},
    {"ViewCoverUnderTheScene",
     input({1600, 900}, {1200, 900}, 45, edges(0, 0, 0, 0), {0.5f, 0.5f}, {1, 1}, {0, 0}, {0, 0}), {800, 450},
     {1600, 900}},
    // The rules.
    {"UnequalMarginsShiftTheStretchedNode", input({200, 100}, {10, 10}, LEFT | RIGHT, edges(30, 10, 0, 0)),
     {10, 0}, {160, 10}},
    {"NodeAnchorAtTopLeft", input({1200, 900}, {100, 50}, TOP | LEFT, edges(10, 0, 10, 0), {0, 1}), {-590, 440},
     {100, 50}},
    {"ParentAnchorAtLowerLeft",
     input({1200, 900}, {100, 50}, TOP | RIGHT, edges(0, 10, 10, 0), {0.5f, 0.5f}, {1, 1}, {0, 0}, {0, 0}),
     {1140, 865}, {100, 50}},
    {"ScaleCountsForTheExtent", input({1200, 900}, {50, 50}, LEFT, edges(0, 0, 0, 0), {0.5f, 0.5f}, {2, 2}),
     {-550, 0}, {50, 50}},
    {"StretchingAScaledNodeSizesItInItsOwnUnits",
     input({1200, 900}, {50, 50}, LEFT | RIGHT, edges(0, 0, 0, 0), {0.5f, 0.5f}, {2, 2}), {0, 0}, {600, 50}},
    {"MirroredNodeTurnsItsAnchor", input({1200, 900}, {100, 50}, LEFT, edges(0, 0, 0, 0), {0, 0.5f}, {-1, 1}),
     {-500, 0}, {100, 50}},
    {"MarginsWiderThanTheParentGiveZeroSize", input({100, 100}, {10, 10}, LEFT | RIGHT, edges(80, 80, 0, 0)),
     {30, 0}, {0, 10}},
    {"CentreWinsOverEdgesOnItsAxis", input({1200, 900}, {100, 100}, LEFT | CENTER | TOP, edges(25, 0, 5, 0)),
     {0, 395}, {100, 100}},
    {"MiddleWithOffsets", input({1200, 900}, {100, 100}, MID | CENTER, centre(-20, 30)), {-20, 30}, {100, 100}},
    {"AxesWithoutFlagsKeepPositionAndSize",
     input({1200, 900}, {70, 80}, LEFT, edges(0, 0, 0, 0), {0.5f, 0.5f}, {1, 1}, {12, 34}), {-565, 34}, {70, 80}},
    {"NoFlagsChangeNothing", input({1200, 900}, {70, 80}, 0, edges(5, 5, 5, 5), {0.5f, 0.5f}, {1, 1}, {12, 34}),
     {12, 34}, {70, 80}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Empty, as the cases share no set-up; it only gives the suite its parameter type.
class WidgetLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// EXPECT rather than ASSERT lets one run report each component that is off. The tolerance leaves
// room for float rounding: near 600, neighbouring floats are about 0.00006 apart, well under
// 0.001.
TEST_P(WidgetLayoutTest, PlacesAndSizes) {
  const WidgetLayout out = layout_widget(GetParam().in);
  EXPECT_NEAR(out.position.x, GetParam().position.x, 1e-3);
  EXPECT_NEAR(out.position.y, GetParam().position.y, 1e-3);
  EXPECT_NEAR(out.size.x, GetParam().size.x, 1e-3);
  EXPECT_NEAR(out.size.y, GetParam().size.y, 1e-3);
}

// The lambda replaces the default numeric suffix with the row's name, giving for example
// Cases/WidgetLayoutTest.PlacesAndSizes/NoFlagsChangeNothing, so a single row can be picked with a
// test filter and keeps its name when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Cases, WidgetLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::engine
