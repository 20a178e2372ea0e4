// The render pipeline in both forms: camera order, visibility masks, clear flags, targets,
// item order, batching, world matrices and the two vertex formats.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "engine/render/batch2d.h"
#include "engine/render/frame_profile.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/test_support/gpu_test.h"
#include "engine/render/test_support/test_effects.h"

namespace orvanta::render {
namespace {

using testing::pixel_camera;
using Px = std::array<uint8_t, 4>;

// Pixels are compared for exact equality, so the palette keeps to channel values 0 and 255, which
// become 0.0 and 1.0 and come back from an 8-bit target without rounding.
constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255},
    kMagenta{255, 0, 255, 255}, kWhite{255, 255, 255, 255};
// One bit per layer, so that a camera's visibility can be an OR of several layers. Bits 0, 25 and
// 30 are distinct, and a mask holding one of them does not let the other two through.
constexpr uint32_t kShadowLayer = 1u, kUiLayer = 1u << 25, kDefaultLayer = 1u << 30;

// Maps a byte to 0..1, so 255 gives 1.0 and 1 gives 1/255, the smallest step an 8-bit channel can
// hold. Tints and clear colours both go through here, which lets tests state their expectations as
// the same bytes.
glm::vec4 color(Px c) { return glm::vec4(c[0], c[1], c[2], c[3]) / 255.0f; }

class PipelineTest : public testing::GpuTest {
 protected:
  // The base set-up runs first because the pipeline is built on its device. After a skip or a
  // fatal failure there, the function returns early and leaves pipeline_ null; gtest then does not
  // run the test body.
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    solid_ = parse(testing::kSolidEffect);
    sprite_ = parse(testing::kSpriteEffect);
    pipeline_ = std::make_unique<RenderPipeline>(device());
  }
  // Everything built on the device is released before the base class tears down. gtest also calls
  // this after a skipped SetUp; the vectors are then empty and pipeline_ is null, so clearing and
  // resetting do nothing.
  void TearDown() override {
    instances_.clear();
    meshes_.clear();
    pipeline_.reset();
    GpuTest::TearDown();
  }

  // Returns a borrowed pointer: the fixture owns the instance until TearDown. A new instance per
  // call lets a test change one item's tint or pass state apart from the others, although they
  // share solid_. The check is EXPECT because gtest's ASSERT needs a function returning void.
  MaterialInstance* solid(Px c) {
    instances_.push_back(std::make_unique<MaterialInstance>(solid_));
    EXPECT_TRUE(instances_.back()->set_vec4("tint", color(c)).ok());
    return instances_.back().get();
  }
  MaterialInstance* sprite() {
    instances_.push_back(std::make_unique<MaterialInstance>(sprite_));
    return instances_.back().get();
  }
  // Paints the whole target through the pipeline itself: a camera with no list and no meshes
  // leaves just its clear. It therefore counts as a render, and stats read afterwards would
  // describe this call. A failing ASSERT here ends fill, not the test that called it.
  void fill(RenderTargetHandle target, int w, int h, Px c) {
    const CameraView camera = pixel_camera(target, w, h, ClearFlags::SOLID_COLOR, color(c));
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), nullptr, {}}).ok());
  }
  // Reads a single pixel back, with y counted from the bottom of the picture. A failed read is
  // recorded and yields four zero bytes, so the calling test goes on and may report a mismatch as
  // well.
  Px pixel(RenderTargetHandle target, int x, int y) {
    auto p = device().read_pixels(target, {x, y, 1, 1});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->at(0, 0) : Px{};
  }

  // Parsed once per test and shared by the instances made from them. The address of solid_ also
  // serves as the key by which the breakdown test leaves out that effect's items.
  std::shared_ptr<const Effect> solid_, sprite_;
  std::unique_ptr<RenderPipeline> pipeline_;
  // Draw items and mesh objects hold raw pointers to these elements. Owning them through
  // unique_ptr keeps the addresses valid when the vector grows.
  std::vector<std::unique_ptr<MaterialInstance>> instances_;
  std::vector<std::unique_ptr<PositionMesh>> meshes_;
};

// Two cameras over a 2×1 target that starts magenta. Layer A holds a red quad over both pixels,
// layer B a green quad over the right pixel.
struct CameraSetup {
  bool enabled;
  int priority;
  uint32_t visibility;
  uint32_t clear_flags;
};
struct OrderCase {
  const char* name;
  CameraSetup first, second;  // clear colours: first blue, second yellow
  // Expected colours of pixels (0, 0) and (1, 0) once both cameras have run.
  Px left, right;
};

