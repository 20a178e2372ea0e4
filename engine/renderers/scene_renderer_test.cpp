// The SceneRenderer in both shader forms: what it collects (enabled cameras, enabled renderers of
// active nodes, in tree order), the hooks of the lighting system (a renderer's own material
// instance, mesh sources) and how a failing renderer is reported.
#include "engine/renderers/scene_renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/render/test_support/test_effects.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/label.h"
#include "engine/renderers/sprite.h"
#include "engine/renderers/text_rasterizer_stb.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {
namespace {

using Px = std::array<std::uint8_t, 4>;

// Draws with a real device into an 8 × 8 target. SetUp() builds one scene with one camera, the
// helpers add nodes to it, frame() draws, and the tests then read pixels or the collected lists.
class SceneRendererTest : public render::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // The base class may skip or fail when there is no device; nothing below can work then.
    if (IsSkipped() || HasFatalFailure()) return;
    target_ = make_target(8, 8);
    // 2 × 2 pixels of four bytes make 16 bytes, all 255: opaque white. A sprite's own colour
    // therefore appears unchanged in the target.
    auto image = std::make_shared<loader::ImageAsset>(2, 2, std::vector<std::uint8_t>(16, 255));
    auto texture = std::make_shared<loader::TextureAsset>(image, render::TextureDesc{2, 2}, device().white_texture());
    white_ = std::make_shared<loader::SpriteFrameAsset>(texture, loader::SpriteFrameAsset::Rect{0, 0, 2, 2},
                                                        glm::vec2(2, 2));
    // Made without a text rasteriser, which the failing-label test depends on; the label layout
    // test replaces this renderer with one that has it.
    auto renderer = SceneRenderer::create(device(), nullptr);
    ASSERT_TRUE(renderer.ok()) << renderer.message();
    renderer_ = std::move(*renderer);
    auto scene = std::make_unique<Scene>("test");
    // The raw pointer is taken before the scene moves into the director, which owns it from then
    // on. scene_ is valid until TearDown() resets director_.
    scene_ = scene.get();
    camera_ = &add_camera(scene->root(), "Camera");
    director_ = std::make_unique<Director>();
    director_->run_scene(std::move(scene));
  }
  // Order matters: the director goes first and takes the scene with its components along, then the
  // renderer, then the material instances. All of them must be gone before the base class tears
  // down the device.
  void TearDown() override {
    director_.reset();
    renderer_.reset();
    instances_.clear();
    GpuTest::TearDown();
  }

  // Centred at (4, 4) with an ortho height of 4, the camera sees 0 to 8 in both directions, so one
  // world unit is one pixel of the target.
  Camera& add_camera(Node& parent, const char* name) {
    Node& n = parent.create_child(name);
    n.set_position({4, 4, 0});
    Camera& c = n.add_component<Camera>();
    c.set_ortho_height(4);
    c.set_clear_color({0, 0, 0, 255});
    c.set_target(target_);
    return c;
  }
  // A sprite of `size` centred at `centre` in its parent's frame; by default over the whole view.
  Sprite& add_sprite(Node& parent, const char* name, Color color, glm::vec2 centre = {4, 4},
                     glm::vec2 size = {8, 8}) {
    Node& n = parent.create_child(name);
    n.set_position({centre.x, centre.y, 0});
    n.add_component<UITransform>().set_content_size({size.x, size.y});
    Sprite& s = n.add_component<Sprite>();
    // Custom keeps the size set above; a mode that follows the frame would shrink the sprite to
    // the frame's 2 × 2.
    s.set_size_mode(SpriteSizeMode::Custom);
    s.set_sprite_frame(white_);
    s.set_color(color);
    return s;
  }
  Px pixel(int x, int y) {
    auto p = device().read_pixels(target_, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }
  // Calls render() directly, so no director stage runs between a change made by a test and the
  // frame that shows it.
  Status frame() { return renderer_->render(scene_->root(), nullptr); }
  // The first vertex colour of each collected item, in submission order.
  std::vector<render::Rgba8> item_colors() const {
    std::vector<render::Rgba8> out;
    for (const auto& e : renderer_->items().entries()) {
      render::Vertex2D v;
      // vertex_offset counts bytes into a shared buffer. Copying avoids reading a Vertex2D through
      // a pointer that may not be aligned for it. This works only for items made of Vertex2D.
      std::memcpy(&v, renderer_->items().vertex_bytes().data() + e.vertex_offset, sizeof v);
      out.push_back(v.color);
    }
    return out;
  }
  // instances_ owns the new instance and the caller gets a plain pointer. It survives growth of
  // the vector, which moves the shared_ptrs and not the instances, and ends in TearDown().
  render::MaterialInstance* solid(glm::vec4 tint) {
    instances_.push_back(std::make_shared<render::MaterialInstance>(parse(render::testing::kSolidEffect)));
    EXPECT_TRUE(instances_.back()->set_vec4("tint", tint).ok());
    return instances_.back().get();
  }

  render::RenderTargetHandle target_;
  std::shared_ptr<loader::SpriteFrameAsset> white_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<Director> director_;
  Scene* scene_ = nullptr;
  Camera* camera_ = nullptr;
  std::vector<std::shared_ptr<render::MaterialInstance>> instances_;
};

