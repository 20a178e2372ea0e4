// The scene format in both directions: the exact text written (defaults left out, fields in
// declaration order, floats short), round trips, references, assets, and what saving refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scene_format.h"
#include "engine/core/scene_json.h"
#include "engine/core/scene_test_classes.h"

namespace orvanta::engine {
namespace {

using testing::Camera;
using testing::Everything;
using testing::Mode;
using testing::Other;

// gtest builds a new fixture object for each test, so each one has its own registry and, through
// build_scene(), its own tree. build_scene() and kDemoText describe the same scene in code and in
// text: change one and the other has to follow.
class SceneFormatTest : public ::testing::Test {
 protected:
  SceneFormatTest() { testing::register_test_classes(classes); }

  // Demo ─┬─ Canvas ─┬─ GameObjects ─┬─ 障碍物
  //       │          │               └─ 障碍物 (inactive)
  //       │          └─ cam (Camera, Camera, Other)
  //       └─ CameraGame
  std::unique_ptr<Scene> build_scene() {
    auto scene = std::make_unique<Scene>("Demo");
    Node& canvas = scene->root().create_child("Canvas");
    canvas.set_layer(layers::UI_2D);
    canvas.set_position({600, 450, 0});
    auto& everything = canvas.add_component<Everything>();
    Node& objects = canvas.create_child("GameObjects");
    objects.set_rotation(34.607f);
    objects.set_scale({0.5f, 0.5f, 1});
    Node& first = objects.create_child("障碍物");
    Node& second = objects.create_child("障碍物");
    second.set_active(false);
    Node& cam = canvas.create_child("cam");
    cam.add_component<Camera>();
    // Two cameras sit on one node so that a reference has to say which one is meant: other.camera
    // becomes "test.Camera[1]", counted from zero within the class, while a class id without a
    // suffix means the first.
    auto& second_camera = cam.add_component<Camera>();
    auto& other = cam.add_component<Other>();
    other.value = 25.213f;
    other.any = &everything;
    other.camera = &second_camera;
    scene->root().create_child("CameraGame").set_position({600, 450, 0});

    // Set in an order unlike the declaration order.
    everything.nodes = {&first, nullptr, &second};
    everything.target = &second;
    everything.count = 7;
    // 0.1f is really about 0.100000001, and printed as a double it would take many digits. The
    // expected text has a plain 0.1, so the writer must find a short number that reads back as the
    // same float.
    everything.ratio = 0.1f;
    everything.tint = {9, 43, 0, 255};
    everything.points = {{-50, -50}, {169.3f, 135}};
    // Mode::A is written as 0 and has to appear in the text: a zero is not a default by itself,
    // the class's own default value decides.
    everything.mode = Mode::A;
    everything.frame = parse_asset_ref("b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941");
    everything.words = {"root/hip/head", ""};
    everything.set_enabled(false);
    return scene;
  }

  ClassRegistry classes;
};

// Written by hand from the format's rules, not copied from the writer's output.
const char* const kDemoText = R"({
  "format": "orvanta.scene",
  "version": 1,
  "name": "Demo",
  "nodes": [
    {
      "name": "Canvas",
      "layer": 33554432,
      "position": [600, 450, 0],
      "components": [
        {
          "__type__": "test.Everything",
          "_enabled": false,
          "_count": 7,
          "_ratio": 0.1,
          "_tint": [9, 43, 0, 255],
          "_mode": 0,
          "_points": [[-50, -50], [169.3, 135]],
          "target": {"__node__": "Canvas/GameObjects/障碍物[1]"},
          "_frame": {"__uuid__": "b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941"},
          "nodes": [
            {"__node__": "Canvas/GameObjects/障碍物"},
            null,
            {"__node__": "Canvas/GameObjects/障碍物[1]"}
          ],
          "_words": ["root/hip/head", ""]
        }
      ],
      "children": [
        {
          "name": "GameObjects",
          "rotation": 34.607,
          "scale": [0.5, 0.5, 1],
          "children": [{"name": "障碍物"}, {"name": "障碍物", "active": false}]
        },
        {
          "name": "cam",
          "components": [
            {"__type__": "test.Camera"},
            {"__type__": "test.Camera"},
            {
              "__type__": "test.Other",
              "value": 25.213,
              "any": {"__node__": "Canvas", "__component__": "test.Everything"},
              "camera": {"__node__": "Canvas/cam", "__component__": "test.Camera[1]"}
            }
          ]
        }
      ]
    },
    {"name": "CameraGame", "position": [600, 450, 0]}
  ]
}
)";

