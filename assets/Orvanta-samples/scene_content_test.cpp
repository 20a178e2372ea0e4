// The stored demonstration scene, loaded from the built front end and drawn by the native engine:
// what it stores is in step with what its components derive, its areas show what their labels
// promise (area 4 its tile map, area 7 its masks), and area 6's character carries its lights as
// its tables give them.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta-samples/movable.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "assets/Orvanta/polygon_collider.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/loader/skeleton_data_asset.h"
#include "engine/loader/tiled_map_asset.h"
#include "engine/renderers/skeleton_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/renderers/tiled_layer.h"
#include "engine/renderers/tiled_map.h"
#include "engine/ui/ui_transform.h"
#include "engine/platform/native/native_engine.h"

namespace orvanta {
namespace {

using lighting::LightSource;

// A small window keeps the software GPU quick; the view shows the 1200 × 900 design area scaled.
constexpr int kWidth = 480, kHeight = 360;
constexpr double kScale = kWidth / 1200.0;

class SceneContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(std::string(ORVANTA_WEB_MOBILE) + "/src/settings.json")) return;
    auto engine = platform::NativeEngine::open(ORVANTA_WEB_MOBILE, kWidth, kHeight, app::demo_application());
    ASSERT_TRUE(engine) << engine.message();
    engine_ = std::move(*engine);
    auto scene = engine_->load_launch_scene();
    ASSERT_TRUE(scene) << scene.message();
    engine_->run(std::move(*scene));
    ASSERT_TRUE(engine_->frame());
  }
  static void TearDownTestSuite() { engine_.reset(); }
  void SetUp() override {
    if (!engine_) GTEST_SKIP() << "no built front end at " << ORVANTA_WEB_MOBILE << " (make build)";
  }

  static engine::Node& node(const std::string& path) {
    engine::Node* n = engine_->scene()->find(path);
    if (!n) ADD_FAILURE() << "no node " << path;
    return *n;
  }
  static void collect_lights(engine::Node& n, std::vector<LightSource*>& out) {
    if (auto* l = n.get_component<LightSource>()) out.push_back(l);
    for (engine::Node* c : n.children()) collect_lights(*c, out);
  }
  // The window after one frame with the camera over area `index`.
  static platform::Image draw_area(int index) {
    auto centre = app::area_centre(engine_->scene(), index);
    EXPECT_TRUE(centre) << centre.message();
    EXPECT_TRUE(app::move_game_camera(engine_->scene(), *centre));
    EXPECT_TRUE(engine_->frame());
    auto image = engine_->read_window();
    EXPECT_TRUE(image) << image.message();
    return *image;
  }
  // The window pixel that shows GameObjects point p while the camera is over area `index`.
  static std::array<int, 3> pixel_at(const platform::Image& image, int index, glm::vec2 p) {
    const glm::vec2 c = *app::area_centre(engine_->scene(), index);
    const int x = static_cast<int>(std::lround(kWidth / 2.0 + (p.x - c.x) * kScale));
    const int y = static_cast<int>(std::lround(kHeight / 2.0 - (p.y - c.y) * kScale));
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
  }

  static inline std::unique_ptr<platform::NativeEngine> engine_;
};

TEST_F(SceneContent, EveryLightStoresTheExtentItsShapeGives) {
  std::vector<LightSource*> lights;
  collect_lights(engine_->scene()->root(), lights);
  EXPECT_GE(lights.size(), 19u);
  for (LightSource* light : lights) {
    const auto* t = light->node().get_component<engine::UITransform>();
    ASSERT_NE(t, nullptr) << light->node().path();
    const lighting::LightExtent e = light->extent(t->content_size());
    EXPECT_NEAR(t->content_size().width, e.size.width, 1e-3) << light->node().path();
    EXPECT_NEAR(t->content_size().height, e.size.height, 1e-3) << light->node().path();
    EXPECT_NEAR(t->anchor_point().x, e.anchor.x, 1e-5) << light->node().path();
    EXPECT_NEAR(t->anchor_point().y, e.anchor.y, 1e-5) << light->node().path();
  }
}

