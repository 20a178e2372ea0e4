// The stored demonstration scene against the demonstration's content as designed, table by table:
// the top of the tree, the eight areas, the labels, the 26 lights by area, the obstacles, the
// receivers, the tile map's nodes, the skeletal character and the frames and normal maps they
// show. A row names a node by its path, gives its transform and every component it carries, and
// what each component stores; a field that a row leaves out must hold its class default, so a
// stray stored value is caught as well as a wrong one. The scene is read from the built front end
// (its assets resolved) and never run: running lets the socket and the widgets rewrite stored
// transforms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta/light_source.h"
#include "engine/boot/engine_host.h"
#include "engine/core/class_registry.h"
#include "engine/core/field.h"
#include "engine/core/layers.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/loader/skeleton_data_asset.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/platform/native/native_engine.h"

namespace orvanta {
namespace {

using engine::Color;
using engine::FieldValue;
using engine::Size;
using lighting::LightKind;
using Points = std::vector<glm::vec2>;
namespace layers = engine::layers;

// An absolute tolerance, used alike for positions, rotations, scales, sizes and plain numbers. It
// has to stay above float rounding: near 3055.01 neighbouring floats are about 0.00024 apart, so a
// coordinate written with three decimals still matches its stored float.
constexpr double kTolerance = 1e-3;  // the tables give three decimals
// The trailing slash matters: the last test takes the paths that start with this text as nodes
// below GameObjects and cuts off its length, and "Canvas/GameObjects" itself, having no slash at
// its end, stays out. It is defined above kMap and kCharacter because they are built from it
// during initialisation.
const std::string kGameObjects = "Canvas/GameObjects/";
const char* const kLight = lighting::kLightSourceClassId;

// One stored field. Numbers are written plainly (an integer stands for a float field too); a
// reference is written as text: a node's path, "path: class id" for a component, a named asset's
// name (effect, material, map, skeleton data, font family), or "uuid@sub" for a frame or texture.
struct Stored {
  // Takes the values without an overload of their own, such as colours, sizes, vectors, point
  // lists and std::string texts, through their conversion to FieldValue.
  Stored(std::string f, FieldValue v) : field(std::move(f)), value(std::move(v)) {}
  // Needed for string literals: without this overload a const char* would convert to bool in
  // preference to FieldValue, and "Arial" would be stored as true. The pointer must not be null,
  // which is why the label test replaces a null text before it builds the field.
  Stored(std::string f, const char* text) : field(std::move(f)), value(std::string(text)) {}
  // Narrowed to float so that a literal such as 0.9 gets the same rounding as a float field that
  // holds 0.9.
  Stored(std::string f, double number) : field(std::move(f)), value(static_cast<float>(number)) {}
  // Kept as an integer even when the field is a float: same() compares the two through number(),
  // so {"_falloff", 2} matches a stored 2.0f.
  Stored(std::string f, int number) : field(std::move(f)), value(std::int64_t{number}) {}
  // An exact match for true and false, which would otherwise be promoted to int and be compared as
  // the numbers 1 and 0.
  Stored(std::string f, bool flag) : field(std::move(f)), value(flag) {}
  std::string field;
  FieldValue value;
};
using Fields = std::vector<Stored>;

// `base` with `changes` put in place of the fields of the same name, or added.
Fields with(Fields base, const Fields& changes) {
  // Changes are applied in order, so a later one wins over an earlier one for the same field. The
  // base is a copy, and the shared constants stay as they are: with(kBarLight, {{"_blendMode",
  // 0}}) gives the same eight fields with blend mode 0 instead of 1, while kBarLight keeps 1.
  for (const Stored& c : changes) {
    // Replacing in place keeps one entry per field. A second entry appended for the same field
    // would have no effect, since expect_fields takes the first one it finds.
    auto at = std::find_if(base.begin(), base.end(), [&](const Stored& s) { return s.field == c.field; });
    if (at != base.end())
      at->value = c.value;
    else
      base.push_back(c);
  }
  return base;
}

// A component of a node: its class id and its stored fields (none: another table holds them).
struct ComponentRow {
  std::string class_id;
  // An empty list and no list mean different things. Empty, the default, demands that all fields
  // hold their class defaults, so a row {"Movable"} is a full check; std::nullopt checks that the
  // component is there and leaves its fields alone.
  std::optional<Fields> fields = Fields{};
};

// The tables are laid out by hand, a row to a line where it fits.
// clang-format off

// --- the images that the rows show ---

struct FrameRow {
  const char* name;
  // In the "uuid@sub" form that AssetRef::text() is compared with; the same text is the key that
  // the last but one test looks the frame up by.
  const char* ref;
  // Also the source of the expected node size for sprite lights and geckos, which the light and
  // receiver tests take from the width and height here.
  loader::SpriteFrameAsset::Rect rect;  // pixels from the image's top-left corner
  std::array<int, 2> image;              // the whole image's width and height
};
// Three frames share one 512 × 1024 image: unityspritelight covers x 0 to 326, Cocos_Logo starts
// at x 326 and ends at y 150, and lighttag continues below it from y 150 to 300. A change to that
// image's packing therefore touches three rows.
const FrameRow kFrames[] = {
    {"wall7_resized",    "27ca57f5-66b3-47c3-8f99-95ef1152f110@f9941", {0, 0, 512, 512},     {512, 512}},
    {"gecko",            "c346e573-c813-45c0-a309-f032a41b00ec@f9941", {0, 0, 619, 642},     {619, 642}},
    {"unityspritelight", "d1a88ab9-734b-42ec-a207-f4154f5db98b@6e1b0", {0, 0, 326, 326},     {512, 1024}},
    {"Cocos_Logo",       "d1a88ab9-734b-42ec-a207-f4154f5db98b@8c0a4", {326, 0, 150, 150},   {512, 1024}},
    {"lighttag",         "d1a88ab9-734b-42ec-a207-f4154f5db98b@7f3d2", {326, 150, 150, 150}, {512, 1024}},
    {"whiterect",        "b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941", {0, 0, 64, 64},       {64, 64}},
    {"woodbox",          "5c580ddf-1553-49ef-82ea-88a5871c443c@f9941", {0, 0, 256, 256},     {256, 256}},
};

// Each normal map has its colour texture's size, as the receiver samples it at the same coordinates.
struct NormalMapRow {
  // The key that normal_map() is called with; it names the surface, while messages put it after
  // "normal map of the".
  const char* of;
  const char* ref;
  int width, height;
};
// The sizes repeat those of the colour images: 512 × 512 for wall7_resized and 619 × 642 for gecko
// in kFrames, so a resized image needs a change in both tables.
const NormalMapRow kNormalMaps[] = {
    {"stone ground", "9e0fe208-62fb-4670-84e4-a2777b82d03d@6c48a", 512, 512},
    {"gecko", "db4f6003-514d-438a-a5ed-1e73e5d6073f@6c48a", 619, 642},
    {"barrier tiles", "da220b52-718a-4c9f-8dcc-c04a566ae084@6c48a", 192, 192},
    {"character", "e16a58fc-1ea5-4fca-98f6-9c953b80522a@6c48a", 1024, 512},
};

// A mistyped name yields a row whose reference matches no stored one, so the mistake shows up as a
// failed comparison with "no such frame" in its message instead of a crash. The tables below call
// this while they are initialised, so kFrames has to stand above them.
const FrameRow& frame(const std::string& name) {
  for (const FrameRow& f : kFrames)
    if (name == f.name) return f;
  // Static, because the function returns a reference that must outlive the call.
  static const FrameRow unknown{"?", "no such frame", {}, {}};
  return unknown;
}
// Returns const char* so that a table entry picks the text constructor of Stored. An unknown name
// gives a text that equals no reference, and the row then fails with that text as the expected
// value.
const char* normal_map(const std::string& of) {
  for (const NormalMapRow& n : kNormalMaps)
    if (of == n.of) return n.ref;
  return "no such normal map";
}

// --- the top of the scene tree ---

struct NodeRow {
  std::string path;  // from the scene's root nodes
  std::uint32_t layer;
  // Without a position the whole transform goes unchecked, scale and rotation included; the scale
  // written in such a row is a placeholder.
  std::optional<glm::vec3> position;  // none: not this table's (or replaced at run time)
  // Expected for x and y; the z scale must be 1 and the rotation 0 for all rows of this type.
  float scale;
  std::vector<ComponentRow> components;                  // all of the node's
  // An empty list demands a node without children, while std::nullopt leaves the children to the
  // test that compares all paths under GameObjects.
  std::optional<std::vector<std::string>> children = {};  // in order; none: another table's
  bool active = true;
};

// Compared as a list, so a reordering of the root nodes fails as well as a missing or added one.
const std::vector<std::string> kRootNodes = {"LightSystemKeep", "Canvas", "CameraGame"};

// An empty component list is a demand too: LightSystemKeep and GameObjects must carry no
// components. References are written as describe() gives them, for example "CameraGame: cc.Camera"
// for the camera component on the node CameraGame. The rows stop at GameObjects, whose contents
// the later tables hold.
const NodeRow kTop[] = {
    {"LightSystemKeep", layers::DEFAULT, glm::vec3(0), 1, {},
     std::vector<std::string>{"Lighting2DSystem", "OrvantaShadow", "OrvantaShadowCamera"}},
    {"LightSystemKeep/Lighting2DSystem", layers::DEFAULT, glm::vec3(0), 1,
     {{"LightingSystem", Fields{{"_enableShadow", true},
                                {"_ambientColor", Color{255, 255, 255, 255}},
                                {"dynamicShadowMapCamera", "LightSystemKeep/OrvantaShadowCamera: cc.Camera"},
                                {"lightReceiverEffect", "../Orvanta/light-receiver"}}}}},
    {"LightSystemKeep/OrvantaShadow", layers::DEFAULT, glm::vec3(0), 1,
     {{"ShadowMapRenderer", Fields{{"shadowMaterial", "light-shadow-mesh"}}}}},
    {"LightSystemKeep/OrvantaShadowCamera", layers::DEFAULT, std::nullopt, 1,
     {{"cc.Camera", std::nullopt}, {"ShadowCameraLink", Fields{{"cameraGame", "CameraGame: cc.Camera"}}}}},
    {"Canvas", layers::UI_2D, glm::vec3(600, 450, 0), 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{1200, 900}}}},
      {"cc.Canvas", Fields{{"_cameraComponent", "Canvas/Camera-2DUI: cc.Camera"}}},
      {"cc.Widget", Fields{{"_alignFlags", 45}}},  // stretched over the whole view
      {"DemoController", std::nullopt}},
     std::vector<std::string>{"Camera-2DUI", "GameObjects", "UI2D"}},
    {"Canvas/Camera-2DUI", layers::UI_2D, std::nullopt, 1, {{"cc.Camera", std::nullopt}}},
    {"Canvas/GameObjects", layers::DEFAULT, glm::vec3(0), 1, {}},
    {"CameraGame", layers::DEFAULT, glm::vec3(600, 450, 0), 1,
     {{"cc.UITransform", Fields{}}, {"cc.Camera", std::nullopt}}},
};