// Compares the text as a whole, so indentation, the breaking of long lists over several lines and
// the final newline count as much as the values. A change to the writer's layout needs the same
// change in kDemoText.
TEST_F(SceneFormatTest, WritesOnlyWhatDiffersFromDefaultsInDeclarationOrder) {
  Result<std::string> text = save_scene(*build_scene(), classes);
  ASSERT_TRUE(text) << text.message();
  EXPECT_EQ(*text, kDemoText);
}

// Starts from the hand-written text, so a mistake that reader and writer share is not hidden by a
// round trip. With no resolver the asset reference still gets its uuid and sub-asset, split at the
// "@".
TEST_F(SceneFormatTest, LoadingRestoresValuesAndReferences) {
  Result<std::unique_ptr<Scene>> loaded = load_scene(kDemoText, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  Scene& scene = **loaded;
  EXPECT_EQ(scene.name(), "Demo");
  EXPECT_FALSE(scene.running());
  Node* canvas = scene.find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->layer(), layers::UI_2D);
  auto* everything = canvas->get_component<Everything>();
  ASSERT_NE(everything, nullptr);
  EXPECT_FALSE(everything->enabled());
  EXPECT_EQ(everything->count, 7);
  EXPECT_EQ(everything->ratio, 0.1f);
  EXPECT_EQ(everything->zeta, "z") << "an omitted field keeps its default";
  EXPECT_EQ(everything->mask, 0xffffffffu);
  EXPECT_EQ(everything->mode, Mode::A);
  EXPECT_EQ(everything->points, (std::vector<glm::vec2>{{-50, -50}, {169.3f, 135}}));
  EXPECT_EQ(everything->frame.uuid, "b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc");
  EXPECT_EQ(everything->frame.sub_asset, "f9941");
  EXPECT_EQ(everything->words, (std::vector<std::string>{"root/hip/head", ""}));
  Node* second = scene.find("Canvas/GameObjects/障碍物[1]");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->active());
  // Canvas's components come before its children in the text, so this node does not exist yet when
  // the field is read. The reference can only be bound once the nodes further on have been built.
  EXPECT_EQ(everything->target, second) << "a reference forward in the document";
  EXPECT_EQ(everything->nodes, (std::vector<Node*>{scene.find("Canvas/GameObjects/障碍物"), nullptr, second}));
  Node* cam = scene.find("Canvas/cam");
  auto* other = cam->get_component<Other>();
  EXPECT_EQ(other->value, 25.213f);
  EXPECT_EQ(other->any, everything);
  EXPECT_EQ(other->camera, cam->get_components<Camera>()[1]);
  EXPECT_FLOAT_EQ(scene.find("Canvas/GameObjects")->rotation(), 34.607f);
}