constexpr uint32_t A = 1u << 3, B = 1u << 4;
// Blue or yellow in a result tells which camera cleared last, and magenta that neither did. In the
// second case the second camera (priority 0) puts green on the right, then the first (priority 1)
// clears to blue and draws red over both pixels, so red is expected twice. The disabled camera in
// the fifth case would turn the target yellow if it ran.
const OrderCase kOrderCases[] = {
    {"clearing camera first, the other draws over it", {true, 0, A, ClearFlags::SOLID_COLOR}, {true, 1, B, ClearFlags::DONT_CLEAR}, kRed, kGreen},
    {"priority, not list order, decides", {true, 1, A, ClearFlags::SOLID_COLOR}, {true, 0, B, ClearFlags::DONT_CLEAR}, kRed, kRed},
    {"a later SOLID_COLOR camera wipes the earlier image", {true, 0, A, ClearFlags::SOLID_COLOR}, {true, 1, B, ClearFlags::SOLID_COLOR}, kYellow, kGreen},
    {"an empty visibility draws nothing but still clears", {true, 0, 0, ClearFlags::SOLID_COLOR}, {true, 1, B, ClearFlags::DONT_CLEAR}, kBlue, kGreen},
    {"one camera sees both layers, no clear", {true, 0, A | B, ClearFlags::DONT_CLEAR}, {false, 1, 0, ClearFlags::SOLID_COLOR}, kRed, kGreen},
    {"DONT_CLEAR keeps what was there", {true, 0, B, ClearFlags::DONT_CLEAR}, {true, 1, 0, ClearFlags::DONT_CLEAR}, kMagenta, kGreen},
    {"equal priorities keep the given order", {true, 0, A, ClearFlags::SOLID_COLOR}, {true, 0, B, ClearFlags::SOLID_COLOR}, kYellow, kGreen},
    {"depth-only clear keeps the colour", {true, 0, 0, ClearFlags::DEPTH | ClearFlags::STENCIL}, {false, 0, 0, 0}, kMagenta, kMagenta},
    {"colour-only clear", {true, 0, 0, ClearFlags::COLOR}, {false, 0, 0, 0}, kBlue, kBlue},
};

// The draw list is built once and reused for the whole table; just the cameras differ between
// cases. The red quad is submitted before the green one, so a camera that sees both layers ends
// with green on the right.
TEST_P(PipelineTest, CamerasDrawByPriorityWithTheirVisibilityAndClearFlags) {
  const RenderTargetHandle target = make_target(2, 1);
  DrawList2D list;
  DrawItem2D on_a;
  on_a.material = solid(kRed);
  on_a.layer = A;
  DrawItem2D on_b;
  on_b.material = solid(kGreen);
  on_b.layer = B;
  ASSERT_TRUE(list.add_quad(on_a, quad(0, 0, 2, 1)).ok());
  ASSERT_TRUE(list.add_quad(on_b, quad(1, 0, 2, 1)).ok());

  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    // Restores the starting picture, since the target is shared by the cases and a DONT_CLEAR
    // camera would otherwise show what the previous case left.
    fill(target, 2, 1, kMagenta);
    CameraView cameras[2] = {pixel_camera(target, 2, 1, c.first.clear_flags, color(kBlue)),
                             pixel_camera(target, 2, 1, c.second.clear_flags, color(kYellow))};
    const CameraSetup* setups[2] = {&c.first, &c.second};
    for (int i = 0; i < 2; ++i) {
      cameras[i].enabled = setups[i]->enabled;
      cameras[i].priority = setups[i]->priority;
      cameras[i].visibility = setups[i]->visibility;
    }
    ASSERT_TRUE(pipeline_->render({cameras, &list, {}}).ok());
    EXPECT_EQ(pixel(target, 0, 0), c.left);
    EXPECT_EQ(pixel(target, 1, 0), c.right);
  }
}