// --- the areas, the first children of GameObjects in this order ---

struct AreaRow {
  const char* node;
  // Relative to GameObjects. Nodes stored inside an area add to it: lightG at x -3.531 in area 0,
  // whose centre is at 3.531, stands at x 0.
  glm::vec2 centre;
  const char* title;
};
// The index in this table is the area number: it must match the child order of GameObjects and
// DemoController.node_areas, and LabelRow::area looks up the area's node name and title with it.
// Inserting or moving a row shifts the meaning of those numbers.
const AreaRow kAreas[] = {
    {"area_开始", {3.531, 0}, "可编辑光照系统"},
    {"area_参数化规则", {3.531, 1011.532}, "参数化规则形状光源(可移动光源查看效果)"},
    {"area_参数化自定义", {0, 2017.306}, "参数化自定义形状(可移动光源查看效果)"},
    {"area_精灵光源", {0, 3045.463}, "精灵光源(可移动光源查看效果)"},
    {"area_tilemap 测试", {1426.063, 3048.394}, "Tilemap测试(渲染组件是TiledLayer)"},
    {"area_点光源阴影", {1420.857, 2034.392}, "点光源和阴影(可移动光源查看效果)"},
    {"area_点光源spine", {1452.447, 1012.805}, "spine动画挂载光源节点(可移动角色查看效果)"},
    {"area_光源掩码测试", {1462.434, -4.121}, "光源和接收器掩码测试(可移动光源查看效果)"},
};
// Every area node: 1280 × 900 about its centre, the stone ground tiled over it, lit with its normal map.
const std::vector<ComponentRow> kAreaComponents = {
    {"cc.UITransform", Fields{{"_contentSize", Size{1280, 900}}, {"_anchorPoint", glm::vec2(0.5f, 0.5f)}}},
    {"cc.Sprite", Fields{{"_spriteFrame", frame("wall7_resized").ref}, {"_type", 2}, {"_sizeMode", 0}}},
    {"LightReceiver", Fields{{"_normalMapOnOff", true}, {"_normalMap", normal_map("stone ground")}}},
};

// --- the labels, children of their areas ---

// Every label: wrapping off, else the engine's defaults (centred, overflow NONE, 40 / 40, white,
// Arial, no outline).
const Fields kLabelLook = {{"_enableWrapText", false}, {"_horizontalAlign", 1}, {"_verticalAlign", 1},
                           {"_overflow", 0},           {"_fontSize", 40},       {"_lineHeight", 40},
                           {"_color", Color{255, 255, 255, 255}},               {"_fontFamily", "Arial"},
                           {"_isSystemFontUsed", true}, {"_enableOutline", false}};
// Laid over kLabelLook, it replaces four of its ten fields and adds _font, _outlineWidth and
// _outlineColor, which makes 13. The family "Arial" stays expected although the label draws with a
// font asset.
const Fields kOpeningTitle = {{"_font", "smilesans_mini"},         {"_isSystemFontUsed", false},
                              {"_fontSize", 90},                   {"_lineHeight", 100},
                              {"_enableOutline", true},            {"_outlineWidth", 4},
                              {"_outlineColor", Color{8, 0, 0, 77}}};
// Equal to the size in kLabelLook, so merging it changes nothing; the rows that use it carry the
// plain look.
const Fields kAreaTitle = {{"_fontSize", 40}};