TEST_P(SceneRendererTest, CollectsEnabledRenderersOfActiveNodesInTreeOrder) {
  Node& root = scene_->root();
  Sprite& red = add_sprite(root, "red", {255, 0, 0, 255});
  // Placed at (-2, 0) in a parent at (4, 4), so its centre is (2, 4); with a width of 4 it covers
  // x from 0 to 4. Pixel 1 is then green and pixel 6 still red.
  add_sprite(red.node(), "green-child", {0, 255, 0, 255}, {-2, 0}, {4, 8});  // the left half
  add_sprite(root, "blue-inactive", {0, 0, 255, 255}).node().set_active(false);
  add_sprite(root, "yellow-disabled", {255, 255, 0, 255}).set_enabled(false);
  Sprite& hidden_parent = add_sprite(root, "magenta-under-inactive", {255, 0, 255, 255});
  // Cyan is itself active and enabled. It must be missing only because its parent is inactive.
  add_sprite(hidden_parent.node(), "cyan", {0, 255, 255, 255});
  hidden_parent.node().set_active(false);
  add_camera(root, "CameraOff").set_enabled(false);

  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(item_colors(), (std::vector<render::Rgba8>{{255, 0, 0, 255}, {0, 255, 0, 255}}));
  EXPECT_EQ(renderer_->cameras().size(), 1u);
  EXPECT_EQ(pixel(1, 4), (Px{0, 255, 0, 255}));  // the child over its parent
  EXPECT_EQ(pixel(6, 4), (Px{255, 0, 0, 255}));

  // The tree order is read anew every frame.
  red.node().set_active(false);
  ASSERT_TRUE(frame().ok());
  EXPECT_TRUE(item_colors().empty());
  EXPECT_EQ(pixel(6, 4), (Px{0, 0, 0, 255}));
}

TEST_P(SceneRendererTest, AnOwnMaterialInstanceReplacesTheDefaultOne) {
  // The two sprites share the view: "a" covers x from 0 to 4 and "b" from 4 to 8, so pixels 1 and
  // 6 tell them apart.
  Sprite& a = add_sprite(scene_->root(), "a", {255, 255, 255, 255}, {2, 4}, {4, 8});
  add_sprite(scene_->root(), "b", {255, 255, 255, 255}, {6, 4}, {4, 8});
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(a.material_instance(), nullptr);
  EXPECT_EQ(renderer_->items().entries()[0].item.material, &renderer_->default_material());
  EXPECT_EQ(renderer_->items().entries()[1].item.material, &renderer_->default_material());

  // The lighting system's hook: its instance is drawn with, and it can keep writing to it.
  render::MaterialInstance* receiver = solid({0, 0, 1, 1});
  a.set_material_instance(instances_.back());
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(a.material_instance(), receiver);
  EXPECT_EQ(renderer_->items().entries()[0].item.material, receiver);
  EXPECT_EQ(pixel(1, 4), (Px{0, 0, 255, 255}));
  EXPECT_EQ(pixel(6, 4), (Px{255, 255, 255, 255}));
  // Writes to the instance already in use, with no second set_material_instance(). The next frame
  // must show red, which proves that the renderer draws with this instance and not with a copy.
  ASSERT_TRUE(receiver->set_vec4("tint", {1, 0, 0, 1}).ok());
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(1, 4), (Px{255, 0, 0, 255}));

  a.set_material_instance(nullptr);
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(1, 4), (Px{255, 255, 255, 255}));
}