// Three cameras share one draw list and one mesh list, and the visibility masks alone decide what
// reaches which target. They are listed as interface, shadow, game, but their priorities 2, 0 and
// 1 make them draw as shadow, game, interface.
TEST_P(PipelineTest, ShadowMeshesReachOnlyTheShadowMapAndTheInterfaceStaysOnTop) {
  const RenderTargetHandle shadow_map = make_target(4, 4);
  const RenderTargetHandle window = make_target(4, 4);
  // The interface and game cameras have an empty target handle, which means the window.
  // Redirecting the window into a texture makes their output readable with pixel().
  device().set_window_render_texture(window);

  // Two shadow meshes over the whole map, adding bit 0 of R and bit 1 of G (ids 0 and 9).
  PassState additive;
  // Blending is set for colour alone, so alpha keeps the PassState default. That is why the map is
  // expected to end with alpha 0 from the last mesh and not the 255 of the clear.
  additive.blend = true;
  additive.color = {BlendFactor::One, BlendFactor::One, BlendOp::Add};
  std::vector<MeshRenderObject> meshes;
  // Two triangles that split the 4×4 view along the diagonal from (0, 0) to (4, 4).
  const std::vector<glm::vec3> cover = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  // The tints are 1/255 in red and 2/255 in green, so the additive result names its contributors:
  // if one mesh were missing, or replaced the other instead of adding to it, one of the two
  // channels would read 0.
  for (const Px bits : {Px{1, 0, 0, 0}, Px{0, 2, 0, 0}}) {
    meshes_.push_back(std::make_unique<PositionMesh>(device()));
    ASSERT_TRUE(meshes_.back()->update(cover).ok());
    MaterialInstance* m = solid(bits);
    m->pass_state(0) = additive;
    meshes.push_back({meshes_.back().get(), m, kShadowLayer, std::nullopt});
  }
  // A receiver-like sprite on DEFAULT and an interface quad on UI_2D over the left half.
  DrawList2D list;
  DrawItem2D receiver;
  receiver.material = sprite();
  receiver.layer = kDefaultLayer;
  // An opaque colour found nowhere else in the test, so reading it back from the window identifies
  // the game view.
  ASSERT_TRUE(list.add_quad(receiver, {0, 0, 4, 4, 0, 0, 0, 1, 1, Rgba8{10, 20, 30, 255}}).ok());
  DrawItem2D ui;
  ui.material = sprite();
  ui.layer = kUiLayer;
  ASSERT_TRUE(list.add_quad(ui, quad(0, 0, 2, 4)).ok());

  CameraView cameras[3] = {pixel_camera({}, 4, 4, ClearFlags::DONT_CLEAR, color(kWhite)),       // interface
                           pixel_camera(shadow_map, 4, 4, ClearFlags::SOLID_COLOR, {0, 0, 0, 1}),  // shadow
                           pixel_camera({}, 4, 4, ClearFlags::SOLID_COLOR, {0, 0, 0, 1})};      // game
  // The interface camera draws last and does not clear, so its quad lands on the finished game
  // picture and the uncovered right half keeps showing it.
  cameras[0].priority = 2;
  cameras[0].visibility = kUiLayer;
  cameras[1].priority = 0;
  cameras[1].visibility = kShadowLayer;
  cameras[2].priority = 1;
  // Holds bits 30, 28, 24, 23, 22, 21 and 20. Bits 0 and 25 are absent, so the game camera sees
  // neither the shadow meshes nor the interface quad. The literal below pins the same mask as a
  // decimal number.
  cameras[2].visibility = kDefaultLayer | (1u << 28) | (1u << 24) | (1u << 23) | (1u << 22) | (1u << 21) | (1u << 20);
  ASSERT_EQ(cameras[2].visibility, 1374683136u);

  ASSERT_TRUE(pipeline_->render({cameras, &list, meshes}).ok());
  // Two meshes drawn by the shadow camera. A higher count would mean that another camera had drawn
  // them too.
  EXPECT_EQ(pipeline_->stats().meshes, 2u);
  // The centres of both pixels lie on the diagonal shared by the two triangles. GL shades a pixel
  // on a shared edge once; were it shaded twice, the sums would be 2 and 4 instead of 1 and 2.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3, 3}}) {
    // Bits summed in colour; alpha is the last mesh's (0), not summed; no sprite colour.
    EXPECT_EQ(pixel(shadow_map, x, y), (Px{1, 2, 0, 0}));
  }
  EXPECT_EQ(pixel(window, 0, 1), kWhite);                   // interface over the game view
  EXPECT_EQ(pixel(window, 3, 1), (Px{10, 20, 30, 255}));    // game view, no shadow mesh in it

  // Without meshes the shadow camera still clears the map every frame.
  ASSERT_TRUE(pipeline_->render({cameras, &list, {}}).ok());
  EXPECT_EQ(pixel(shadow_map, 2, 2), (Px{0, 0, 0, 255}));
  // The redirection is device state and outlasts the render calls, so it is undone before the test
  // ends.
  device().set_window_render_texture({});
}