struct LabelRow {
  // An index into kAreas, used for the node's path and for the title when text is null; it must be
  // below the number of areas.
  int area;
  const char* node;  // under the area node
  glm::vec2 at;      // relative to the area's centre
  // Null ties the label to its row in kAreas, so a title is written once and serves both this test
  // and the one for the areas.
  const char* text;  // null: the area's title
  Fields style;      // what differs from kLabelLook
  // False is checked as well: the component list has to match exactly, so a receiver on an unlit
  // label fails.
  bool lit;          // carries a LightReceiver (no stored fields)
};
// The names are compared with Node::path() in the last test, so a repeated sibling name has to
// carry the suffix that the path gives it, as in "la-001[1]" beside "la-001" in area 0. Styles
// list just the differences: the lower note of area 4 turns the font size from 40 to 22 and the
// line height from 40 to 32, and keeps the rest.
const LabelRow kLabels[] = {
    {0, "la-001", {0, 388.91}, "Orvanta", with(kOpeningTitle, {{"_color", Color{71, 190, 66, 255}}}), false},
    {0, "la-002", {0, 277.91}, "可编辑光照系统", kOpeningTitle, false},
    {0, "la-001[1]", {391.577, -308.204}, "1:功能裁剪中 开启 3D基础功能\n2:偏好设置中 开启 保持场景主循环运行",
     {{"_horizontalAlign", 0}, {"_fontSize", 20}, {"_lineHeight", 30}, {"_color", Color{244, 255, 184, 255}}}, false},
    {1, "la-001", {-39.827, 303.339}, nullptr, kAreaTitle, true},
    {2, "la-002", {-7.607, 319.023}, nullptr, kAreaTitle, true},
    {3, "la-002", {-7.607, 319.023}, nullptr, kAreaTitle, true},
    {4, "la-004", {-28.371, 317.632}, nullptr, kAreaTitle, true},
    {4, "la-005", {-28.371, 260.448}, "🚩TiledLayer法线为测试功能,可能有渲染不符预期",
     {{"_fontSize", 22}, {"_lineHeight", 32}}, true},
    {5, "la-003", {52.02, 321.083}, nullptr, kAreaTitle, true},
    {6, "la-004", {-28.371, 317.632}, nullptr, kAreaTitle, true},
    {7, "la-004", {-28.371, 317.632}, nullptr, kAreaTitle, true},
    {7, "la-005", {-28.371, 231.386}, "1:左边光源只影响左边的壁虎\n2:右边光源只影响右边的壁虎\n3:左右光源均影响背景",
     {{"_horizontalAlign", 0}, {"_fontSize", 24}, {"_lineHeight", 32}}, true},
};

// --- the lights, by area ---

// The two lights that ride on the character's head; every other light carries Movable.
const std::string kSocket = "spine角色/障碍物-004/";

// One light node. The test turns a row into an exact component list: a UITransform, the light, a
// collider for a custom polygon, Movable unless the light rides on the head, and the extra classes
// in others.
struct LightRow {
  std::string node;  // under GameObjects
  LightKind kind;
  // The node's local position, since expect_transform reads position(). Only area 0 and the socket
  // node hold lights as children; the other lights sit directly under GameObjects.
  glm::vec2 at;  // as stored: in area 0 relative to the area's centre, on the head local to the socket node
  float rotation;
  // Without a colour here the stored one must be the class default; it is not left unchecked.
  std::optional<Color> colour;  // none: the default
  Fields stored;                // the other stored fields; kinds other than Point also store _innerRadius 100
  // Null for the shaped lights, whose node size is then not checked here because it follows from
  // the shape.
  const char* frame = nullptr;  // a sprite light's frame, whose size is the node's
  // Read just for ParametricCustomPolygon; points given for another kind would have no effect.
  // Their order counts, as they are compared one by one.
  Points polygon = {};          // a custom-polygon light's shape: its collider's points
  // Class ids of further components, whose fields must all be at their defaults.
  std::vector<std::string> others = {};
  float scale = 1;
};

// Shared by the three lights of area 0, which differ in colour and in x, at 36.469, -3.531 and
// -43.531, 40 apart.
const Fields kClusterLight = {{"_intensity", 0.9}, {"_innerRadius", 293.8}, {"_outerRadius", 303}, {"_falloff", 2}};
// The first bar uses it as it stands; the second overrides the blend mode with 0, so the pair
// shows the same light under two blend modes.
const Fields kBarLight = {{"_intensity", 1.3},    {"_rectWidth", 590.7},   {"_rectHeight", 5.2},
                          {"_falloffRange", 93},  {"_falloffExponent", 4}, {"_blendMode", 1},
                          {"_radius", 139.515},   {"_sides", 5}};
// The mask 2147483647 is 2^31 - 1, with bits 0 to 30 set, so it shares a bit with the receive
// layers 1, 2 and 4 that the scene uses. The pentagon beside the octagon takes the same fields
// with _sides 5.
const Fields kOctagonLight = {{"_radius", 137.915},
                              {"_sides", 8},
                              {"_falloffRange", 47},
                              {"_falloffExponent", 2},
                              {"_lightToLayers", 2147483647}};
// Used with kConcave by one light in area 2 and one in area 4. The stored radius belongs to that
// outline, so the two constants have to change together.
const Fields kConcaveLight = {{"_intensity", 0.9}, {"_radius", 238.39}, {"_falloffRange", 84}, {"_falloffExponent", 6}};
// The outline turns one way at its last three points and the other way at the first, (-27.1, 22),
// which makes a dent there. The points must keep their order, as another order would describe
// another shape.
const Points kConcave = {{-27.1, 22}, {-232.9, 130.4}, {89.8, 56.8}, {-136.3, -238}};
// Mask 3 has the bits 1 and 2: 3 & 2 is not zero, which reaches gecko-002 on layer 2, and 3 & 4 is
// zero, which leaves out gecko-003 on layer 4. The other light of area 7 overrides it with 5,
// where 5 & 4 matches and 5 & 2 does not. Both share bit 1 with the ground.
const Fields kMaskLight = {{"_radius", 137.915},
                           {"_sides", 5},
                           {"_falloffRange", 47},
                           {"_falloffExponent", 2},
                           {"_lightToLayers", 3}};