TEST_P(SceneRendererTest, AStoredCustomMaterialGivesEachRendererItsOwnInstance) {
  auto material = std::make_shared<render::Material>(parse(render::testing::kSolidEffect));
  ASSERT_TRUE(material->set_vec4("tint", {0, 1, 0, 1}).ok());
  AssetRef ref;
  ref.uuid = "custom";
  // The reference is given its asset directly, so no resolver is involved.
  ref.asset = std::make_shared<loader::MaterialAsset>("custom", material);
  Sprite& a = add_sprite(scene_->root(), "a", {}, {2, 4}, {4, 8});
  Sprite& b = add_sprite(scene_->root(), "b", {}, {6, 4}, {4, 8});
  a.set_custom_material(ref);
  b.set_custom_material(ref);
  ASSERT_TRUE(frame().ok());
  ASSERT_NE(a.material_instance(), nullptr);
  ASSERT_NE(b.material_instance(), nullptr);
  // Both sprites refer to one material, yet each needs an instance of its own; with a shared one,
  // a property written for one sprite would show on the other.
  EXPECT_NE(a.material_instance(), b.material_instance());
  EXPECT_EQ(pixel(1, 4), (Px{0, 255, 0, 255}));

  // An instance set by hand wins over the stored material; clearing it goes back to the stored one.
  a.set_material_instance(instances_.emplace_back(std::make_shared<render::MaterialInstance>(*material)));
  ASSERT_TRUE(instances_.back()->set_vec4("tint", {1, 0, 0, 1}).ok());
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(1, 4), (Px{255, 0, 0, 255}));
  a.set_material_instance(nullptr);
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(1, 4), (Px{0, 255, 0, 255}));
}

TEST_P(SceneRendererTest, MeshSourcesAddMeshesThatOnlyTheirLayersCamerasDraw) {
  render::PositionMesh mesh(device());
  // Two triangles that together cover the square from 0 to 8, which is the camera's whole view.
  const std::vector<glm::vec3> cover = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 0, 0}, {8, 8, 0}, {0, 8, 0}};
  ASSERT_TRUE(mesh.update(cover).ok());
  render::MaterialInstance* red = solid({1, 0, 0, 1});
  constexpr std::uint32_t kShadowLayer = 1;
  // The lambda refers to local variables, so the source has to be removed before the test ends if
  // further frames are drawn.
  const auto id = renderer_->add_mesh_source([&](std::vector<render::MeshRenderObject>& meshes) {
    meshes.push_back({&mesh, red, kShadowLayer, std::nullopt});
  });

  camera_->set_visibility(layers::DEFAULT);
  ASSERT_TRUE(frame().ok());
  // The mesh is collected although this camera does not draw it: layers are compared when the
  // pipeline draws, not when meshes are gathered.
  EXPECT_EQ(renderer_->meshes().size(), 1u);
  EXPECT_EQ(pixel(3, 3), (Px{0, 0, 0, 255}));
  camera_->set_visibility(kShadowLayer);
  ASSERT_TRUE(frame().ok());
  EXPECT_EQ(pixel(3, 3), (Px{255, 0, 0, 255}));

  renderer_->remove_mesh_source(id);
  ASSERT_TRUE(frame().ok());
  EXPECT_TRUE(renderer_->meshes().empty());
  EXPECT_EQ(pixel(3, 3), (Px{0, 0, 0, 255}));
}