// A camera that skips unchanged passes leaves its target alone while nothing its pass shows has
// changed, and draws again after any change, or after anything else drew into its target. After
// every step its target holds what a camera that always draws gives.
TEST_P(PipelineTest, AnUnchangedPassIsLeftOutAndAnyChangeDrawsItAgain) {
  // Not const, unlike the reference: a later case replaces it, and the lambdas capture it by
  // reference so that the comparison follows the new handle.
  RenderTargetHandle map = make_target(4, 4);
  const RenderTargetHandle reference = make_target(4, 4);
  meshes_.push_back(std::make_unique<PositionMesh>(device()));
  PositionMesh& mesh = *meshes_.back();
  // The left and right halves of the 4×4 view, two triangles each. Swapping one for the other
  // changes the picture without changing the vertex count.
  const std::vector<glm::vec3> left = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 0, 0}, {2, 4, 0}, {0, 4, 0}};
  const std::vector<glm::vec3> right = {{2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 0, 0}, {4, 4, 0}, {2, 4, 0}};
  ASSERT_TRUE(mesh.update(left).ok());
  MaterialInstance* tinted = solid(kRed);
  // A mesh beyond the view's right edge: it reaches no pixel, drawn or not.
  meshes_.push_back(std::make_unique<PositionMesh>(device()));
  PositionMesh& beyond = *meshes_.back();
  // Takes the vertices by value, so the source list stays usable for further shifts.
  const auto shifted = [](std::vector<glm::vec3> v, float dx) {
    for (glm::vec3& p : v) p.x += dx;
    return v;
  };
  // The left half spans x 0 to 2; moved by 5 it spans 5 to 7, past the view's edge at 4. The cases
  // below use the same arithmetic: right moved by 6 spans 8 to 10 and stays outside, while left
  // moved by 1 spans 1 to 3 and comes into view.
  ASSERT_TRUE(beyond.update(shifted(left, 5)).ok());
  const std::vector<MeshRenderObject> meshes = {{&mesh, tinted, kShadowLayer, std::nullopt},
                                                {&beyond, solid(kWhite), kShadowLayer, std::nullopt}};
  DrawList2D list;
  DrawItem2D item;
  item.material = solid(kGreen);
  item.layer = kShadowLayer;
  ASSERT_TRUE(list.add_quad(item, quad(3, 3, 4, 4)).ok());
  CameraView camera = pixel_camera(map, 4, 4, ClearFlags::SOLID_COLOR, color(kBlue));
  camera.visibility = kShadowLayer;
  // The behaviour under test. The reference camera further down is a copy of this one with the
  // flag off.
  camera.skip_unchanged = true;

  struct Case {
    const char* what;
    std::function<void()> change;
    bool redraws;
  };
  // The cases run in order and build on one another, so moving one changes the meaning of those
  // after it. The second tint case expects no redraw just because the one before it already set
  // yellow: values are compared, not calls. A mesh that leaves the view must cause a redraw,
  // because the kept picture still shows it.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"the mesh's triangles", [&] { ASSERT_TRUE(mesh.update(right).ok()); }, true},
      {"a mesh beyond the view", [&] { ASSERT_TRUE(beyond.update(shifted(right, 6)).ok()); }, false},
      {"a mesh comes into the view", [&] { ASSERT_TRUE(beyond.update(shifted(left, 1)).ok()); }, true},
      {"and leaves it", [&] { ASSERT_TRUE(beyond.update(shifted(left, 7)).ok()); }, true},
      {"a material value", [&] { ASSERT_TRUE(tinted->set_vec4("tint", color(kYellow)).ok()); }, true},
      {"a material value set as it was", [&] { ASSERT_TRUE(tinted->set_vec4("tint", color(kYellow)).ok()); }, false},
      {"a material's pass state", [&] { tinted->pass_state(0).write_mask = 0x9; }, true},
      {"an item's vertices",
       [&] {
         // Replaces the list's content with one quad in the opposite top corner. The list object
         // and the material stay the same, so the vertices are the sole difference.
         list.clear();
         ASSERT_TRUE(list.add_quad(item, quad(0, 3, 1, 4)).ok());
       },
       true},
      {"the camera's place", [&] { camera.position.x += 1; }, true},
      {"the clear colour", [&] { camera.clear_color = color(kWhite); }, true},
      {"another camera drew into the target", [&] { fill(map, 4, 4, kMagenta); }, true},
      {"a new target",
       [&] {
         // Both the local handle and the camera's must change. The new texture has not been drawn
         // into, so the unchanged scene still has to be drawn once.
         map = make_target(4, 4);
         camera.target = map;
       },
       true},
      {"nothing again", [] {}, false},
  };
  // Returns the bytes of all 16 pixels. A failed read gives an empty vector, and two empty vectors
  // would compare equal, so the EXPECT is what reports that failure.
  const auto picture = [&](RenderTargetHandle target) {
    auto p = device().read_pixels(target, {0, 0, 4, 4});
    EXPECT_TRUE(p.ok()) << p.message();
    return p ? p->data : std::vector<uint8_t>{};
  };
  // The first render has no earlier picture to keep, so it must draw. It sets the baseline for the
  // "nothing" case.
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, meshes}).ok());
  EXPECT_EQ(pipeline_->stats().cameras, 1u);
  for (const Case& c : cases) {
    c.change();
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, meshes}).ok()) << c.what;
    // The counters describe the latest render call alone. With one camera, exactly one of cameras
    // and kept must be 1: drawn or left out.
    EXPECT_EQ(pipeline_->stats().cameras, c.redraws ? 1u : 0u) << c.what;
    EXPECT_EQ(pipeline_->stats().kept, c.redraws ? 0u : 1u) << c.what;
    // Copied after the change so that it has the same position and clear colour. It renders
    // through the same pipeline between two cases, which also shows that drawing into another
    // target does not make the kept picture of map stale.
    CameraView always = camera;
    always.target = reference;
    always.skip_unchanged = false;
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&always, 1), &list, meshes}).ok()) << c.what;
    EXPECT_EQ(picture(map), picture(reference)) << c.what;
  }
}