// A value the reader drops or alters shows up as a difference between the two saves. One the
// writer leaves out of the first save would go unnoticed here; the exact-text test catches that.
TEST_F(SceneFormatTest, SaveLoadSaveGivesTheSameText) {
  Result<std::string> first = save_scene(*build_scene(), classes);
  ASSERT_TRUE(first) << first.message();
  Result<std::unique_ptr<Scene>> loaded = load_scene(*first, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  Result<std::string> second = save_scene(**loaded, classes);
  ASSERT_TRUE(second) << second.message();
  EXPECT_EQ(*second, *first);
}

// Nodes without a name are saved and referred to like any other: a scene that loads also saves.
TEST_F(SceneFormatTest, UnnamedNodesAndReferencesToThemRoundTrip) {
  std::unique_ptr<Scene> scene = build_scene();
  Node& unnamed = scene->find("CameraGame")->create_child("");
  Node& inner = unnamed.create_child("");
  auto* everything = scene->find("Canvas")->get_component<Everything>();
  everything->target = &inner;
  everything->nodes = {&unnamed, &inner};
  Result<std::string> saved = save_scene(*scene, classes);
  ASSERT_TRUE(saved) << saved.message();
  Result<std::unique_ptr<Scene>> loaded = load_scene(*saved, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  // An empty path segment is an error, so an unnamed node is addressed by index even when it is
  // the first: "[0]", where a named first sibling needs no suffix.
  Node* again = (*loaded)->find("CameraGame/[0]/[0]");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "");
  const auto* reread = (*loaded)->find("Canvas")->get_component<Everything>();
  EXPECT_EQ(reread->target, again);
  EXPECT_EQ(reread->nodes, (std::vector<Node*>{again->parent(), again}));
  EXPECT_EQ(*save_scene(**loaded, classes), *saved);
}

TEST_F(SceneFormatTest, FloatsSurviveTheRoundTripBitForBit) {
  // The awkward values: 3.4e38f lies just under the largest float, 1.17549435e-38f is the smallest
  // normal one, and 16777217.f is 2^24 + 1, which no float holds, so the literal itself already
  // rounds to 16777216.
  const float values[] = {25.213f,   70.893f, -158.6045f, 0.1f,    1.0f / 3.0f, 1e-7f, 3.4e38f,
                          16777217.f, -0.0f,  0.000123f,  2047.5f, 1.17549435e-38f};
  for (float v : values) {
    Scene scene("F");
    scene.root().create_child("n").add_component<Other>().value = v;
    Result<std::string> text = save_scene(scene, classes);
    ASSERT_TRUE(text) << text.message();
    Result<std::unique_ptr<Scene>> loaded = load_scene(*text, classes, nullptr);
    ASSERT_TRUE(loaded) << loaded.message();
    const float back = (*loaded)->find("n")->get_component<Other>()->value;
    // memcmp compares bits, so a drift by a single unit in the last place fails. Zero is let
    // through by value: -0.0f equals 0.0f but differs in the sign bit, and coming back as plain 0
    // is accepted.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v) == 0 || (v == 0 && back == 0), true) << v << " came back as " << back;
  }
}

TEST_F(SceneFormatTest, FieldOrderInTheDocumentDoesNotMatter) {
  // What a reader needs first comes late here: "__type__" follows two fields, and the node's name
  // follows its components. Saving puts the component back into the order __type__, _zeta, _count,
  // _ratio.
  const char* text = R"({"format": "orvanta.scene", "version": 1, "name": "O", "nodes": [
    {"components": [{"_ratio": 2, "_zeta": "a", "__type__": "test.Everything", "_count": 1}], "name": "n"}]})";
  Result<std::unique_ptr<Scene>> loaded = load_scene(text, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  Result<std::string> saved = save_scene(**loaded, classes);
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find(R"({"__type__": "test.Everything", "_zeta": "a", "_count": 1, "_ratio": 2})"),
            std::string::npos)
      << *saved;
}

TEST(SceneFormatRegistration, AClassMustBeRegisteredBeforeASceneUsesIt) {
  const char* text = R"({"format": "orvanta.scene", "version": 1, "name": "Late", "nodes": [
    {"name": "LightSystemKeep", "children": [{"name": "Lighting2DSystem", "components": [{"__type__": "test.Other"}]}]}]})";
  // An empty registry instead of the fixture's, which would already know test.Other. The same
  // registry is filled further down and the same text then loads, because class ids are looked up
  // when a scene is read.
  ClassRegistry classes;
  Result<std::unique_ptr<Scene>> early = load_scene(text, classes, nullptr);
  ASSERT_FALSE(early);
  EXPECT_EQ(early.message(), "Late: LightSystemKeep/Lighting2DSystem: unknown class id \"test.Other\"");
  testing::register_test_classes(classes);
  EXPECT_TRUE(load_scene(text, classes, nullptr));
}

// --- assets ---

class FakeAsset : public Asset {
 public:
  explicit FakeAsset(std::string type) : type_(std::move(type)) {}
  std::string_view type() const override { return type_; }

 private:
  std::string type_;
};