// The lists follow the order of kAreas and hold 3, 4, 5, 5, 2, 2, 3 and 2 lights, 26 together.
// Where a point light has a sector, the outer angles are the inner ones widened by _expandAngle:
// -14 - 4 = -18 and 34.4 + 4 = 38.4 for 点光源1, so a change to one of these numbers needs the others
// changed with it.
const std::vector<LightRow> kLightsByArea[] = {
    {
        {"area_开始/lightB", LightKind::Point, {36.469, -70.467}, 0, Color{0, 0, 255, 255}, kClusterLight},
        {"area_开始/lightG", LightKind::Point, {-3.531, -70.467}, 0, Color{0, 255, 0, 255}, kClusterLight},
        {"area_开始/lightR", LightKind::Point, {-43.531, -70.467}, 0, Color{255, 0, 0, 255}, kClusterLight},
    },
    {
        {"参数化光源-规则形状-003", LightKind::ParametricRectangle, {-44.04, 927.884}, 0, Color{238, 255, 51, 255},
         kBarLight},
        {"参数化光源-规则形状-006", LightKind::ParametricRectangle, {-69.329, 810.004}, 0, Color{238, 255, 51, 255},
         with(kBarLight, {{"_blendMode", 0}})},
        {"参数化光源-规则形状-004", LightKind::ParametricRegularPolygon, {149.505, 1141.876}, -0.2f,
         Color{255, 217, 65, 255}, kOctagonLight},
        {"参数化光源-规则形状-005", LightKind::ParametricRegularPolygon, {-234.145, 1143.89}, -0.2f,
         Color{255, 217, 65, 255}, with(kOctagonLight, {{"_sides", 5}})},
    },
    {
        {"参数化光源-自定义形状4", LightKind::ParametricCustomPolygon, {-271.651, 2197.669}, 0, Color{255, 39, 39, 255},
         {{"_intensity", 0.9}, {"_radius", 179.832}, {"_falloffRange", 84}, {"_falloffExponent", 3}}, nullptr,
         {{-50, -50}, {-50, 50}, {169.3, 135}, {120.9, -124.4}}},
        {"参数化光源-自定义形状5", LightKind::ParametricCustomPolygon, {244.262, 2231.303}, 0, Color{255, 39, 39, 255},
         {{"_intensity", 0.9}, {"_radius", 189.301}, {"_falloffRange", 84}, {"_falloffExponent", 3}, {"_blendMode", 1}},
         nullptr, {{-186.4, -122.8}, {-63, 98.4}, {50, 50}, {50, -50}}},
        {"参数化光源-自定义形状6", LightKind::ParametricCustomPolygon, {-26.775, 1877.671}, 0, Color{56, 136, 255, 255},
         {{"_intensity", 0.9}, {"_radius", 225.221}, {"_falloffRange", 84}, {"_falloffExponent", 3}}, nullptr,
         {{-227.1, -138.6}, {-50, 50}, {50, 50}, {127, -118}}},
        {"参数化光源-自定义形状7", LightKind::ParametricCustomPolygon, {431.352, 1931.953}, 0, Color{56, 136, 255, 255},
         kConcaveLight, nullptr, kConcave},
        {"参数化光源-自定义形状8", LightKind::ParametricCircle, {-423.788, 1920.799}, 0, Color{0, 255, 163, 255},
         {{"_intensity", 0.9}, {"_radius", 134.029}, {"_falloffRange", 31}, {"_falloffExponent", 3}}},
    },
    {
        {"精灵光源", LightKind::Sprite, {-154.061, 2820.172}, 0, std::nullopt, {}, "Cocos_Logo"},
        {"精灵光源-001", LightKind::Sprite, {147.898, 2822.578}, 0, std::nullopt, {{"_blendMode", 1}}, "Cocos_Logo"},
        {"精灵光源-002", LightKind::Sprite, {-329.262, 3055.01}, 0, std::nullopt, {}, "lighttag"},
        {"精灵光源-003", LightKind::Sprite, {-165.456, 3286.453}, 0, std::nullopt, {}, "unityspritelight", {},
         {"DemoBehaviourA"}},
        {"精灵光源-004", LightKind::Sprite, {127.65, 3272.445}, 0, std::nullopt, {{"_blendMode", 1}},
         "unityspritelight", {}, {"DemoBehaviourA"}},
    },
    {
        {"点光源3", LightKind::Point, {1222.363, 3044.394}, 0, Color{255, 192, 143, 255},
         {{"_intensity", 0.9}, {"_innerRadius", 204.5}, {"_outerRadius", 222.8}}},
        {"参数化光源-自定义形状9", LightKind::ParametricCustomPolygon, {1714.561, 2979.058}, 0, Color{255, 245, 0, 255},
         kConcaveLight, nullptr, kConcave},
    },
    {
        {"点光源1", LightKind::Point, {1577.464, 1879.203}, 25.02f, Color{34, 237, 255, 255},
         {{"_intensity", 0.9},
          {"_innerRadius", 507.8},
          {"_outerRadius", 530},
          {"_falloff", 5},
          {"_innerAngleStart", -14},
          {"_innerAngleEnd", 34.4},
          {"_expandAngle", 4},
          {"_outerAngleStart", -18},
          {"_outerAngleEnd", 38.4}}},
        {"点光源2", LightKind::Point, {1328.619, 2098.266}, 0, std::nullopt,
         {{"_intensity", 0.9}, {"_innerRadius", 237.3}, {"_outerRadius", 260.3}}},
    },
    {
        {"参数化光源-规则形状-007", LightKind::ParametricRegularPolygon, {958.544, 807.914}, -0.2f, std::nullopt,
         {{"_radius", 222.4}, {"_sides", 5}, {"_falloffRange", 23}, {"_falloffExponent", 1}}},
        {kSocket + "参数化光源-自定义形状5", LightKind::ParametricCustomPolygon, {-16.109, 3.606}, -110.32f,
         Color{0, 255, 163, 255},
         {{"_intensity", 0.9}, {"_radius", 481.777}, {"_falloffRange", 39}, {"_falloffExponent", 4}, {"_blendMode", 1}},
         nullptr, {{24.4, 2.3}, {-1.1, 15.4}, {887.7, 30.2}, {715.3, -27.3}}, {}, 2},
        {kSocket + "点光源3", LightKind::Point, {0, 0}, -43, Color{118, 250, 239, 255},
         {{"_innerRadius", 528.1},
          {"_outerRadius", 545.8},
          {"_innerAngleStart", -25},
          {"_innerAngleEnd", 17},
          {"_expandAngle", 2},
          {"_outerAngleStart", -27},
          {"_outerAngleEnd", 19}},
         nullptr, {}, {}, 2},
    },
    {
        {"参数化光源-规则形状-008", LightKind::ParametricRegularPolygon, {1132.323, -3.237}, -0.2f,
         Color{31, 255, 0, 255}, kMaskLight},
        {"参数化光源-规则形状-009", LightKind::ParametricRegularPolygon, {1781.426, -35.455}, -0.2f, std::nullopt,
         with(kMaskLight, {{"_lightToLayers", 5}})},
    },
};

// --- the obstacles ---

const Points kBlock = {{-64, 64}, {-63.5, -64.2}, {63, -63.2}, {64, 64}};
// Corners at half of the 100 × 100 node size, so collider and drawn square coincide.
const Points kSquare = {{-50, 50}, {-50, -50}, {50, -50}, {50, 50}};

// One obstacle: a sprite of a set size with a collider outline and a LightObstacle. Apart from
// others, the component list is the same for all rows and is built in the test.
struct ObstacleRow {
  const char* node;  // under GameObjects; the four 障碍物 told apart by their order
  // Appears in messages only; the node is found by its path.
  int area;
  glm::vec2 at;  // in area 0 relative to the area's centre
  float rotation;
  // The node's own size, independent of the image: a woodbox frame of 256 × 256 is shown at 100 ×
  // 100. The test therefore expects _sizeMode 0 and this size, not the frame's.
  Size size;
  const char* frame;
  Points outline;  // the collider's points
  std::vector<std::string> others;
};
// The plain 障碍物 and its [1], [2] and [3] are told apart by sibling order, so reordering these
// nodes in the scene swaps which row checks which node. The first outline is nearly the node's
// rectangle: half of 56.039 is 28.0195 and half of 268.62 is 134.31.
const ObstacleRow kObstacles[] = {
    {"area_开始/obstacle-003", 0, {-3.531, 153.27}, 0, {128, 128}, "whiterect", kBlock, {}},
    {"area_开始/obstacle-002", 0, {-180, -70.467}, 0, {128, 128}, "whiterect", kBlock, {}},
    {"area_开始/obstacle-001", 0, {180, -70.467}, 0, {128, 128}, "whiterect", kBlock, {}},
    {"area_开始/obstacle", 0, {-3.531, -246.73}, 0, {128, 128}, "whiterect", kBlock, {}},
    {"障碍物", 5, {1154.172, 2209.883}, 34.607f, {56.039f, 268.62f}, "whiterect",
     {{-28.0195, 134.31}, {-27.1, -134.2}, {28, -134.1}, {28.0195, 134.31}}, {"DemoBehaviourA"}},
    {"障碍物[1]", 5, {1425.593, 2245.325}, 0, {100, 100}, "woodbox", kSquare, {"DemoBehaviourA"}},
    {"障碍物[2]", 5, {1449.601, 2052.435}, 0, {100, 100}, "whiterect", kSquare, {}},
    {"障碍物[3]", 5, {1231.909, 1970.552}, 0, {100, 100}, "whiterect", kSquare, {"Movable", "DemoBehaviourA"}},
    {"障碍物-001", 5, {1939.751, 2041.426}, 0, {100, 100}, "whiterect", kSquare, {"DemoBehaviourB", "DemoBehaviourA"}},
    {"障碍物-003", 5, {1960.901, 2214.516}, 0, {100, 100}, "whiterect", kSquare, {"DemoBehaviourB", "DemoBehaviourA"}},
    {"障碍物-002", 6, {1426.159, 1226.757}, 73.287f, {100, 100}, "whiterect", kSquare,
     {"DemoBehaviourB", "DemoBehaviourA"}},
};