// Each camera's items go into buffers of its own, uploaded only when they changed: a change seen
// by one camera alone reaches that camera, and the other keeps drawing what it sees.
TEST_P(PipelineTest, EachCameraDrawsItsOwnItemsWhicheverChanged) {
  const RenderTargetHandle a = make_target(2, 1), b = make_target(2, 1);
  CameraView cameras[2] = {pixel_camera(a, 2, 1, ClearFlags::SOLID_COLOR),
                           pixel_camera(b, 2, 1, ClearFlags::SOLID_COLOR)};
  cameras[0].visibility = kDefaultLayer;
  cameras[1].visibility = kUiLayer;
  cameras[1].priority = 1;
  MaterialInstance* red = solid(kRed);
  MaterialInstance* green = solid(kGreen);
  struct Step {
    float a_x, b_x;  // where each camera's one-pixel quad lies
  };
  // From one step to the next: only b's quad moves, then only a's, then neither, then both. Going
  // back to {0, 0} at the end also catches a buffer that still holds an older position.
  for (const Step step : {Step{0, 0}, Step{0, 1}, Step{1, 1}, Step{1, 1}, Step{0, 0}}) {
    // A fresh list at each step, even for the repeated {1, 1}, so the pipeline cannot rely on the
    // list object to tell whether items changed.
    DrawList2D list;
    DrawItem2D item;
    item.material = red;
    item.layer = kDefaultLayer;
    ASSERT_TRUE(list.add_quad(item, quad(step.a_x, 0, step.a_x + 1, 1)).ok());
    item.material = green;
    item.layer = kUiLayer;
    ASSERT_TRUE(list.add_quad(item, quad(step.b_x, 0, step.b_x + 1, 1)).ok());
    ASSERT_TRUE(pipeline_->render({cameras, &list, {}}).ok());
    const int ax = static_cast<int>(step.a_x), bx = static_cast<int>(step.b_x);
    EXPECT_EQ(pixel(a, ax, 0), kRed) << step.a_x << " " << step.b_x;
    // The other pixel must show the clear colour. This catches a quad left over from the previous
    // step, which the check for red alone would miss.
    EXPECT_EQ(pixel(a, 1 - ax, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(b, bx, 0), kGreen) << step.a_x << " " << step.b_x;
    EXPECT_EQ(pixel(b, 1 - bx, 0), (Px{0, 0, 0, 255}));
  }
}

TEST_P(PipelineTest, ItemsDrawBySortOrderThenSubmissionOrder) {
  struct Case {
    int red, green, blue;  // sort orders of three full quads submitted red, green, blue
    Px top;
  };
  // The quads are opaque and cover the same pixel, so the last one drawn is the colour read. With
  // {1, 0, 1} green goes first, then red and blue at order 1 as submitted, leaving blue on top.
  // With {-5, -5, -6} blue goes first, then red, then green.
  const Case cases[] = {{0, 0, 0, kBlue}, {1, 0, 1, kBlue}, {1, 0, 0, kRed}, {0, 2, 1, kGreen}, {-5, -5, -6, kGreen}};
  const RenderTargetHandle target = make_target(1, 1);
  MaterialInstance* materials[3] = {solid(kRed), solid(kGreen), solid(kBlue)};
  for (const Case& c : cases) {
    DrawList2D list;
    const int orders[3] = {c.red, c.green, c.blue};
    for (int i = 0; i < 3; ++i) {
      DrawItem2D item;
      item.material = materials[i];
      item.sort_order = orders[i];
      ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());
    }
    const CameraView camera = pixel_camera(target, 1, 1, ClearFlags::SOLID_COLOR);
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
    EXPECT_EQ(pixel(target, 0, 0), c.top) << c.red << " " << c.green << " " << c.blue;
  }
}

