// The light inspector at work in the stored scene: the key I opens and closes it, its keys and
// clicks edit the selected light and the picture follows, it explains every receiver's lights
// as the lighting system chose them, and a scene saved from it reads back to the same picture.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "assets/Orvanta-samples/demo_behaviours.h"
#include "assets/Orvanta-samples/light_inspector.h"
#include "assets/Orvanta-samples/scene_saving.h"
#include "assets/Orvanta-samples/test_support/loaded_scene.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_selection.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/boot/engine_host.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/native/native_engine.h"

namespace orvanta {
namespace {

template <typename Fn>
void for_each_node(engine::Node& node, const Fn& fn) {
  fn(node);
  for (engine::Node* child : node.children()) for_each_node(*child, fn);
}

// The demonstration's motion stopped, so that pictures of one state are alike.
class Inspector : public testing::LoadedScene {
 protected:
  Inspector() : LoadedScene(testing::DemoMotion::Stopped) {}
  std::vector<std::uint8_t> picture() {
    EXPECT_TRUE(engine_->frame());
    EXPECT_TRUE(engine_->frame());
    auto image = engine_->read_window();
    EXPECT_TRUE(image) << image.message();
    return image ? image->rgba : std::vector<std::uint8_t>{};
  }
  bool key(const char* name) { return engine_->host().key_down(name); }
  app::LightInspector* inspector() { return app::LightInspector::of(*engine_->scene()); }
};

TEST_F(Inspector, TheKeyIOpensAndClosesItsOwnPanelAndTheDemonstrationsKeysStay) {
  EXPECT_EQ(inspector(), nullptr) << "not made before it first opens";
  ASSERT_TRUE(key("i"));
  ASSERT_NE(inspector(), nullptr);
  EXPECT_TRUE(inspector()->open());
  EXPECT_EQ(inspector()->node().parent()->path(), "Canvas/UI2D");
  EXPECT_GT(inspector()->editor().light_count(), 0) << "area 0's three lights";
  EXPECT_NE(inspector()->text().find("kind point"), std::string::npos) << inspector()->text();
  // A demonstration key still does its work while the inspector is open.
  auto* system = app::find_lighting_system(*engine_->scene());
  EXPECT_TRUE(key("s"));
  EXPECT_FALSE(system->enable_shadow());
  ASSERT_TRUE(key("I"));
  EXPECT_FALSE(inspector()->open());
  EXPECT_FALSE(key("ArrowUp")) << "the inspector's keys do nothing while it is closed";
}

TEST_F(Inspector, EditingALightsColourAndRadiusChangesThePictureInTheNextFrame) {
  ASSERT_TRUE(key("i"));
  ASSERT_TRUE(key("i"));  // closed again: the picture without the panel
  const auto before = picture();
  ASSERT_TRUE(key("i"));
  app::LightEditor& editor = inspector()->editor();
  lighting::LightSource* light = editor.selected();
  ASSERT_NE(light, nullptr);
  const engine::Color colour = light->color();
  const float radius = light->outer_radius();
  for (int i = 0; i < 3; ++i) key("ArrowDown");  // kind → blue
  for (int i = 0; i < 20; ++i) key("-");
  for (int i = 0; i < 6; ++i) key("ArrowDown");  // → outer radius
  for (int i = 0; i < 10; ++i) key("+");
  EXPECT_EQ(light->color().b, 0);
  EXPECT_NE(light->color(), colour);
  EXPECT_FLOAT_EQ(light->outer_radius(), std::min(radius + 100, 2000.0f));
  ASSERT_TRUE(key("i"));
  EXPECT_NE(picture(), before);
}

TEST_F(Inspector, ItExplainsEachReceiversLightsAsTheSystemChoseThem) {
  auto* system = app::find_lighting_system(*engine_->scene());
  ASSERT_NE(system, nullptr);
  int receivers = 0, kept = 0, layer_rule = 0;
  for_each_node(engine_->scene()->root(), [&](engine::Node& node) {
    auto* receiver = node.get_component<lighting::LightReceiver>();
    if (!receiver || !receiver->enabled_in_hierarchy()) return;
    ++receivers;
    const auto explained = system->explain(*receiver);
    EXPECT_EQ(explained, system->explain(*receiver)) << "explaining changes nothing";
    int receiver_kept = 0;
    for (const lighting::LightExplanation& e : explained) {
      const bool shares = lighting::layers_match(e.light->light_to_layers(), receiver->receive_layer());
      EXPECT_EQ(e.verdict == lighting::LightVerdict::LayerRule, !shares) << node.path();
      if (e.verdict == lighting::LightVerdict::Kept) ++receiver_kept;
      if (e.verdict == lighting::LightVerdict::LayerRule) ++layer_rule;
    }
    EXPECT_LE(receiver_kept, lighting::kMaxLights) << node.path();
    kept += receiver_kept;
  });
  EXPECT_GT(receivers, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(layer_rule, 0) << "area 7's masks leave lights out";
}

TEST_F(Inspector, ASavedSceneReadsBackToTheSamePicture) {
  // The frame-rate readout's text changes by itself: out of both pictures.
  engine_->scene()->find("Canvas/UI2D/item-debug")->set_active(false);
  ASSERT_TRUE(key("i"));
  key("]");  // the second light
  key("ArrowDown");
  key("ArrowDown");  // green
  for (int i = 0; i < 9; ++i) key("-");
  ASSERT_TRUE(key("i"));
  const auto edited = picture();
  auto text = app::save_demo_scene(*engine_->scene(), engine_->host().classes());
  ASSERT_TRUE(text) << text.message();
  EXPECT_EQ(text->find(app::kInspectorNodeName), std::string::npos) << "the panel is not saved";
  ASSERT_NE(inspector(), nullptr) << "and is still there";
  auto again = engine_->host().load_scene_text(*text, "saved.scene");
  ASSERT_TRUE(again) << again.message();
  run(std::move(*again));
  EXPECT_EQ(picture(), edited);
}

// Where the platform learns only later what became of a save (the desktop shell writes the page's
// download after the click), its word replaces the first answer on the panel.
TEST_F(Inspector, ThePlatformsLaterWordOnASaveIsShownOnThePanel) {
  app::LightInspector::set_saver([](engine::Scene&) { return std::string("saving to the data folder ..."); });
  ASSERT_TRUE(key("i"));
  ASSERT_TRUE(key("Enter"));
  inspector()->refresh();
  EXPECT_NE(inspector()->text().find("[ save scene ]  saving to the data folder ..."), std::string::npos);
  engine_->host().scene_kept("saved to /data/my.scene");
  EXPECT_NE(inspector()->text().find("[ save scene ]  saved to /data/my.scene\n"), std::string::npos)
      << inspector()->text();
  // A long path is cut in its middle, so that no line makes the panel shrink its text; the file's
  // name stays.
  std::string folder;
  for (int i = 0; i < 30; ++i) folder += "数据";
  engine_->host().scene_kept("saved to /home/" + folder + "/Scene_Orvanta.saved.scene");
  const std::string text = inspector()->text();
  const std::size_t at = text.find("[ save scene ]  saved to");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_TRUE(line.ends_with("…Scene_Orvanta.saved.scene")) << line;
  EXPECT_EQ(line.size(), std::string("[ save scene ]  saved to…Scene_Orvanta.saved.scene").size()) << line;
  app::LightInspector::set_saver({});
}

TEST_F(Inspector, ADamagedSavedSceneIsRefusedNamingTheFileAndPlace) {
  auto text = app::save_demo_scene(*engine_->scene(), engine_->host().classes());
  ASSERT_TRUE(text);
  const auto cut = engine_->host().load_scene_text(text->substr(0, text->size() / 2), "saved.scene");
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.message().rfind("saved.scene: scene: ", 0), 0u) << cut.message();
  EXPECT_NE(cut.message().find("line "), std::string::npos) << cut.message();
}

}  // namespace
}  // namespace orvanta