TEST_P(SceneRendererTest, AFailingRendererIsLeftOutAndReportedOnce) {
  std::vector<std::string> reported;
  renderer_->set_error_sink([&](const Error& e) { reported.push_back(e.message); });
  Node& n = scene_->root().create_child("la-001");
  n.add_component<Label>();  // and no text rasteriser
  add_sprite(scene_->root(), "after", {0, 255, 0, 255});
  // Two frames with the same fault: the status must fail both times, while the sink must hear of
  // it once.
  for (int i = 0; i < 2; ++i) {
    const Status s = frame();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "la-001: cc.Label: no text rasteriser on this platform");
  }
  EXPECT_EQ(reported, std::vector<std::string>{"la-001: cc.Label: no text rasteriser on this platform"});
  // The green sprite comes after the failing label in the tree, so its pixel shows that the walk
  // went on.
  EXPECT_EQ(pixel(4, 4), (Px{0, 255, 0, 255}));
}

TEST_P(SceneRendererTest, LabelsTakeTheirTextsSizeOrShrinkIntoTheirBox) {
  StbTextRasterizer text;
  auto with_text = SceneRenderer::create(device(), &text);
  ASSERT_TRUE(with_text.ok());
  renderer_ = std::move(*with_text);
  // Measures text with the line height equal to the font size, the same proportion the expected
  // label sizes below rely on.
  auto measure = [&](const char* s, float size) {
    TextStyle style;
    style.size = style.line_height = size;
    auto m = text.measure(std::vector<std::string>{s}, style);
    EXPECT_TRUE(m.ok());
    return m ? glm::vec2(m->width, m->height) : glm::vec2(0);
  };
  struct Case {
    const char* name;
    LabelOverflow overflow;
    Size box;
    float drawn_size;  // 0: work it out from the box
  };
  // For the box of height 10, one line of height 40 has to shrink by 10 / 40, which gives size 10.
  // The box of width 50 depends on the font's widths, so 0 asks for the size to be computed.
  const Case cases[] = {
      {"NONE: the box follows the text", LabelOverflow::None, {1, 1}, 40},
      {"SHRINK: too wide, scaled down to fit", LabelOverflow::Shrink, {50, 40}, 0},
      {"SHRINK: too tall, scaled down to fit", LabelOverflow::Shrink, {500, 10}, 10},
      {"SHRINK: room enough, never enlarged", LabelOverflow::Shrink, {500, 200}, 40},
  };
  const glm::vec2 block = measure("Orvanta", 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node& n = scene_->root().create_child("label");
    n.add_component<UITransform>().set_content_size(c.box);
    Label& label = n.add_component<Label>();
    label.set_string("Orvanta");
    label.set_overflow(c.overflow);
    ASSERT_TRUE(frame().ok()) << renderer_->last_status().message();
    // Scales 40 by box width over text width: a text 160 wide in a box of 50 would give 40 * 50 /
    // 160 = 12.5.
    const float expected = c.drawn_size > 0 ? c.drawn_size : 40 * c.box.width / block.x;
    EXPECT_NEAR(label.drawn_font_size(), expected, 1e-3f);
    const Size size = n.get_component<UITransform>()->content_size();
    if (c.overflow == LabelOverflow::None) {
      EXPECT_EQ(size, (Size{block.x, block.y}));
    } else {
      EXPECT_EQ(size, c.box);  // kept
      EXPECT_LE(label.drawn_block().x, c.box.width + 1e-3f);
      EXPECT_LE(label.drawn_block().y, c.box.height + 1e-3f);
    }
    // The label is destroyed and purged before the next case, so each frame lays out only the
    // label of its own case.
    n.destroy();
    scene_->purge_destroyed();
  }

  // A new string is laid out in the next frame.
  Node& n = scene_->root().create_child("fps");
  // No UITransform is added by hand; the size read at the end relies on the node having one once
  // it has a Label.
  Label& fps = n.add_component<Label>();
  fps.set_string("FPS:0");
  ASSERT_TRUE(frame().ok());
  fps.set_string("FPS:59.94");
  ASSERT_TRUE(frame().ok());
  // No font size was set, so 40 is the label's default. The width must be that of the second
  // string, not one kept from "FPS:0".
  EXPECT_EQ(n.get_component<UITransform>()->content_size().width, measure("FPS:59.94", 40).x);
}

INSTANTIATE_FOR_BOTH_FORMS(SceneRendererTest);

}  // namespace
}  // namespace orvanta::engine