// The frame breakdown's switches: the n-th camera in drawing order (not by priority value) or the
// items of one effect are left out, only while a profile is active; timing leaves pixels alone.
TEST_P(PipelineTest, BreakdownSwitchesLeaveOutOnlyTheirPassAndOnlyWhileMeasuring) {
  const RenderTargetHandle first = make_target(1, 1), second = make_target(1, 1);
  // Given second but drawn first (priority 1): clears `first` blue and draws a red quad; then the
  // camera given first (priority 7) clears `second` green and sees nothing.
  CameraView ordered[2] = {pixel_camera(second, 1, 1, ClearFlags::SOLID_COLOR, color(kGreen)),
                           pixel_camera(first, 1, 1, ClearFlags::SOLID_COLOR, color(kBlue))};
  ordered[0].priority = 7;
  ordered[0].visibility = 0;
  ordered[1].priority = 1;
  DrawList2D list;
  DrawItem2D item;
  item.material = solid(kRed);
  ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());

  struct Case {
    const char* what;
    bool active;
    PassSwitches switches;
    Px first, second;
  };
  PassSwitches skip_first_drawn, skip_red, time_cameras;
  // Index 0 in drawing order is the camera listed second. If the switch meant the list index,
  // `second` would stay magenta instead of `first`.
  skip_first_drawn.skip_camera = 0;
  // Leaves out items, not the camera: the clear still happens, so the expected colour is blue, not
  // magenta.
  skip_red.skip_items_of = solid_.get();
  time_cameras.time_cameras = true;
  const Case cases[] = {
      {"inactive profile: switches ignored", false, skip_first_drawn, kRed, kGreen},
      {"first camera in drawing order left out", true, skip_first_drawn, kMagenta, kGreen},
      {"items of the effect left out", true, skip_red, kBlue, kGreen},
      {"cameras timed", true, time_cameras, kRed, kGreen},
  };
  for (const Case& c : cases) {
    // Magenta marks a target whose camera did not run at all. The fills come before the profile is
    // activated, because the switches would otherwise apply to them as well.
    fill(first, 1, 1, kMagenta);
    fill(second, 1, 1, kMagenta);
    FrameProfile profile;
    profile.switches = c.switches;
    if (c.active) FrameProfile::activate(&profile);
    const Status drawn = pipeline_->render({ordered, &list, {}});
    // Deactivated before the ASSERT: the profile is a local, and returning early with it still
    // active would leave a dangling pointer for later renders.
    FrameProfile::activate(nullptr);
    ASSERT_TRUE(drawn.ok()) << drawn.message();
    EXPECT_EQ(pixel(first, 0, 0), c.first) << c.what;
    EXPECT_EQ(pixel(second, 0, 0), c.second) << c.what;
    if (!c.switches.time_cameras) {
      EXPECT_TRUE(profile.gpu_queries.empty()) << c.what;
      continue;
    }
    // One query per camera in drawing order, where the context has timer queries.
    ASSERT_EQ(profile.gpu_queries.size(), device().gpu_timers() ? 2u : 0u);
    for (std::size_t i = 0; i < profile.gpu_queries.size(); ++i) {
      EXPECT_EQ(profile.gpu_queries[i].camera, static_cast<int>(i));
      // GPU timer results arrive asynchronously, so a missing value is accepted and just a
      // delivered one is checked.
      const std::optional<double> ms = device().take_gpu_timer(profile.gpu_queries[i].query);
      if (ms) {
        EXPECT_GE(*ms, 0.0);
      }
    }
  }
}

TEST_P(PipelineTest, MergesNeighboursOnlyWhenMaterialAndTextureMatch) {
  const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
  // With a single texel, the sampled colour does not depend on the texture coordinates.
  auto red_tex = device().create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, red);
  auto green_tex = device().create_texture({1, 1, Filter::Nearest, Wrap::Clamp}, green);
  ASSERT_TRUE(red_tex.ok() && green_tex.ok());
  MaterialInstance* material = sprite();
  const RenderTargetHandle target = make_target(40, 25);
  const CameraView camera = pixel_camera(target, 40, 25, ClearFlags::SOLID_COLOR);

  // 1000 one-pixel sprites with one material and one texture: a single draw call.
  DrawList2D list;
  DrawItem2D item;
  item.material = material;
  item.texture = *red_tex;
  // Fills the 40×25 target row by row: item 41 lands at (1, 1) and item 999 at (39, 24), the far
  // corner checked below.
  for (int i = 0; i < 1000; ++i) {
    const float x = static_cast<float>(i % 40), y = static_cast<float>(i / 40);
    ASSERT_TRUE(list.add_quad(item, quad(x, y, x + 1, y + 1)).ok());
  }
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  EXPECT_EQ(pipeline_->stats().draw_calls, 1u);
  EXPECT_EQ(pipeline_->stats().items, 1000u);
  EXPECT_EQ(pixel(target, 0, 0), kRed);
  EXPECT_EQ(pixel(target, 39, 24), kRed);

  // Alternating textures must not be merged into one draw.
  list.clear();
  // The textures run red, green, red, green, so no two neighbours match and four draws are
  // expected. The quads do not overlap, so regrouping by texture would give the same pixels; the
  // draw count is what shows that submission order is kept.
  for (int i = 0; i < 4; ++i) {
    item.texture = i % 2 ? *green_tex : *red_tex;
    ASSERT_TRUE(list.add_quad(item, quad(static_cast<float>(i), 0, static_cast<float>(i + 1), 1)).ok());
  }
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  EXPECT_EQ(pipeline_->stats().draw_calls, 4u);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(target, x, 0), x % 2 ? kGreen : kRed) << x;
}

