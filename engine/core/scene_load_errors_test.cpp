// Damaged scenes and the exact message each must give: where (scene, node path, class, field)
// and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_format.h"
#include "engine/core/scene_test_classes.h"

namespace orvanta::engine {
namespace {

// One row of the table below. The name becomes part of a gtest test name, so it must be unique and
// made of ASCII letters, digits and underscores; the text goes to load_scene() as it stands.
struct DamagedScene {
  const char* name;
  std::string text;
  // The whole message, compared word for word. A long value after "got" is cut to 60 bytes
  // including its quotes and dots: in LongValuesAreShortened that is a quote, 55 bytes of text,
  // three dots and a quote. In LongTextIsCutBetweenCharacters, 55 bytes would end inside the 19th
  // three-byte character, so the text stops after 18 of them, at 54 bytes.
  const char* error;
};

// A scene "S" around the given root-node list.
std::string with_nodes(const std::string& nodes) {
  // Inserts the list unchecked, so a case can pass damaged content. NestingIsBounded repeats this
  // opening text to work out a column, so a change of spacing or key order here has to be made
  // there too.
  return R"({"format": "orvanta.scene", "version": 1, "name": "S", "nodes": )" + nodes + "}";
}

// One node "N" carrying one component of class `type` with the given fields.
std::string with_component(const std::string& type, const std::string& fields) {
  // The quote after the type closes the class id, and the comma is added only when fields follow,
  // because JSON allows no trailing comma. With type test.Other and no fields the component is
  // {"__type__": "test.Other"}; with "value": 1 it is {"__type__": "test.Other", "value": 1}.
  return with_nodes(R"([{"name": "N", "components": [{"__type__": ")" + type + "\"" +
                    (fields.empty() ? "" : ", " + fields) + "}]}]");
}

// Messages about a bad value here start with "S: N: test.Everything." and the field name, followed
// by an index such as [1] when a single list entry is at fault.
std::string everything(const std::string& fields) { return with_component("test.Everything", fields); }

// The messages show how a place is named. Until the scene's name has been read the prefix is
// "scene", afterwards the name, here "S". A node whose name can be read is given by its path,
// otherwise by its position, as in "nodes[0]" or "children[1]". A component goes by position while
// its class id cannot be read; field errors use the id, with [1] added for the second of its class
// on the node. Reading stops at the first problem, so a second damage in the same row would go
// unseen.
const DamagedScene kCases[] = {
    // --- the document ---
    {"NotJson", "{\"format\": \"orvanta.scene\",\n  \"nodes\": [}", "scene: invalid JSON at line 2, column 13"},
    {"NotAnObject", "[1, 2]", "scene: expected a scene object, got [1, 2]"},
    {"NoName", R"({"format": "orvanta.scene", "version": 1, "nodes": []})", "scene: missing \"name\""},
    {"WrongFormat", R"({"format": "other", "version": 1, "name": "S", "nodes": []})",
     "S: \"format\": expected \"orvanta.scene\", got \"other\""},
    {"WrongVersion", R"({"format": "orvanta.scene", "version": 2, "name": "S", "nodes": []})",
     "S: \"version\": expected 1, got 2"},
    {"UnknownTopKey", R"({"format": "orvanta.scene", "version": 1, "name": "S", "nodes": [], "extra": 0})",
     "S: unknown key \"extra\""},
    {"NodesNotAList", R"({"format": "orvanta.scene", "version": 1, "name": "S", "nodes": {}})",
     "S: \"nodes\": expected a list of nodes, got {}"},

    // --- nodes ---
    {"NodeNotAnObject", with_nodes("[5]"), "S: nodes[0]: expected a node object, got 5"},
    {"ChildNameNotAString", with_nodes(R"([{"name": "Canvas", "children": [{"name": "a"}, {"name": 7}]}])"),
     "S: Canvas: children[1]: name: expected a string, got 7"},
    {"UnknownNodeKey", with_nodes(R"([{"name": "Canvas", "posiiton": [0, 0, 0]}])"),
     "S: Canvas: unknown node key \"posiiton\""},
    {"NegativeLayer", with_nodes(R"([{"name": "Canvas", "layer": -1}])"),
     "S: Canvas: layer: expected an integer from 0 to 4294967295, got -1"},
    {"LayerText", with_nodes(R"([{"name": "Canvas", "layer": "UI_2D"}])"),
     "S: Canvas: layer: expected an integer, got \"UI_2D\""},
    {"ActiveNotBool", with_nodes(R"([{"name": "Canvas", "active": 0}])"),
     "S: Canvas: active: expected true or false, got 0"},
    {"PositionTooShort", with_nodes(R"([{"name": "Canvas", "position": [600, 450]}])"),
     "S: Canvas: position: expected [x, y, z], got [600, 450]"},
    {"RotationText", with_nodes(R"([{"name": "Canvas", "rotation": "90"}])"),
     "S: Canvas: rotation: expected a number, got \"90\""},
    {"ScaleWithText", with_nodes(R"([{"name": "Canvas", "scale": [1, "2", 1]}])"),
     "S: Canvas: scale: expected [x, y, z], got [1, \"2\", 1]"},
    {"ComponentsNotAList", with_nodes(R"([{"name": "Canvas", "components": {}}])"),
     "S: Canvas: components: expected a list of components, got {}"},
    {"DuplicateNamesInThePath",
     with_nodes(R"([{"name": "GameObjects", "children": [{"name": "障碍物"}, {"name": "障碍物", "layer": 1.5}]}])"),
     "S: GameObjects/障碍物[1]: layer: expected an integer, got 1.5"},

    // --- components ---
    {"ComponentNotAnObject", with_nodes(R"([{"name": "N", "components": [3]}])"),
     "S: N: components[0]: expected a component object, got 3"},
    {"ComponentWithoutType", with_nodes(R"([{"name": "N", "components": [{"_count": 1}]}])"),
     "S: N: components[0]: missing \"__type__\""},
    {"ComponentTypeNotAString", with_nodes(R"([{"name": "N", "components": [{"__type__": 1}]}])"),
     "S: N: components[0]: \"__type__\": expected a string, got 1"},
    {"UnknownClassId", with_component("3f8b2gb2MdDmLKfS4MVBLC+", ""),
     "S: N: unknown class id \"3f8b2gb2MdDmLKfS4MVBLC+\""},
    {"UnknownField", everything(R"("_cuont": 1)"), "S: N: test.Everything: unknown field \"_cuont\""},
    {"EnabledNotBool", everything(R"("_enabled": "no")"), "S: N: test.Everything._enabled: expected true or false, got \"no\""},
    {"SecondComponentOfAClass",
     with_nodes(R"([{"name": "N", "components": [{"__type__": "test.Everything"}, {"__type__": "test.Other"},
                   {"__type__": "test.Everything", "_count": "x"}]}])"),
     "S: N: test.Everything[1]._count: expected an integer, got \"x\""},

    // --- values ---
    {"BoolAsNumber", everything(R"("_flag": 1)"), "S: N: test.Everything._flag: expected true or false, got 1"},
    {"IntAsFraction", everything(R"("_count": 2.5)"), "S: N: test.Everything._count: expected an integer, got 2.5"},
    {"IntBeyondItsMember", everything(R"("_count": 3000000000)"),
     "S: N: test.Everything._count: expected an integer from -2147483648 to 2147483647, got 3000000000"},
    {"MaskBeyond32Bits", everything(R"("_mask": 4294967296)"),
     "S: N: test.Everything._mask: expected an integer from 0 to 4294967295, got 4294967296"},
    {"IntBeyond64Bits", everything(R"("_mask": 18446744073709551615)"),
     "S: N: test.Everything._mask: expected an integer from 0 to 4294967295, got 18446744073709551615"},
    {"FloatAsText", everything(R"("_ratio": "0.5")"), "S: N: test.Everything._ratio: expected a number, got \"0.5\""},
    {"FloatOutOfRange", everything(R"("_ratio": 1e300)"),
     "S: N: test.Everything._ratio: expected a number within the float range, got 1e+300"},
    {"StringAsNull", everything(R"("_zeta": null)"), "S: N: test.Everything._zeta: expected a string, got null"},
    {"ColourChannelTooBig", everything(R"("_tint": [255, 256, 0, 255])"),
     "S: N: test.Everything._tint: expected a colour [r, g, b, a] of integers 0 to 255, got [255, 256, 0, 255]"},
    {"ColourWithoutAlpha", everything(R"("_tint": [255, 0, 0])"),
     "S: N: test.Everything._tint: expected a colour [r, g, b, a] of integers 0 to 255, got [255, 0, 0]"},
    {"Vec2AsObject", everything(R"("_offset": {"x": 1, "y": 2})"),
     "S: N: test.Everything._offset: expected [x, y], got {\"x\": 1, \"y\": 2}"},
    {"Vec3TooLong", everything(R"("_spot": [1, 2, 3, 4])"),
     "S: N: test.Everything._spot: expected [x, y, z], got [1, 2, 3, 4]"},
    {"SizeAsNumber", everything(R"("_area": 100)"), "S: N: test.Everything._area: expected [width, height], got 100"},
    {"EnumValueNotListed", everything(R"("_mode": 7)"),
     "S: N: test.Everything._mode: expected one of 0 (A), 1 (B), got 7"},
    {"PointListEntry", everything(R"("_points": [[0, 0], [1], [2, 2]])"),
     "S: N: test.Everything._points[1]: expected [x, y], got [1]"},
    {"PointListNotAList", everything(R"("_points": 0)"),
     "S: N: test.Everything._points: expected a list of [x, y], got 0"},
    {"StringListEntry", everything(R"("_words": ["a", 5])"),
     "S: N: test.Everything._words[1]: expected a string, got 5"},
    {"StringListNotAList", everything(R"("_words": "a")"),
     "S: N: test.Everything._words: expected a list of strings, got \"a\""},
    {"LongValuesAreShortened", everything(R"("_ratio": "a long text that goes on and on well beyond sixty characters")"),
     "S: N: test.Everything._ratio: expected a number, got \"a long text that goes on and on well beyond sixty chara...\""},
    {"LongTextIsCutBetweenCharacters", everything(R"("_count": "光光光光光光光光光光光光光光光光光光光光光光光光光光光光光光")"),
     "S: N: test.Everything._count: expected an integer, got \"光光光光光光光光光光光光光光光光光光...\""},

    // --- references ---
    {"NodeRefAsText", everything(R"("target": "Canvas")"),
     "S: N: test.Everything.target: expected a node reference {\"__node__\": path} or null, got \"Canvas\""},
    {"NodeRefWithExtraKey", everything(R"("target": {"__node__": "N", "x": 1})"),
     "S: N: test.Everything.target: expected a node reference {\"__node__\": path} or null, got "
     "{\"__node__\": \"N\", \"x\": 1}"},
    {"NodeRefMalformedPath", everything(R"("target": {"__node__": "N//x"})"),
     "S: N: test.Everything.target: path \"N//x\": empty segment"},
    {"NodeRefUnresolved", everything(R"("target": {"__node__": "Canvas/Nope"})"),
     "S: N: test.Everything.target: no node at \"Canvas/Nope\""},
    {"NodeListEntryUnresolved", everything(R"("nodes": [{"__node__": "N"}, null, {"__node__": "N[1]"}])"),
     "S: N: test.Everything.nodes[2]: no node at \"N[1]\""},
    {"NodeListNotAList", everything(R"("nodes": {"__node__": "N"})"),
     "S: N: test.Everything.nodes: expected a list of node references, got {\"__node__\": \"N\"}"},
    {"ComponentRefWithoutClass", everything(R"("peer": {"__node__": "N"})"),
     "S: N: test.Everything.peer: expected a component reference {\"__node__\": path, \"__component__\": class id} "
     "or null, got {\"__node__\": \"N\"}"},
    {"ComponentRefToAMissingComponent", everything(R"("peer": {"__node__": "N", "__component__": "test.Everything[1]"})"),
     "S: N: test.Everything.peer: no test.Everything[1] on \"N\""},
    {"ComponentRefOfTheWrongClass",
     with_nodes(R"([{"name": "N", "components": [{"__type__": "test.Everything",
                   "peer": {"__node__": "N", "__component__": "test.Other"}}, {"__type__": "test.Other"}]}])"),
     "S: N: test.Everything.peer: expected a reference to a test.Everything, got a test.Other"},
    {"ComponentRefToAClassKnownById",
     with_nodes(R"([{"name": "N", "components": [{"__type__": "test.Other",
                   "camera": {"__node__": "N", "__component__": "test.Other"}}]}])"),
     "S: N: test.Other.camera: expected a reference to a test.Camera, got a test.Other"},
    {"AssetRefAsText", everything(R"("_frame": "b703f8fa")"),
     "S: N: test.Everything._frame: expected an asset reference {\"__uuid__\": uuid} or null, got \"b703f8fa\""},
    {"AssetRefEmptyUuid", everything(R"("_frame": {"__uuid__": ""})"),
     "S: N: test.Everything._frame: expected an asset reference {\"__uuid__\": uuid} or null, got {\"__uuid__\": \"\"}"},
};