// Answers from a map and notes each request before the lookup, so failed requests are listed too.
// It checks the expected type itself: the reader passes the type on and relies on the resolver to
// refuse a mismatch.
class FakeResolver : public AssetResolver {
 public:
  std::map<std::string, std::shared_ptr<Asset>> assets;  // by "uuid@sub"
  std::vector<std::string> asked;

  Result<std::shared_ptr<Asset>> resolve(const AssetRef& ref, std::string_view expected_type) override {
    asked.push_back(ref.text() + " as " + std::string(expected_type));
    auto it = assets.find(ref.text());
    if (it == assets.end()) return Error{"not in bundle main"};
    if (it->second->type() != expected_type) return Error{"is a " + std::string(it->second->type())};
    return it->second;
  }
};

// Loads the same text three times against one resolver: with the right asset, with one of another
// type, and with none. A resolver failure fails the whole load, and the reader puts scene, node
// path, field and asset reference in front of the resolver's own words.
TEST_F(SceneFormatTest, AssetReferencesAreResolvedWithTheFieldsExpectedType) {
  FakeResolver resolver;
  auto frame = std::make_shared<FakeAsset>("cc.SpriteFrame");
  resolver.assets["b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941"] = frame;
  Result<std::unique_ptr<Scene>> loaded = load_scene(kDemoText, classes, &resolver);
  ASSERT_TRUE(loaded) << loaded.message();
  EXPECT_EQ(resolver.asked, std::vector<std::string>{"b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941 as cc.SpriteFrame"});
  EXPECT_EQ((*loaded)->find("Canvas")->get_component<Everything>()->frame.as<FakeAsset>(), frame.get());

  resolver.assets["b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941"] = std::make_shared<FakeAsset>("cc.Texture2D");
  Result<std::unique_ptr<Scene>> wrong = load_scene(kDemoText, classes, &resolver);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.message(),
            "Demo: Canvas: test.Everything._frame: asset \"b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941\": is a "
            "cc.Texture2D");
  resolver.assets.clear();
  Result<std::unique_ptr<Scene>> missing = load_scene(kDemoText, classes, &resolver);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(),
            "Demo: Canvas: test.Everything._frame: asset \"b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941\": not in "
            "bundle main");
}

// --- what saving refuses ---

class Unregistered : public Component {};