TEST_P(PipelineTest, WorldMatricesMoveItemsOnlyWithUseLocal) {
  const RenderTargetHandle target = make_target(4, 1);
  const CameraView camera = pixel_camera(target, 4, 1, ClearFlags::SOLID_COLOR);
  for (const bool use_local : {false, true}) {
    MaterialInstance* m = sprite();
    ASSERT_TRUE(m->set_macro("USE_LOCAL", use_local).ok());
    DrawList2D list;
    DrawItem2D item;
    item.material = m;
    // Moves the quad from x 0..1 to x 2..3 when the matrix is applied. Without USE_LOCAL the
    // vertices count as world positions and the quad stays on pixel 0.
    item.world = glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0));
    ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
    const Px black{0, 0, 0, 255};
    EXPECT_EQ(pixel(target, 0, 0), use_local ? black : kWhite) << use_local;
    EXPECT_EQ(pixel(target, 2, 0), use_local ? kWhite : black) << use_local;
  }
}

TEST_P(PipelineTest, TwoColourVerticesCarryTheSecondColour) {
  const RenderTargetHandle target = make_target(1, 1);
  const CameraView camera = pixel_camera(target, 1, 1, ClearFlags::SOLID_COLOR);
  MaterialInstance* m = sprite();
  ASSERT_TRUE(m->set_macro("TWO_COLORED", true).ok());
  // The two colours use different channels, so 255 in red can come just from light and 128 in
  // green just from dark. Losing either one shows in the result.
  const Rgba8 light{255, 0, 0, 255}, dark{0, 128, 0, 255};
  const Vertex2DTwoColor v[4] = {{0, 0, 0, 0, 0, light, dark}, {1, 0, 0, 1, 0, light, dark},
                                 {1, 1, 0, 1, 1, light, dark}, {0, 1, 0, 0, 1, light, dark}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  DrawList2D list;
  DrawItem2D item;
  item.material = m;
  // Passes raw vertices and indices instead of a quad, which exercises the overload for the
  // two-colour vertex format.
  ASSERT_TRUE(list.add(item, std::span<const Vertex2DTwoColor>(v), indices).ok());
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  EXPECT_EQ(pixel(target, 0, 0), (Px{255, 128, 0, 255}));
}

TEST_P(PipelineTest, ViewportLimitsClearAndDrawing) {
  const RenderTargetHandle target = make_target(4, 2);
  // Magenta in the left half proves that the clear stayed inside the viewport. GL's clear ignores
  // the viewport and obeys the scissor box, so setting the viewport alone would not pass.
  fill(target, 4, 2, kMagenta);
  // The right half of the target; the camera sees world (0, 0)–(2, 2) there.
  CameraView camera = pixel_camera(target, 2, 2, ClearFlags::SOLID_COLOR, color(kBlue));
  // Fractions of the target: on 4×2 pixels this is x = 2, width 2 and the full height. The quad at
  // world x 0..1 therefore lands in column 2, and column 3 shows the clear colour.
  camera.viewport = {0.5f, 0, 0.5f, 1};
  DrawList2D list;
  DrawItem2D item;
  item.material = solid(kRed);
  ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 2)).ok());
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  EXPECT_EQ(pixel(target, 0, 0), kMagenta);
  EXPECT_EQ(pixel(target, 1, 1), kMagenta);
  EXPECT_EQ(pixel(target, 2, 0), kRed);
  EXPECT_EQ(pixel(target, 3, 1), kBlue);
}

TEST_P(PipelineTest, CameraRotationTurnsTheView) {
  // Turning the camera a quarter turn counter-clockwise shows the world's right half at the bottom.
  const RenderTargetHandle target = make_target(2, 2);
  CameraView camera = pixel_camera(target, 2, 2, ClearFlags::SOLID_COLOR);
  // The camera's right now points along world +y and its up along world -x, so world +x is down in
  // the picture. The turn is about the middle of the view, which keeps the 2×2 area in sight.
  camera.rotation_z = std::numbers::pi_v<float> / 2;
  DrawList2D list;
  DrawItem2D item;
  item.material = solid(kGreen);
  ASSERT_TRUE(list.add_quad(item, quad(1, 0, 2, 2)).ok());
  ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
  EXPECT_EQ(pixel(target, 0, 0), kGreen);
  EXPECT_EQ(pixel(target, 1, 0), kGreen);
  EXPECT_EQ(pixel(target, 0, 1), (Px{0, 0, 0, 255}));
  EXPECT_EQ(pixel(target, 1, 1), (Px{0, 0, 0, 255}));
}