// Area 7: the left light (mask 3) lights the left gecko (layer 2) and the ground (layer 1) but not
// the right gecko (layer 4); the right light (mask 5) the right gecko and the ground but not the
// left gecko. Each light is moved over the other light's gecko, as a user would drag it, and the
// frame with the light is compared with the frame without it.
TEST_F(SceneContent, AreaSevenMasksDecideWhichGeckoEachLightReaches) {
  const std::string go = "Canvas/GameObjects/";
  engine::Node& left_light = node(go + "参数化光源-规则形状-008");
  engine::Node& right_light = node(go + "参数化光源-规则形状-009");
  const glm::vec3 left_home = left_light.position(), right_home = right_light.position();
  const glm::vec2 left_gecko(node(go + "gecko-002").position()), right_gecko(node(go + "gecko-003").position());
  const glm::vec2 ground_offset(-100, 0);  // beside the gecko's body, within the light's shape
  // With normal maps off every lit pixel takes the light's full colour, whatever its relief.
  auto* system = node("LightSystemKeep/Lighting2DSystem").get_component<lighting::LightingSystem>();
  ASSERT_NE(system, nullptr);
  system->set_normal_maps_on(false);

  struct Case {
    engine::Node* light;
    glm::vec2 over;   // the gecko it is moved onto
    bool lights_it;   // whether that gecko's receive layer shares a bit with the light's mask
  };
  const Case cases[] = {{&left_light, left_gecko, true},
                        {&left_light, right_gecko, false},
                        {&right_light, right_gecko, true},
                        {&right_light, left_gecko, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.light->name() + " over the gecko at x " + std::to_string(c.over.x));
    left_light.set_position({left_home.x, left_home.y - 2000, 0});  // both out of the way
    right_light.set_position({right_home.x, right_home.y - 2000, 0});
    c.light->set_position({c.over.x, c.over.y, 0});
    const platform::Image with = draw_area(7);
    c.light->set_position({c.over.x, c.over.y - 2000, 0});
    const platform::Image without = draw_area(7);
    const auto gecko_with = pixel_at(with, 7, c.over), gecko_without = pixel_at(without, 7, c.over);
    const auto ground_with = pixel_at(with, 7, c.over + ground_offset);
    const auto ground_without = pixel_at(without, 7, c.over + ground_offset);
    int gecko_gain = 0, ground_gain = 0;
    for (int k = 0; k < 3; ++k) {
      gecko_gain += gecko_with[k] - gecko_without[k];
      ground_gain += ground_with[k] - ground_without[k];
    }
    EXPECT_GT(ground_gain, 20) << "the ground (layer 1) is lit by both lights";
    if (c.lights_it) EXPECT_GT(gecko_gain, 20);
    else EXPECT_EQ(gecko_gain, 0);
  }
  left_light.set_position(left_home);
  right_light.set_position(right_home);
  system->set_normal_maps_on(true);
}