// --- the receivers besides the area backgrounds and the labels ---

struct ReceiverRow {
  // May also be a path further down, as for the tile layers, whose position in at is then relative
  // to the TiledMap node.
  const char* node;  // under GameObjects
  int area;
  glm::vec2 at;
  float scale;
  const char* renderer;
  // If it is set, drawn must hold a list, because the test adds the frame reference to it.
  const char* frame;            // a sprite's frame, whose size is the node's
  // An empty list still checks the renderer, against its class defaults; the tile layers use that.
  std::optional<Fields> drawn;  // the renderer's other fields; none: the skeletal character's table holds them
  Fields receiver;
  std::vector<std::string> others;
};
const Fields kGeckoSprite = {{"_sizeMode", 2}, {"_isTrimmedMode", false}};  // RAW, not trimmed
// The tile layers and the character also have rows in the two tables below. The checks are split
// between them: here the LightReceiver and a layer's renderer fields, there the UITransform and
// the character's skeleton, with std::nullopt in each table for what the other one holds.
const ReceiverRow kReceivers[] = {
    {"gecko", 1, {124.901, 981.664}, 1, "cc.Sprite", "gecko", kGeckoSprite,
     {{"_normalMapOnOff", true}, {"_normalMap", normal_map("gecko")}}, {}},
    {"gecko-002", 7, {1085.429, -133.983}, 0.5f, "cc.Sprite", "gecko", kGeckoSprite,
     {{"_receiveLayer", 2}, {"_normalMapOnOff", true}, {"_normalMap", normal_map("gecko")}}, {}},
    {"gecko-003", 7, {1779.243, -133.983}, 0.5f, "cc.Sprite", "gecko", kGeckoSprite,
     {{"_receiveLayer", 4}, {"_normalMapOnOff", true}, {"_normalMap", normal_map("gecko")}}, {}},
    {"area_tilemap 测试/TiledMap/floor", 4, {0, 0}, 1, "cc.TiledLayer", nullptr, Fields{}, {}, {}},
    {"area_tilemap 测试/TiledMap/barrier", 4, {0, 0}, 1, "cc.TiledLayer", nullptr, Fields{},
     {{"_normalMapOnOff", true}, {"_normalMap", normal_map("barrier tiles")}}, {}},
    {"spine角色", 6, {974.745, 679.444}, 0.5f, "sp.Skeleton", nullptr, std::nullopt,
     {{"_normalMapOnOff", true}, {"_normalMap", normal_map("character")}}, {"Movable"}},
};

// --- the tile map and the skeletal character ---

const std::string kMap = kGameObjects + "area_tilemap 测试/TiledMap";
// The layers and the object group give an empty child list, so they must be leaves. The group is
// the one row marked inactive; the last test repeats that exception by path.
const NodeRow kTileMap[] = {
    {kMap, layers::DEFAULT, glm::vec3(0), 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{960, 960}}}},
      {"cc.TiledMap", Fields{{"_tmxFile", "map"}, {"_enableCulling", false}}}},
     std::vector<std::string>{"floor", "barrier", "players"}},
    {kMap + "/floor", layers::DEFAULT, glm::vec3(0), 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{960, 960}}}}, {"cc.TiledLayer", std::nullopt},
      {"LightReceiver", std::nullopt}},
     std::vector<std::string>{}},
    {kMap + "/barrier", layers::DEFAULT, glm::vec3(0), 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{960, 960}}}}, {"cc.TiledLayer", std::nullopt},
      {"LightReceiver", std::nullopt}},
     std::vector<std::string>{}},
    {kMap + "/players", layers::DEFAULT, glm::vec3(0), 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{960, 960}}}}, {"cc.TiledObjectGroup", Fields{}}},
     std::vector<std::string>{}, false},
};

const std::string kCharacter = kGameObjects + "spine角色";
// _socketPaths is given as a list and compared element by element, while _socketTargets is given
// as text and compared with the targets' paths joined by commas. With a second socket the text
// would have to become "path, path".
const NodeRow kSkeletalCharacter[] = {
    {kCharacter, layers::DEFAULT, glm::vec3(974.745, 679.444, 0), 0.5f,
     {{"cc.UITransform", Fields{{"_contentSize", Size{1223.73f, 1056.91f}},
                                {"_anchorPoint", glm::vec2(0.658372f, 0.071037f)}}},
      {"sp.Skeleton", Fields{{"_skeletonData", "raptorhalf"},
                             {"defaultSkin", "default"},
                             {"defaultAnimation", "walk"},
                             {"loop", true},
                             {"_premultipliedAlpha", false},
                             {"_socketPaths", std::vector<std::string>{"root/hip/torso1/torso2/neck/head"}},
                             {"_socketTargets", kCharacter + "/障碍物-004"}}},
      {"Movable", Fields{}},
      {"LightReceiver", std::nullopt}},
     std::vector<std::string>{"障碍物-004"}},
    // The socket target: its stored transform gives way to the head bone's.
    {kCharacter + "/障碍物-004", layers::DEFAULT, std::nullopt, 1,
     {{"cc.UITransform", Fields{{"_contentSize", Size{64, 64}}}},
      {"cc.Sprite", Fields{{"_spriteFrame", frame("whiterect").ref},
                           {"_color", Color{255, 0, 0, 255}},
                           {"_sizeMode", 1}}}},  // TRIMMED: at its frame's size
     std::vector<std::string>{"参数化光源-自定义形状5", "点光源3"}},
};

// clang-format on

// --- checking ---