// gtest finds this function through the namespace of DamagedScene and uses it to print the
// parameter of a failed case. Without it the output would be a dump of the struct's bytes.
void PrintTo(const DamagedScene& c, std::ostream* os) { *os << c.name; }

class SceneLoadErrorTest : public ::testing::TestWithParam<DamagedScene> {};

TEST_P(SceneLoadErrorTest, ReportsWhereAndWhat) {
  ClassRegistry classes;
  testing::register_test_classes(classes);
  // No resolver is passed, so the asset rows fail on the shape of the reference and not on a
  // lookup.
  Result<std::unique_ptr<Scene>> loaded = load_scene(GetParam().text, classes, nullptr);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.message(), GetParam().error);
}

// The lambda names each test after its row, as in
// Damaged/SceneLoadErrorTest.ReportsWhereAndWhat/NotJson, where gtest would otherwise use the
// row's index. A single row can then be run by a filter that stays right when rows are added or
// moved.
INSTANTIATE_TEST_SUITE_P(Damaged, SceneLoadErrorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamagedScene>& info) { return info.param.name; });

// The references of the cases above, when not damaged, load: the table's failures come from the
// damage alone.
TEST(SceneLoadErrors, UndamagedReferencesLoad) {
  ClassRegistry classes;
  testing::register_test_classes(classes);
  // Holds one intact reference of each kind the table damages: node, node list with a null entry,
  // component and asset. peer points at the very component that holds it, which is allowed. The
  // short uuid passes as well; the table's empty one is refused.
  const std::string text = with_nodes(R"([{"name": "N", "components": [
      {"__type__": "test.Everything", "target": {"__node__": "N"}, "nodes": [{"__node__": "N"}, null],
       "peer": {"__node__": "N", "__component__": "test.Everything"}, "_frame": {"__uuid__": "b703f8fa"}},
      {"__type__": "test.Camera"},
      {"__type__": "test.Other", "camera": {"__node__": "N", "__component__": "test.Camera"}}]}])");
  Result<std::unique_ptr<Scene>> loaded = load_scene(text, classes, nullptr);
  EXPECT_TRUE(loaded) << loaded.message();
}