// Area 4: the map "map" on TiledMap at the area's centre, its layers as the scene stores them
// and as the map fills them, and its two tile layers lit by the area's point light.
TEST_F(SceneContent, AreaFourHoldsTheTileMapWithItsLitLayers) {
  const std::string area = "Canvas/GameObjects/area_tilemap 测试";
  engine::Node& map_node = node(area + "/TiledMap");
  EXPECT_EQ(map_node.position(), glm::vec3(0, 0, 0));
  EXPECT_EQ(map_node.get_component<engine::UITransform>()->content_size(), (engine::Size{960, 960}));
  auto* map = map_node.get_component<engine::TiledMap>();
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->enable_culling());
  ASSERT_NE(map->map_asset(), nullptr);
  const tiled::TileMap* tmx = map->map_asset()->map().get();
  ASSERT_NE(tmx, nullptr) << map->map_asset()->error();
  EXPECT_EQ(map->map_asset()->name(), "map");
  EXPECT_EQ((std::array{tmx->width, tmx->height, tmx->tile_width, tmx->tile_height}), (std::array{30, 30, 32, 32}));
  ASSERT_EQ(tmx->tilesets.size(), 2u);
  for (const auto& [tileset, image, frame_size] :
       {std::tuple{0, "barriers.png", 192}, std::tuple{1, "ground.png", 32}}) {
    const auto* frame = map->map_asset()->frame_for(image);
    ASSERT_NE(frame, nullptr) << image;
    EXPECT_EQ(tmx->tilesets[tileset].image->source, image);
    EXPECT_EQ(frame->rect().width, frame_size) << image;
  }

  std::vector<std::string> children;
  for (engine::Node* c : map_node.children()) children.push_back(c->name());
  EXPECT_EQ(children, (std::vector<std::string>{"floor", "barrier", "players"}));
  for (engine::Node* c : map_node.children())
    EXPECT_EQ(c->get_component<engine::UITransform>()->content_size(), (engine::Size{960, 960})) << c->name();
  engine::Node& players = node(area + "/TiledMap/players");
  EXPECT_FALSE(players.active());
  const auto groups = map->object_groups();
  ASSERT_EQ(groups.size(), 1u);
  for (const auto& [name, x, y] : {std::tuple{"SpawnPoint", 143, 914}, std::tuple{"SuccessPoint", 655, 80}}) {
    const tiled::MapObject* o = groups[0]->find_object(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(o->x, x) << name;
    EXPECT_EQ(o->y, y) << name;
  }

  engine::TiledLayer* floor = map->find_layer("floor");
  engine::TiledLayer* barrier = map->find_layer("barrier");
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(barrier, nullptr);
  EXPECT_FALSE(floor->culling());
  EXPECT_EQ(floor->used_tilesets(), std::vector<std::size_t>{1});
  EXPECT_EQ(barrier->used_tilesets(), std::vector<std::size_t>{0});
  int filled = 0;
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 30; ++column) {
      EXPECT_EQ(floor->tile_gid(column, row), 37u);
      const std::uint32_t gid = barrier->tile_gid(column, row);
      filled += gid != 0;
      EXPECT_LE(gid, 36u) << "a barrier tile, no flip flags";
      if (row <= 1 || row == 29 || column == 0 || column == 29) {
        EXPECT_NE(gid, 0u) << column << "," << row;
      }
    }
  EXPECT_EQ(filled, 463);

  const auto* floor_receiver = node(area + "/TiledMap/floor").get_component<lighting::LightReceiver>();
  const auto* barrier_receiver = node(area + "/TiledMap/barrier").get_component<lighting::LightReceiver>();
  ASSERT_NE(floor_receiver, nullptr);
  ASSERT_NE(barrier_receiver, nullptr);
  EXPECT_FALSE(floor_receiver->normal_map_on_off());
  EXPECT_TRUE(barrier_receiver->normal_map_on_off());
  const auto* normal_map = barrier_receiver->normal_map().as<loader::TextureAsset>();
  ASSERT_NE(normal_map, nullptr);
  EXPECT_EQ(barrier_receiver->normal_map().uuid, "da220b52-718a-4c9f-8dcc-c04a566ae084");
  EXPECT_EQ(normal_map->image().width(), 192);

  // The point light lights the floor beside it and the barrier tiles around it, whose normal map
  // gives them a relief: the same tiles with normal maps off look otherwise.
  engine::Node& light = node("Canvas/GameObjects/点光源3");
  const glm::vec2 at(light.position());
  const glm::vec2 map_top_left = glm::vec2(*app::area_centre(engine_->scene(), 4)) + glm::vec2(-480, 480);
  std::vector<glm::vec2> barrier_cells;  // centres of the barrier's tiles within 150 of the light
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 30; ++column) {
      const glm::vec2 centre = map_top_left + glm::vec2(column * 32 + 16, -(row * 32 + 16));
      if (barrier->tile_gid(column, row) != 0 && glm::distance(centre, at) < 150) barrier_cells.push_back(centre);
    }
  ASSERT_GE(barrier_cells.size(), 5u);
  const platform::Image with = draw_area(4);
  auto* system = node("LightSystemKeep/Lighting2DSystem").get_component<lighting::LightingSystem>();
  system->set_normal_maps_on(false);
  const platform::Image flat = draw_area(4);
  system->set_normal_maps_on(true);
  light.set_position({at.x, at.y - 2000, 0});
  const platform::Image without = draw_area(4);
  light.set_position({at.x, at.y, 0});
  const auto brightness = [](const std::array<int, 3>& p) { return p[0] + p[1] + p[2]; };
  const glm::vec2 floor_point = at + glm::vec2(0, 100);  // among no barrier tile
  ASSERT_EQ(barrier->tile_gid(static_cast<int>((floor_point.x - map_top_left.x) / 32),
                              static_cast<int>((map_top_left.y - floor_point.y) / 32)), 0u);
  EXPECT_GT(brightness(pixel_at(with, 4, floor_point)), brightness(pixel_at(without, 4, floor_point)) + 100);
  double gain = 0, relief = 0;
  for (const glm::vec2 p : barrier_cells) {
    gain += brightness(pixel_at(with, 4, p)) - brightness(pixel_at(without, 4, p));
    relief += std::abs(brightness(pixel_at(with, 4, p)) - brightness(pixel_at(flat, 4, p)));
  }
  EXPECT_GT(gain / barrier_cells.size(), 20) << "the barrier tiles are lit";
  EXPECT_GT(relief / barrier_cells.size(), 20) << "their normal map shades them";
}