bool near(float a, float b) { return std::abs(double(a) - double(b)) <= kTolerance; }
// Element by element, so each coordinate has the tolerance to itself and errors do not add up.
bool near(glm::vec2 a, glm::vec2 b) { return near(a.x, b.x) && near(a.y, b.y); }
bool near(glm::vec3 a, glm::vec3 b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

// Lets an integer in a table stand for a float field. A bool gives no number on purpose: true must
// not pass for 1, so flags go on to the exact comparison in same().
std::optional<double> number(const FieldValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return double(*i);
  if (const auto* f = std::get_if<float>(&v)) return double(*f);
  return std::nullopt;
}

// Loads the engine and the scene once for all tests. The tests read the scene through const nodes
// and leave it as loaded, so they can run alone or in any order.
class SceneTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves scene_ empty when the front end has not been built, which SetUp turns into a skip
    // instead of a failure.
    if (!std::filesystem::exists(std::string(ORVANTA_WEB_MOBILE) + "/src/settings.json")) return;
    // Nothing is drawn here, so the window can be as small as 64 × 64.
    auto engine = platform::NativeEngine::open(ORVANTA_WEB_MOBILE, 64, 64, app::demo_application());
    ASSERT_TRUE(engine) << engine.message();
    engine_ = std::move(*engine);
    auto scene = engine_->load_launch_scene();
    ASSERT_TRUE(scene) << scene.message();
    // The scene is kept here and not handed to the engine's run(), so its transforms are still the
    // stored ones. With run() the character's socket would move its target node to the head bone.
    scene_ = std::move(*scene);
  }
  static void TearDownTestSuite() {
    // The scene goes first, while the engine that loaded it, with its class registry and assets,
    // still exists.
    scene_.reset();
    engine_.reset();
  }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the helpers below can use engine_ and
    // scene_ without checking them.
    if (!scene_) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  }

  static const engine::ClassRegistry& classes() { return engine_->host().classes(); }
  static std::string class_id(const engine::Component& c) {
    // A component without a registered class gets a text that no row uses, so it shows up in the
    // component comparison of its node.
    const engine::ClassInfo* info = classes().class_of(c);
    return info ? info->id : "unregistered";
  }
  // The first component of class `id` on `n`, or nullptr.
  static const engine::Component* component(const engine::Node& n, std::string_view id) {
    // The tables rely on at most one component of a class on a node: looking one up by its id
    // finds the first.
    for (const engine::Component* c : n.components())
      if (class_id(*c) == id) return c;
    return nullptr;
  }
  static const engine::Node* node(const std::string& path) {
    const engine::Node* n = scene_->find(path);
    // Records the failure and goes on. Callers test for null and move to their next row, so one
    // missing node does not hide the results of the others.
    if (!n) ADD_FAILURE() << "no node " << path;
    return n;
  }

  // A value as the tables write it (references by what they name).
  static std::string describe(const FieldValue& value) {
    // The visitor for std::visit, which needs a matching overload for each type a FieldValue can
    // hold; a new field type needs one here. The texts for references serve the comparison in
    // same() as well as the messages, so changing their form breaks the tables.
    struct Describe {
      static std::string vec(glm::vec2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }
      static std::string path(const engine::Node* n) { return n ? n->path() : "none"; }
      std::string operator()(bool b) const { return b ? "true" : "false"; }
      std::string operator()(std::int64_t i) const { return std::to_string(i); }
      // Six decimals, so 0.5 reads "0.500000". That is for messages; numbers are compared as
      // numbers.
      std::string operator()(float f) const { return std::to_string(f); }
      std::string operator()(const std::string& s) const { return s; }
      std::string operator()(Color c) const {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
               std::to_string(c.a) + ")";
      }
      std::string operator()(glm::vec2 v) const { return vec(v); }
      std::string operator()(glm::vec3 v) const { return vec(v) + " z " + std::to_string(v.z); }
      std::string operator()(Size s) const { return std::to_string(s.width) + " × " + std::to_string(s.height); }
      std::string operator()(const Points& points) const {
        std::string out;
        for (glm::vec2 p : points) out += (out.empty() ? "" : ", ") + vec(p);
        return out;
      }
      std::string operator()(engine::Node* n) const { return path(n); }
      // The form that the tables use for a component reference, such as "Canvas/Camera-2DUI:
      // cc.Camera".
      std::string operator()(engine::Component* c) const { return c ? path(&c->node()) + ": " + class_id(*c) : "none"; }
      std::string operator()(const engine::AssetRef& ref) const {
        // May be null when the reference has no loaded asset. A dynamic_cast of a null pointer
        // gives null, so such a reference passes all the casts and ends at its text or "none".
        const engine::Asset* a = ref.asset.get();
        if (const auto* e = dynamic_cast<const loader::EffectAsset*>(a)) return e->name();
        if (const auto* m = dynamic_cast<const loader::MaterialAsset*>(a)) return m->name();
        if (const auto* t = dynamic_cast<const loader::TiledMapAsset*>(a)) return t->name();
        if (const auto* s = dynamic_cast<const loader::SkeletonDataAsset*>(a)) return s->name();
        if (const auto* f = dynamic_cast<const loader::FontAsset*>(a)) return f->family();
        // Frames and textures arrive here too, as they match none of the named asset types, and
        // are described by their "uuid@sub" text.
        return ref.empty() ? "none" : ref.text();
      }
      // Joined in list order with ", " and with "none" for an empty entry, so a lost target shows
      // in the text.
      std::string operator()(const std::vector<engine::Node*>& nodes) const {
        std::string out;
        for (const engine::Node* n : nodes) out += (out.empty() ? "" : ", ") + path(n);
        return out;
      }
      std::string operator()(const std::vector<std::string>& texts) const {
        std::string out;
        for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
        return out;
      }
    };
    return std::visit(Describe{}, value);
  }

  // Whether a stored value is the one a table gives: numbers within the tolerance, vectors and
  // sizes element by element, references and texts by their description.
  static bool same(const FieldValue& actual, const FieldValue& expected) {
    // Comes before the type check below, because an integer in a table and a float in the scene
    // are different alternatives: 2 against 2.0f must match here.
    if (number(actual) && number(expected)) return std::abs(*number(actual) - *number(expected)) <= kTolerance;
    // Also before the type check: a reference field holds a node, component or asset while the
    // table holds text. A default that is itself a reference is no text and goes on to the
    // comparison at the end.
    if (std::holds_alternative<std::string>(expected)) return describe(actual) == std::get<std::string>(expected);
    // From here on both sides hold the same type, which the std::get calls below need; on a
    // mismatch they would throw and end the test without a useful message.
    if (actual.index() != expected.index()) return false;
    if (const auto* v = std::get_if<glm::vec2>(&actual)) return near(*v, std::get<glm::vec2>(expected));
    if (const auto* v = std::get_if<glm::vec3>(&actual)) return near(*v, std::get<glm::vec3>(expected));
    if (const auto* s = std::get_if<Size>(&actual)) {
      const Size e = std::get<Size>(expected);
      return near(s->width, e.width) && near(s->height, e.height);
    }
    if (const auto* points = std::get_if<Points>(&actual)) {
      const Points& e = std::get<Points>(expected);
      // The sizes are compared first because std::equal with three iterators would read past the
      // end of a shorter expected list.
      return points->size() == e.size() &&
             std::equal(points->begin(), points->end(), e.begin(), [](glm::vec2 a, glm::vec2 b) { return near(a, b); });
    }
    // What is left is compared exactly: flags, colours, text lists and references taken from a
    // default value.
    return actual == expected;
  }

  // A class id for messages: the light's compressed id by its class name.
  static std::string readable(const std::string& id) { return id == kLight ? "LightSource" : id; }

  // Every field of `c` holds what `stored` gives, or its class default.
  static void expect_fields(const engine::Component& c, const Fields& stored, const std::string& where) {
    const engine::ClassInfo* info = classes().class_of(c);
    // Leaves just this helper, not the calling test, and keeps info from being used while null.
    ASSERT_NE(info, nullptr) << where;
    // Catches a misspelt field name in a table. The loop below goes through the class's own
    // fields, so such an entry would otherwise be ignored and its value would go unchecked.
    for (const Stored& s : stored)
      EXPECT_NE(info->field(s.field), nullptr) << where << ": " << readable(info->id) << " has no field " << s.field;
    for (const engine::FieldInfo& f : info->fields) {
      const FieldValue actual = f.get(c);
      // A reference to the component's own node has a different value on each node, which a class
      // default cannot state, so it is left out of the comparison.
      if (const auto* n = std::get_if<engine::Node*>(&actual); n && *n == &c.node()) continue;  // its own node
      const auto given = std::find_if(stored.begin(), stored.end(), [&](const Stored& s) { return s.field == f.name; });
      // A field missing from the row is held to its default: kMaskLight gives no _intensity, so an
      // edited intensity on those lights fails, and the message adds "(the default)".
      const FieldValue& expected = given != stored.end() ? given->value : f.default_value;
      EXPECT_TRUE(same(actual, expected))
          << where << ": " << readable(info->id) << "." << f.name << " is " << describe(actual) << ", expected "
          << describe(expected) << (given != stored.end() ? "" : " (the default)");
    }
  }

  // The node carries exactly these components, each with its fields.
  static void expect_components(const engine::Node& n, const std::vector<ComponentRow>& rows,
                                const std::string& where) {
    // Lists and not sets, so that a component carried twice is noticed.
    std::vector<std::string> carried, expected;
    for (const engine::Component* c : n.components()) carried.push_back(class_id(*c));
    for (const ComponentRow& r : rows) expected.push_back(r.class_id);
    // Both sides are sorted, which makes the order of the components on the node irrelevant.
    std::sort(carried.begin(), carried.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(carried, expected) << where << ": components";
    // A missing component has been reported by the comparison above, so it is passed over here
    // while the remaining rows are still checked.
    for (const ComponentRow& r : rows)
      if (const engine::Component* c = component(n, r.class_id); c && r.fields) expect_fields(*c, *r.fields, where);
  }

  static void expect_transform(const engine::Node& n, glm::vec3 position, float rotation, float scale,
                               const std::string& where) {
    EXPECT_TRUE(near(n.position(), position))
        << where << ": position " << describe(n.position()) << ", expected " << describe(position);
    EXPECT_NEAR(n.rotation(), rotation, kTolerance) << where << ": rotation";
    // The scale is uniform in x and y; z has to stay 1.
    EXPECT_TRUE(near(n.scale(), glm::vec3(scale, scale, 1))) << where << ": scale " << describe(n.scale());
  }

  static void expect_node(const NodeRow& row) {
    const engine::Node* n = node(row.path);
    if (!n) return;
    EXPECT_EQ(n->layer(), row.layer) << row.path << ": layer";
    EXPECT_EQ(n->active(), row.active) << row.path << ": active";
    // Rows of this type have no rotation of their own, so 0 is expected wherever the transform is
    // checked.
    if (row.position) expect_transform(*n, *row.position, 0, row.scale, row.path);
    expect_components(*n, row.components, row.path);
    if (!row.children) return;
    std::vector<std::string> children;
    // By name and in order, since the order of siblings is part of what the row states.
    for (const engine::Node* c : n->children()) children.push_back(c->name());
    EXPECT_EQ(children, *row.children) << row.path << ": children";
  }

  static inline std::unique_ptr<platform::NativeEngine> engine_;
  // Empty means that there is nothing to test against; SetUp decides on it before each test.
  static inline std::unique_ptr<engine::Scene> scene_;
};