// Nodes nested `depth` deep, each the only child of the one before; a bracket-laden name shows
// that brackets inside strings are not nesting.
std::string nested_nodes(int depth) {
  // The opening and closing halves grow side by side and are joined at the end. For depth 2 the
  // closing half is "]}]}", and the innermost node is left with an empty child list.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    // Each node opens two levels, its object and its child list. The "[{" in the name would add
    // two more if the check did not skip strings: the 200-node scene would then count 2 + 200 * 4
    // = 802 levels and be refused, instead of the true 402.
    open += R"({"name": "n[{", "children": [)";
    close += "]}";
  }
  return with_nodes("[" + open + close + "]");
}

// Nesting is bounded before anything recurses over the document: far too deep a scene is refused
// where its nesting passes the limit, not by a stack overflow; a deep but reasonable one loads,
// saves and loads again.
TEST(SceneLoadErrors, NestingIsBounded) {
  ClassRegistry classes;
  testing::register_test_classes(classes);
  auto refused = load_scene(nested_nodes(20000), classes, nullptr);
  ASSERT_FALSE(refused);
  // The scene's own object and its node list take two levels; each node two more.
  const std::size_t column = std::string(R"({"format": "orvanta.scene", "version": 1, "name": "S", "nodes": [)").size() +
                             255 * std::string(R"({"name": "n[{", "children": [)").size() + 1;
  // The outer two levels and 255 nodes of two levels each make 2 + 255 * 2 = 512, which is still
  // allowed. The brace of the 256th node opens level 513, and the error points at it: the text
  // before that brace, plus one because columns count from 1.
  EXPECT_EQ(refused.message(),
            "scene: JSON nested deeper than 512 levels at line 1, column " + std::to_string(column));

  // 200 nodes reach 402 levels, well under the limit of 512, so this load also shows that the
  // check does not refuse ordinary deep trees.
  auto loaded = load_scene(nested_nodes(200), classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  auto saved = save_scene(**loaded, classes);
  ASSERT_TRUE(saved) << saved.message();
  // The writer's own output has to pass the same nesting check. It is one level shallower than the
  // input, 401, because the empty child list of the innermost node is a default and is left out.
  auto again = load_scene(*saved, classes, nullptr);
  ASSERT_TRUE(again) << again.message();
  EXPECT_EQ(*save_scene(**again, classes), *saved);
}

}  // namespace
}  // namespace orvanta::engine