TEST_P(PipelineTest, AFailingMaterialIsSkippedAndReported) {
  std::string text = testing::kSolidEffect;
  // The effect text holds one output line for each shader form, and both are broken so that the
  // test fails to compile in either. If a line were missing, find would return npos and replace
  // would throw.
  for (const char* good : {"cc_FragColor = tint;", "gl_FragColor = tint;"}) {
    text.replace(text.find(good), std::strlen(good), "oops");
  }
  // Parsing must still succeed: the error lies in the shader body and comes to light when the
  // pipeline needs the program.
  auto broken = parse(text, "broken.effect");
  ASSERT_TRUE(broken);
  MaterialInstance bad(broken);
  const RenderTargetHandle target = make_target(2, 1);
  const CameraView camera = pixel_camera(target, 2, 1, ClearFlags::SOLID_COLOR);
  DrawList2D list;
  DrawItem2D item;
  item.material = &bad;
  // The failing item is submitted first, so the green pixel from the second one shows that drawing
  // went on after the failure.
  ASSERT_TRUE(list.add_quad(item, quad(0, 0, 1, 1)).ok());
  item.material = solid(kGreen);
  ASSERT_TRUE(list.add_quad(item, quad(1, 0, 2, 1)).ok());
  const Status s = pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}});
  // The render reports the error even though it drew the remaining item, so a failed Status does
  // not mean an untouched target.
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ErrorCode::CompileError);
  EXPECT_EQ(pixel(target, 1, 0), kGreen);
}

TEST_P(PipelineTest, PassStateCullsAndDepthTests) {
  struct Case {
    const char* name;
    CullMode cull;
    bool clockwise;  // winding of the quad as seen by the camera
    bool depth_test, depth_write;
    Px expected;  // a near red quad is drawn first, then a far green one
  };
  const Px black{0, 0, 0, 255};
  const Case cases[] = {
      {"no depth: the later quad wins", CullMode::None, false, false, false, kGreen},
      {"depth test and write: the nearer quad wins", CullMode::None, false, true, true, kRed},
      {"depth test without write: nothing to test against", CullMode::None, false, true, false, kGreen},
      {"back-face culling keeps counter-clockwise quads", CullMode::Back, false, false, false, kGreen},
      {"back-face culling drops clockwise quads", CullMode::Back, true, false, false, black},
      {"front-face culling drops counter-clockwise quads", CullMode::Front, false, false, false, black},
  };
  // Shared by the cases, so the camera's clear must reset depth too. The third case follows one
  // that wrote the near quad's depth, and its far green quad passes the test just because that
  // depth is gone.
  const RenderTargetHandle target = make_target(1, 1);
  const CameraView camera = pixel_camera(target, 1, 1, ClearFlags::SOLID_COLOR);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassState state;
    state.cull = c.cull;
    state.depth_test = c.depth_test;
    state.depth_write = c.depth_write;
    DrawList2D list;
    // The camera looks along -z, so z 0.5 is nearer than -0.5. Drawing the near quad first makes
    // the outcome depend on depth: without a depth test the far green one covers it.
    for (const auto& [px, z] : {std::pair{kRed, 0.5f}, std::pair{kGreen, -0.5f}}) {
      DrawItem2D item;
      item.material = solid(px);
      item.material->pass_state(0) = state;
      Quad q = quad(0, 0, 1, 1);
      q.z = z;
      // Swapping the x edges reverses the winding while the quad still covers the same pixel, so a
      // black result can come just from culling.
      if (c.clockwise) std::swap(q.x0, q.x1);
      ASSERT_TRUE(list.add_quad(item, q).ok());
    }
    ASSERT_TRUE(pipeline_->render({std::span<const CameraView>(&camera, 1), &list, {}}).ok());
    EXPECT_EQ(pixel(target, 0, 0), c.expected);
  }
}

// Runs the TEST_P bodies above once per pipeline form. Without an instantiation, gtest has no
// parameters to run them with.
INSTANTIATE_FOR_BOTH_FORMS(PipelineTest);

// Needs no device: parsing the effect and filling a list are enough, so this is a plain TEST
// outside the fixture.
TEST(DrawList2D, RefusesMalformedItems) {
  DrawList2D list;
  auto effect = Effect::parse(testing::kSolidEffect, "solid.effect");
  ASSERT_TRUE(effect.ok());
  MaterialInstance m(*effect);
  DrawItem2D item;
  const Vertex2D v[3] = {};
  // With 3 vertices the valid indices are 0 to 2, so 3 is the first one past the end. Two indices
  // cannot form a triangle.
  const uint16_t past[3] = {0, 1, 3}, partial[2] = {0, 1};
  // The index list is bad here as well, so this also fixes the order of the checks: the missing
  // material is reported first.
  EXPECT_EQ(list.add(item, std::span<const Vertex2D>(v), past).message(), "a draw item needs a material instance");
  item.material = &m;
  EXPECT_EQ(list.add(item, std::span<const Vertex2D>(v), past).message(), "draw item index 3 is past its 3 vertices");
  EXPECT_EQ(list.add(item, std::span<const Vertex2D>(v), partial).message(), "draw item indices must form whole triangles");
  // A refused item must leave nothing behind in the list, so a caller can report the error and go
  // on using it.
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
}  // namespace orvanta::render