TEST_F(SceneTables, TopOfTheTree) {
  std::vector<std::string> roots;
  for (const engine::Node* n : scene_->root().children()) roots.push_back(n->name());
  EXPECT_EQ(roots, kRootNodes);
  for (const NodeRow& row : kTop) expect_node(row);
}

TEST_F(SceneTables, AreasComeFirstInGameObjectsInTheirOrder) {
  const engine::Node* game_objects = node("Canvas/GameObjects");
  ASSERT_NE(game_objects, nullptr);
  // At least as many, not exactly: lights, obstacles and receivers follow the areas under the same
  // parent. It has to stop the test on failure, because the loop below indexes the children.
  ASSERT_GE(game_objects->children().size(), std::size(kAreas));
  const engine::Component* controller = component(*node("Canvas"), "DemoController");
  ASSERT_NE(controller, nullptr);
  // Read through the registered field instead of the controller's class, so the check sees what
  // the scene stores. std::get throws if node_areas is not a list of nodes.
  const auto listed =
      std::get<std::vector<engine::Node*>>(classes().class_of(*controller)->field("node_areas")->get(*controller));
  ASSERT_EQ(listed.size(), std::size(kAreas)) << "DemoController.node_areas";
  for (std::size_t i = 0; i < std::size(kAreas); ++i) {
    const AreaRow& row = kAreas[i];
    const engine::Node& area = *game_objects->children()[i];
    const std::string where = "area " + std::to_string(i) + " " + row.node;
    EXPECT_EQ(area.name(), row.node) << "child " << i << " of GameObjects";
    // Compares addresses, so a different node with the same name would not pass.
    EXPECT_EQ(listed[i], &area) << where << ": DemoController.node_areas[" << i << "]";
    expect_transform(area, glm::vec3(row.centre, 0), 0, 1, where);
    expect_components(area, kAreaComponents, where);
    // One matching label among the children is enough, since an area may hold others: in area 0
    // la-001 reads "Orvanta" and la-002 has the title.
    const bool titled = std::any_of(area.children().begin(), area.children().end(), [&](const engine::Node* c) {
      const engine::Component* label = component(*c, "cc.Label");
      return label && describe(classes().class_of(*label)->field("_string")->get(*label)) == row.title;
    });
    EXPECT_TRUE(titled) << where << ": no label reads " << row.title;
  }
}

TEST_F(SceneTables, Labels) {
  for (const LabelRow& row : kLabels) {
    const std::string where = std::string(kAreas[row.area].node) + "/" + row.node;
    const engine::Node* n = node(kGameObjects + where);
    if (!n) continue;
    expect_transform(*n, glm::vec3(row.at, 0), 0, 1, where);
    // Three layers, the later ones winning: the common look, the row's style, then the text. The
    // size in the UITransform is left open because it depends on how the text is measured.
    std::vector<ComponentRow> components = {
        {"cc.UITransform", std::nullopt},  // the text sizes it
        {"cc.Label", with(with(kLabelLook, row.style), {{"_string", row.text ? row.text : kAreas[row.area].title}})}};
    if (row.lit) components.push_back({"LightReceiver", Fields{}});
    expect_components(*n, components, where);
  }
}

TEST_F(SceneTables, LightsByArea) {
  std::size_t count = 0;
  for (const std::vector<LightRow>& area : kLightsByArea)
    for (const LightRow& row : area) {
      // Counted before the lookup, so the total checks the table itself; a node missing from the
      // scene is reported separately.
      ++count;
      const engine::Node* n = node(kGameObjects + row.node);
      if (!n) continue;
      expect_transform(*n, glm::vec3(row.at, 0), row.rotation, row.scale, row.node);
      Fields light = with(row.stored, {{"_lightType", static_cast<int>(row.kind)}});
      // The row is laid over the 100, not the other way round, so a row that gave its own
      // _innerRadius would keep it.
      if (row.kind != LightKind::Point) light = with({{"_innerRadius", 100}}, light);
      if (row.colour) light = with(light, {{"_color", *row.colour}});
      // Stays empty for the shaped lights, which means their UITransform must exist but its values
      // are not compared here.
      std::optional<Fields> transform;  // the light's extent, which its own test checks
      if (row.frame) {
        light = with(light, {{"_lightSpriteFrame", frame(row.frame).ref}});
        // A sprite light is as large as its frame: Cocos_Logo gives 150 × 150, and the anchor, not
        // being named, must be at its default.
        const auto rect = frame(row.frame).rect;
        transform = Fields{{"_contentSize", Size{float(rect.width), float(rect.height)}}};
      }
      std::vector<ComponentRow> components = {{"cc.UITransform", transform}, {kLight, light}};
      // Other kinds must not carry a collider, as the component list is exact. The tag 9999 and
      // the sensor flag tell these colliders from the obstacles', which are expected to have tag
      // 0.
      if (row.kind == LightKind::ParametricCustomPolygon)
        components.push_back(
            {"cc.PolygonCollider2D", Fields{{"_points", row.polygon}, {"tag", 9999}, {"_sensor", true}}});
      // The two lights under the socket node follow the head and must not carry Movable; because
      // the list is exact, one found there fails the test.
      if (!row.node.starts_with(kSocket)) components.push_back({"Movable"});
      for (const std::string& other : row.others) components.push_back({other});
      expect_components(*n, components, row.node);
    }
  EXPECT_EQ(count, 26u);
}