// Area 6 as its tables give it: the character with its skeleton, its receiver and Movable; the
// socket target 障碍物-004 on the head bone; the two lights under it, local to it; and the
// character's node size and anchor, which are the skeleton's bounds.
TEST_F(SceneContent, AreaSixsCharacterCarriesTheHeadLightsAsStored) {
  const std::string path = "Canvas/GameObjects/spine角色";
  engine::Node& character = node(path);
  EXPECT_EQ(character.position(), glm::vec3(974.745f, 679.444f, 0));
  EXPECT_EQ(character.scale(), glm::vec3(0.5f, 0.5f, 1));
  const auto* t = character.get_component<engine::UITransform>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->content_size(), (engine::Size{1223.73f, 1056.91f}));
  EXPECT_EQ(t->anchor_point(), glm::vec2(0.658372f, 0.071037f));
  auto* skeleton = character.get_component<engine::SkeletonRenderer>();
  ASSERT_NE(skeleton, nullptr);
  ASSERT_NE(skeleton->skeleton_data(), nullptr);
  EXPECT_EQ(skeleton->skeleton_data()->name(), "raptorhalf");
  const auto& data = skeleton->skeleton_data()->data();
  ASSERT_NE(data, nullptr) << skeleton->skeleton_data()->error();
  // The stated bounds give the node's size and anchor: the node's position is the skeleton's origin.
  EXPECT_NEAR(t->content_size().width, data->width, 1e-3);
  EXPECT_NEAR(t->content_size().height, data->height, 1e-3);
  EXPECT_NEAR(t->anchor_point().x, -data->x / data->width, 1e-6);
  EXPECT_NEAR(t->anchor_point().y, -data->y / data->height, 1e-6);
  EXPECT_EQ(skeleton->default_skin(), "default");
  EXPECT_EQ(skeleton->default_animation(), "walk");
  EXPECT_TRUE(skeleton->loop());
  EXPECT_FALSE(skeleton->premultiplied_alpha());
  ASSERT_EQ(skeleton->sockets().size(), 1u);
  engine::Node& marker = node(path + "/障碍物-004");
  EXPECT_EQ(skeleton->sockets()[0].path, "root/hip/torso1/torso2/neck/head");
  EXPECT_EQ(skeleton->sockets()[0].target, &marker);
  EXPECT_NE(character.get_component<app::Movable>(), nullptr);
  const auto* receiver = character.get_component<lighting::LightReceiver>();
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->normal_map_on_off());
  // The normal map in the atlas page's layout: the page's size.
  const auto* normal_map = receiver->normal_map().as<loader::TextureAsset>();
  ASSERT_NE(normal_map, nullptr);
  const loader::ImageAsset& page = skeleton->skeleton_data()->page_textures().at(0)->image();
  EXPECT_EQ(normal_map->image().width(), page.width());
  EXPECT_EQ(normal_map->image().height(), page.height());
  EXPECT_EQ(page.width(), 1024);
  EXPECT_EQ(page.height(), 512);

  // The marker: a red whiterect of 64 × 64, neither obstacle nor receiver.
  EXPECT_EQ(marker.get_component<engine::UITransform>()->content_size(), (engine::Size{64, 64}));
  const auto* sprite = marker.get_component<engine::Sprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->color(), (engine::Color{255, 0, 0, 255}));
  EXPECT_EQ(sprite->sprite_frame_ref().text(), "b703f8fa-7e6d-4e8d-86f2-3280ea7dcafc@f9941");
  EXPECT_EQ(marker.components().size(), 2u);
  EXPECT_EQ(marker.children().size(), 2u);

  engine::Node& beam_node = node(path + "/障碍物-004/参数化光源-自定义形状5");
  engine::Node& sector_node = node(path + "/障碍物-004/点光源3");
  EXPECT_EQ(beam_node.position(), glm::vec3(-16.109f, 3.606f, 0));
  EXPECT_FLOAT_EQ(beam_node.rotation(), -110.32f);
  EXPECT_EQ(sector_node.position(), glm::vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(sector_node.rotation(), -43.0f);
  for (engine::Node* n : {&beam_node, &sector_node}) {
    EXPECT_EQ(n->scale(), glm::vec3(2, 2, 1)) << n->name();
    EXPECT_EQ(n->get_component<app::Movable>(), nullptr) << n->name() << " moves with the head only";
  }
  const auto* beam = beam_node.get_component<LightSource>();
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->kind(), lighting::LightKind::ParametricCustomPolygon);
  EXPECT_FLOAT_EQ(beam->intensity(), 0.9f);
  EXPECT_FLOAT_EQ(beam->radius(), 481.777f);
  EXPECT_FLOAT_EQ(beam->falloff_range(), 39);
  EXPECT_FLOAT_EQ(beam->falloff_exponent(), 4);
  EXPECT_EQ(beam->stored_blend_mode(), 1);
  EXPECT_EQ(beam->color(), (engine::Color{0, 255, 163, 255}));
  ASSERT_NE(beam->shape_collider(), nullptr);
  EXPECT_EQ(beam->shape_collider()->points(),
            (std::vector<glm::vec2>{{24.4f, 2.3f}, {-1.1f, 15.4f}, {887.7f, 30.2f}, {715.3f, -27.3f}}));
  EXPECT_NEAR(beam->polygon().radius, 481.777f, 1e-3);
  const auto* sector = sector_node.get_component<LightSource>();
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(sector->kind(), lighting::LightKind::Point);
  EXPECT_FLOAT_EQ(sector->intensity(), LightSource().intensity()) << "the default";
  EXPECT_FLOAT_EQ(sector->inner_radius(), 528.1f);
  EXPECT_FLOAT_EQ(sector->outer_radius(), 545.8f);
  EXPECT_FLOAT_EQ(sector->inner_angle_start(), -25);
  EXPECT_FLOAT_EQ(sector->inner_angle_end(), 17);
  EXPECT_FLOAT_EQ(sector->expand_angle(), 2);
  EXPECT_FLOAT_EQ(sector->outer_angle_start(), -27);
  EXPECT_FLOAT_EQ(sector->outer_angle_end(), 19);
  EXPECT_EQ(sector->color(), (engine::Color{118, 250, 239, 255}));

  // The socket has replaced the marker's stored transform with the head bone's.
  const skeleton::Skeleton* posed = skeleton->skeleton();
  ASSERT_NE(posed, nullptr);
  const skeleton::BoneWorld& head =
      posed->bones()[static_cast<std::size_t>(*posed->find_bone_path("root/hip/torso1/torso2/neck/head"))];
  EXPECT_NEAR(marker.position().x, head.world_x, 1e-3);
  EXPECT_NEAR(marker.position().y, head.world_y, 1e-3);
  EXPECT_NEAR(marker.rotation(), std::atan2(head.c, head.a) * 180 / 3.14159265358979, 1e-3);
}

}  // namespace
}  // namespace orvanta