TEST_F(SceneFormatTest, SavingRefusesWhatTheFormatCannotHold) {
  // Declared before the loop's scenes, so far and stray are still alive whenever a damaged scene
  // is saved or freed. One belongs to another scene, the other to none.
  Scene outside("Outside");
  Node& far = outside.root().create_child("far");
  Node stray("stray");
  // One way to make the demo scene impossible to save. damage runs on a freshly built scene, so
  // cases do not add up; a null error means that just the start of the message is compared.
  struct Case {
    const char* name;
    std::function<void(Scene&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"reference out of the scene", [&](Scene& s) { s.find("Canvas")->get_component<Everything>()->target = &far; },
       "Demo: Canvas: test.Everything.target: refers to a node outside the scene"},
      {"reference to a free node", [&](Scene& s) { s.find("Canvas")->get_component<Everything>()->nodes = {&stray}; },
       "Demo: Canvas: test.Everything.nodes: refers to a node outside the scene"},
      {"unregistered class", [](Scene& s) { s.find("Canvas/cam")->add_component<Unregistered>(); },
       nullptr},
      {"not a number", [](Scene& s) { s.find("Canvas/cam")->get_component<Other>()->value = std::nanf(""); },
       "Demo: Canvas/cam: test.Other.value: not a finite number"},
      {"infinite position",
       [](Scene& s) { s.find("CameraGame")->set_position({std::numeric_limits<float>::infinity(), 0, 0}); },
       "Demo: CameraGame: position: not a finite number"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Scene> scene = build_scene();
    c.damage(*scene);
    Result<std::string> saved = save_scene(*scene, classes);
    ASSERT_FALSE(saved) << c.name;
    // The text after the opening bracket is left unchecked for the unregistered class. rfind with
    // position 0 can match at the start alone, so a result of 0 means the message begins with this
    // prefix.
    if (c.error)
      EXPECT_EQ(saved.message(), c.error) << c.name;
    else
      EXPECT_EQ(saved.message().rfind("Demo: Canvas/cam: component of an unregistered class (", 0), 0u) << saved.message();
  }
}

TEST_F(SceneFormatTest, DestroyedButNotYetFreedPartsAreLeftOut) {
  std::unique_ptr<Scene> scene = build_scene();
  // Everything refers to nodes under GameObjects. Those references are cleared first, so the save
  // is about leaving out destroyed parts and not about references to them.
  scene->find("Canvas")->get_component<Everything>()->nodes.clear();
  scene->find("Canvas")->get_component<Everything>()->target = nullptr;
  // No purge runs before the save, so the destroyed node and component have not been freed yet and
  // the writer itself has to skip them.
  scene->find("Canvas/GameObjects")->destroy();
  scene->find("Canvas/cam")->get_component<Other>()->destroy();
  Result<std::string> saved = save_scene(*scene, classes);
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(saved->find("GameObjects"), std::string::npos);
  EXPECT_EQ(saved->find("test.Other"), std::string::npos);
}

// --- the narrow interface for already parsed documents ---

TEST_F(SceneFormatTest, ParsedDocumentsReadAndWriteLikeText) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(kDemoText);
  Result<std::unique_ptr<Scene>> loaded = scene_from_json(json, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  nlohmann::ordered_json out;
  ASSERT_TRUE(scene_to_json(**loaded, classes, out));
  // ordered_json keeps keys in the order they were added and compares them in that order, so this
  // checks field order as well as values. Layout plays no part, and 600 equals 600.0 in this
  // comparison.
  EXPECT_EQ(out, json);
}

// --- registration ---

class Base : public Component {
 public:
  float shared = 1;
  static void register_class(ClassRegistry& classes) { classes.define<Base>("test.Base").field("shared", &Base::shared); }
};

class Derived : public Base {
 public:
  // Changes the inherited field in the constructor, so a default taken from a Base object (1) can
  // be told from one taken from a Derived object (2).
  Derived() { shared = 2; }
  std::int32_t level = 0;
  // The factor makes a bypassed setter visible: 3 from a document ends up as 30, while a direct
  // write to the member would leave 3. The getter given at registration divides by ten, so 30
  // reads as 3 again.
  void set_level(const std::int32_t& l) { level = l * 10; }  // work done when the value changes
};

TEST(ClassRegistry, DerivedClassesInheritFieldsWithTheirOwnDefaults) {
  ClassRegistry classes;
  Base::register_class(classes);
  classes.define<Derived>("test.Derived")
      .extends<Base>()
      .property<std::int32_t>(
          "level", [](const Derived& d) { return d.level / 10; },
          [](Derived& d, const std::int32_t& v) { d.set_level(v); });
  const ClassInfo* info = classes.find("test.Derived");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->fields.size(), 2u);
  EXPECT_EQ(info->fields[0].name, "shared");
  EXPECT_EQ(info->fields[0].default_value, FieldValue(2.0f)) << "the default comes from the derived class";
  EXPECT_EQ(info->fields[1].type, FieldType::Int);
  const char* text = R"({"format": "orvanta.scene", "version": 1, "name": "D", "nodes": [
    {"name": "n", "components": [{"__type__": "test.Derived", "shared": 5, "level": 3}]}]})";
  Result<std::unique_ptr<Scene>> loaded = load_scene(text, classes, nullptr);
  ASSERT_TRUE(loaded) << loaded.message();
  auto* d = (*loaded)->find("n")->get_component<Derived>();
  EXPECT_EQ(d->shared, 5);
  EXPECT_EQ(d->level, 30) << "written through the setter";
}

TEST(ClassRegistryDeath, DefiningAClassIdTwiceStops) {
  // EXPECT_DEATH runs the block in a child process and matches the pattern against its error
  // output, so the registry is built inside the block. The id alone makes the clash: Base is a
  // different class from the one first registered as test.Other.
  EXPECT_DEATH(
      {
        ClassRegistry classes;
        testing::register_test_classes(classes);
        classes.define<Base>("test.Other");
      },
      "class id registered twice: test.Other");
}

}  // namespace
}  // namespace orvanta::engine