TEST_F(SceneTables, Obstacles) {
  for (const ObstacleRow& row : kObstacles) {
    const std::string where = "area " + std::to_string(row.area) + " " + row.node;
    const engine::Node* n = node(kGameObjects + row.node);
    if (!n) continue;
    expect_transform(*n, glm::vec3(row.at, 0), row.rotation, 1, where);
    // The four components that all obstacles share. LightObstacle has no fields listed, so all of
    // them must be at their defaults.
    std::vector<ComponentRow> components = {
        {"cc.UITransform", Fields{{"_contentSize", row.size}}},
        {"cc.Sprite", Fields{{"_spriteFrame", frame(row.frame).ref}, {"_sizeMode", 0}}},
        {"cc.PolygonCollider2D", Fields{{"_points", row.outline}, {"_sensor", true}, {"tag", 0}}},
        {"LightObstacle"}};
    for (const std::string& other : row.others) components.push_back({other});
    expect_components(*n, components, where);
  }
}

TEST_F(SceneTables, Receivers) {
  for (const ReceiverRow& row : kReceivers) {
    const std::string where = "area " + std::to_string(row.area) + " " + row.node;
    const engine::Node* n = node(kGameObjects + row.node);
    if (!n) continue;
    expect_transform(*n, glm::vec3(row.at, 0), 0, row.scale, where);
    std::optional<Fields> transform;  // the tile map's and the character's tables hold theirs
    // A copy, since the frame is added to it below and the table must stay unchanged.
    std::optional<Fields> drawn = row.drawn;
    if (row.frame) {
      // Safe to dereference because the rows with a frame are the geckos, which all give
      // kGeckoSprite.
      drawn = with(*drawn, {{"_spriteFrame", frame(row.frame).ref}});
      const auto rect = frame(row.frame).rect;
      transform = Fields{{"_contentSize", Size{float(rect.width), float(rect.height)}}};
    }
    std::vector<ComponentRow> components = {
        {"cc.UITransform", transform}, {row.renderer, drawn}, {"LightReceiver", row.receiver}};
    for (const std::string& other : row.others) components.push_back({other});
    expect_components(*n, components, where);
  }
}

TEST_F(SceneTables, TileMapNodes) {
  for (const NodeRow& row : kTileMap) expect_node(row);
}

TEST_F(SceneTables, SkeletalCharacter) {
  for (const NodeRow& row : kSkeletalCharacter) expect_node(row);
}

TEST_F(SceneTables, FramesAndNormalMapsHaveTheirSizes) {
  for (const FrameRow& row : kFrames) {
    // Confirms against the loaded assets the sizes that the light and receiver tests take from
    // kFrames as expected node sizes. Without this, a wrong rectangle could agree with an equally
    // wrong node.
    const auto f = engine_->host().assets().find_as<loader::SpriteFrameAsset>(row.ref);
    ASSERT_NE(f, nullptr) << "frame " << row.name;
    const auto r = f->rect();
    EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}),
              (std::array{row.rect.x, row.rect.y, row.rect.width, row.rect.height}))
        << "frame " << row.name;
    // The size of the whole image behind the frame, which for the three frames of the shared image
    // is 512 × 1024 and not the rectangle's size.
    EXPECT_EQ((std::array{f->texture().image().width(), f->texture().image().height()}), row.image)
        << "image of frame " << row.name;
  }
  for (const NormalMapRow& row : kNormalMaps) {
    const auto t = engine_->host().assets().find_as<loader::TextureAsset>(row.ref);
    ASSERT_NE(t, nullptr) << "normal map of the " << row.of;
    EXPECT_EQ(t->image().width(), row.width) << "normal map of the " << row.of;
    EXPECT_EQ(t->image().height(), row.height) << "normal map of the " << row.of;
  }
}

// Under GameObjects there is no node that the tables do not name, and none they name is missing;
// all are on layer DEFAULT and active but the map's object group. Across the whole scene the
// demonstration's behaviours sit only where the tables put them, and Movable also on the
// shadow-map debug view.
TEST_F(SceneTables, GameObjectsHoldsWhatTheTablesNameAndNothingElse) {
  std::vector<std::string> named;
  for (const AreaRow& row : kAreas) named.push_back(row.node);
  for (const LabelRow& row : kLabels) named.push_back(std::string(kAreas[row.area].node) + "/" + row.node);
  for (const std::vector<LightRow>& area : kLightsByArea)
    for (const LightRow& row : area) named.push_back(row.node);
  for (const ObstacleRow& row : kObstacles) named.push_back(row.node);
  for (const ReceiverRow& row : kReceivers) named.push_back(row.node);
  // The two arrays differ in length and so in type; spans let one loop take both. Their rows hold
  // full paths, so the prefix is cut off to match the other tables.
  for (const auto& table : {std::span<const NodeRow>(kTileMap), std::span<const NodeRow>(kSkeletalCharacter)})
    for (const NodeRow& row : table) named.push_back(row.path.substr(kGameObjects.size()));
  std::sort(named.begin(), named.end());
  // The tile layers and the character are named in two tables. std::set_difference counts repeats,
  // so a name listed twice but stored once would be reported as missing. Sorting comes first
  // because both std::unique and std::set_difference depend on it.
  named.erase(std::unique(named.begin(), named.end()), named.end());

  std::vector<std::string> stored;
  std::map<std::string, int> behaviours;
  // The lambda receives itself as self in order to recurse, and needs the written return type
  // because it is called inside its own body.
  const auto walk = [&](const auto& self, const engine::Node& n) -> void {
    // Counted for the whole scene, before the path test, so that behaviours outside GameObjects
    // count too.
    for (const engine::Component* c : n.components()) ++behaviours[class_id(*c)];
    const std::string path = n.path();
    if (path.starts_with(kGameObjects)) {
      stored.push_back(path.substr(kGameObjects.size()));
      EXPECT_EQ(n.layer(), layers::DEFAULT) << path << ": layer";
      // True is expected for all paths but one, the object group, for which the comparison gives
      // false.
      EXPECT_EQ(n.active(), path != kMap + "/players") << path << ": active";
    }
    for (const engine::Node* c : n.children()) self(self, *c);
  };
  walk(walk, scene_->root());
  std::sort(stored.begin(), stored.end());
  std::vector<std::string> unnamed, missing;
  // The same two sorted lists in both directions: first what the scene has beyond the tables, then
  // what the tables have beyond the scene.
  std::set_difference(stored.begin(), stored.end(), named.begin(), named.end(), std::back_inserter(unnamed));
  std::set_difference(named.begin(), named.end(), stored.begin(), stored.end(), std::back_inserter(missing));
  for (const std::string& path : unnamed) ADD_FAILURE() << path << ": under GameObjects but in no table";
  for (const std::string& path : missing) ADD_FAILURE() << path << ": in a table but not in the scene";

  // 24 lights, the character, one obstacle and the debug view.
  EXPECT_EQ(behaviours["Movable"], 27);
  // Six obstacles and two sprite lights. A class that occurs nowhere reads as 0 here, because the
  // map's operator[] adds the entry, so the check fails normally.
  EXPECT_EQ(behaviours["DemoBehaviourA"], 8);
  EXPECT_EQ(behaviours["DemoBehaviourB"], 3);
  // Lies outside GameObjects, where the comparison of paths does not reach, so it is checked by
  // name; the total of 27 alone would not tell where the last Movable sits.
  const engine::Node* debug_view = node("Canvas/UI2D/shadowMapRT-debug");
  ASSERT_NE(debug_view, nullptr);
  EXPECT_NE(component(*debug_view, "Movable"), nullptr) << "the debug view";
}

}  // namespace
}  // namespace orvanta
