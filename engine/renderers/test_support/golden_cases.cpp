#include "engine/renderers/test_support/golden_cases.h"

#include <fstream>
#include <iterator>

#include "engine/core/director.h"
#include "engine/core/layers.h"
#include "engine/core/node.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/label.h"
#include "engine/renderers/scene_renderer.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/view.h"

namespace orvanta::engine::testing {


// ---- content -----------------------------------------------------------------------------------

Result<std::shared_ptr<loader::TextureAsset>> GoldenAssets::texture(const std::string& file) {
  auto image = platform::load_image(std::string(ORVANTA_CONTENT_DIR) + "/" + file, /*flip_for_gl=*/true);
  if (!image) return image.error();
  const render::TextureDesc desc{image->width, image->height, render::Filter::Linear, render::Wrap::Clamp};
  auto handle = device_.create_texture(desc, image->rgba);
  if (!handle) return handle.error();
  textures_.push_back(*handle);
  auto pixels = std::make_shared<loader::ImageAsset>(image->width, image->height, std::move(image->rgba));
  return std::make_shared<loader::TextureAsset>(std::move(pixels), desc, *handle);
}

Result<std::unique_ptr<GoldenAssets>> GoldenAssets::load(render::Device& device) {
  std::unique_ptr<GoldenAssets> a(new GoldenAssets(device));
  auto wall = a->texture("wall7_resized.png");
  if (!wall) return wall.error();
  auto atlas = a->texture("light-sprites.png");
  if (!atlas) return atlas.error();
  auto white = a->texture("whiterect.png");
  if (!white) return white.error();
  using Frame = loader::SpriteFrameAsset;
  a->wall = std::make_shared<Frame>(*wall, Frame::Rect{0, 0, 512, 512}, glm::vec2(512, 512));
  a->logo = std::make_shared<Frame>(*atlas, Frame::Rect{326, 0, 150, 150}, glm::vec2(150, 150));
  a->tag = std::make_shared<Frame>(*atlas, Frame::Rect{326, 150, 150, 150}, glm::vec2(150, 150));
  a->white = std::make_shared<Frame>(*white, Frame::Rect{0, 0, 64, 64}, glm::vec2(64, 64));

  const std::string font_path = std::string(ORVANTA_CONTENT_DIR) + "/smilesans_mini.ttf";
  std::ifstream in(font_path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return Error{ErrorCode::IoError, "cannot read " + font_path};
  if (Status s = a->text.add_font("smilesans_mini", std::move(bytes)); !s) return s.error();
  a->smilesans = std::make_shared<loader::FontAsset>("smilesans_mini");
  return a;
}

GoldenAssets::~GoldenAssets() {
  for (render::TextureHandle t : textures_) device_.destroy(t);
}

// ---- scene building ------------------------------------------------------------------------------

namespace {

Node& node(Node& parent, const char* name, glm::vec2 position, std::uint32_t layer = layers::DEFAULT) {
  Node& n = parent.create_child(name);
  n.set_position({position.x, position.y, 0});
  n.set_layer(layer);
  return n;
}

Camera& camera(Node& parent, const char* name, glm::vec3 position, float ortho_height, int priority,
               std::uint32_t visibility, CameraClearFlags clear, Color clear_color) {
  Node& n = parent.create_child(name);
  n.set_position(position);
  n.set_layer(parent.layer());
  Camera& c = n.add_component<Camera>();
  c.set_ortho_height(ortho_height);
  c.set_priority(priority);
  c.set_visibility(visibility);
  c.set_clear_flags(clear);
  c.set_clear_color(clear_color);
  return c;
}

// A camera that shows world (0, 0)–(width, height) one unit per pixel.
Camera& pixel_camera(Scene& scene, const GoldenCase& g, Color clear) {
  return camera(scene.root(), "Camera", {g.width * 0.5f, g.height * 0.5f, 0}, g.height * 0.5f, 0, layers::ALL,
                CameraClearFlags::SolidColor, clear);
}

Sprite& sprite(Node& n, std::shared_ptr<loader::SpriteFrameAsset> frame, glm::vec2 size,
               SpriteSizeMode mode = SpriteSizeMode::Custom, Color tint = {}) {
  n.add_component<UITransform>().set_content_size({size.x, size.y});
  Sprite& s = n.add_component<Sprite>();
  s.set_size_mode(mode);
  s.set_sprite_frame(std::move(frame));
  s.set_color(tint);
  return s;
}

Label& label(Node& n, const char* text, float size, float line_height) {
  n.add_component<UITransform>();
  Label& l = n.add_component<Label>();
  l.set_string(text);
  l.set_font_size(size);
  l.set_line_height(line_height);
  return l;
}

const GoldenCase* find_case(const char* name);

// A SIMPLE sprite untinted, one tinted and turned with a half-transparent child that turns with
// it and lies over it (children after their parent), and a half-transparent strip.
void build_sprite_simple_tint(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("sprite_simple_tint"), {30, 34, 48, 255});
  sprite(node(scene.root(), "logo", {60, 92}), a.logo, {100, 100});
  Node& tag = node(scene.root(), "tag", {172, 92});
  tag.set_rotation(20);
  sprite(tag, a.tag, {100, 100}, SpriteSizeMode::Custom, {255, 160, 64, 255});
  sprite(node(tag, "mark", {40, -40}), a.white, {36, 36}, SpriteSizeMode::Custom, {255, 0, 0, 160});
  sprite(node(scene.root(), "strip", {120, 18}), a.white, {220, 14}, SpriteSizeMode::Custom, {0, 255, 255, 128});
}

// The stone ground TILED over 1000 × 600 (not a multiple of its 512 pixels), seen at 0.3 pixels per
// unit, and over it a tiled "lighttag" frame on a 400 × 250 rect anchored at its bottom-left: the
// tags start whole at that corner and are cut at the right and top edges.
void build_sprite_tiled(Scene& scene, const GoldenAssets& a) {
  camera(scene.root(), "Camera", {0, 0, 0}, 350, 0, layers::ALL, CameraClearFlags::SolidColor, {40, 0, 40, 255});
  sprite(node(scene.root(), "area", {0, 0}), a.wall, {1000, 600}).set_sprite_type(SpriteType::Tiled);
  Node& tags = node(scene.root(), "tags", {-450, -250});
  Sprite& s = sprite(tags, a.tag, {400, 250}, SpriteSizeMode::Custom, {255, 255, 255, 210});
  s.set_sprite_type(SpriteType::Tiled);
  tags.get_component<UITransform>()->set_anchor_point({0, 0});
}

// The same frame with the same stored content size 200 × 60: RAW shows it at its own 150 × 150,
// CUSTOM stretches it over 200 × 60.
void build_sprite_size_modes(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("sprite_size_modes"), {20, 20, 20, 255});
  sprite(node(scene.root(), "raw", {100, 100}), a.logo, {200, 60}, SpriteSizeMode::Raw);
  sprite(node(scene.root(), "custom", {292, 100}), a.logo, {200, 60}, SpriteSizeMode::Custom);
}

// The game camera (priority 1, DEFAULT, clears) and the interface camera under the canvas
// (priority 2, UI_2D, DONT_CLEAR): the interface lies over the game view, which stays visible
// under it. The game camera looks 30 units further right than the interface camera, so that what
// each draws shows where it lies (the ground ends 30 pixels before the right edge, over the game
// camera's black clear colour; a UI_2D sprite drawn by the game camera would show a second time,
// 30 pixels to the left). A DEFAULT sprite that comes after the panel in the tree is still drawn
// under it (by the game camera, first), and a disabled third camera that would clear to magenta
// draws nothing.
void build_cameras_ui_over_game(Scene& scene, const GoldenAssets& a) {
  Node& canvas = node(scene.root(), "Canvas", {120, 90}, layers::UI_2D);  // the design centre
  canvas.add_component<UITransform>();
  Camera& ui = camera(canvas, "Camera-2DUI", {0, 0, 1000}, 90, 2, layers::UI_2D, CameraClearFlags::DontClear,
                      {255, 255, 255, 255});
  canvas.add_component<Canvas>().set_camera(&ui);

  Node& game = node(canvas, "GameObjects", {0, 0}, layers::DEFAULT);
  sprite(node(game, "ground", {0, 0}), a.wall, {240, 180}).set_sprite_type(SpriteType::Tiled);
  sprite(node(game, "logo", {40, 10}), a.logo, {90, 90});

  Node& ui2d = node(canvas, "UI2D", {0, 0}, layers::UI_2D);
  sprite(node(ui2d, "panel", {-50, 62}, layers::UI_2D), a.white, {120, 40}, SpriteSizeMode::Custom, {9, 43, 0, 255});
  sprite(node(ui2d, "under-panel", {-20, 50}, layers::DEFAULT), a.white, {40, 40}, SpriteSizeMode::Custom,
         {255, 0, 0, 255});
  sprite(node(ui2d, "marker", {-100, -70}, layers::UI_2D), a.white, {30, 30}, SpriteSizeMode::Custom,
         {255, 230, 0, 255});

  camera(scene.root(), "CameraGame", {150, 90, 0}, 90, 1, layers::DEFAULT, CameraClearFlags::SolidColor,
         {0, 0, 0, 255});
  Camera& off = camera(scene.root(), "CameraOff", {0, 0, 0}, 90, 3, layers::ALL, CameraClearFlags::SolidColor,
                       {255, 0, 255, 255});
  off.set_enabled(false);
}

// Labels in the system font: a centred two-line label and a left-aligned one, each over a box of
// its content size (overflow NONE: the size follows the text), laid out in the first frame.
void build_label_system_font(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("label_system_font"), {24, 28, 40, 255});
  for (const char* name : {"box-centre", "box-left"}) {
    sprite(node(scene.root(), name, {0, 0}), a.white, {0, 0}, SpriteSizeMode::Custom, {255, 255, 255, 48});
  }
  label(node(scene.root(), "centre", {160, 108}), "Orvanta\n2D lights", 40, 40);
  Label& left = label(node(scene.root(), "left", {160, 33}), "1: left aligned\n2: the second line, longer", 20, 30);
  left.set_horizontal_align(HorizontalTextAlignment::Left);
  left.set_color({244, 255, 184, 255});
}

void size_label_boxes(Scene& scene) {
  for (const auto& [box, text] : {std::pair{"box-centre", "centre"}, std::pair{"box-left", "left"}}) {
    Node* b = scene.find(box);
    const Node* t = scene.find(text);
    b->set_position(t->position());
    b->get_component<UITransform>()->set_content_size(t->get_component<UITransform>()->content_size());
  }
}

// SHRINK: a long frame-rate text in a 117.802 × 32 box (scaled down to fit, left-aligned) and a
// short centred text in a 260 × 52 box (kept at its size: never enlarged), over their panels.
void build_label_shrink(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("label_shrink"), {24, 28, 40, 255});
  struct Panel {
    const char* name;
    glm::vec2 position, size;
    const char* text;
    HorizontalTextAlignment align;
  };
  for (const Panel& p : {Panel{"fps", {84, 96}, {137.802f, 40}, "FPS:59.94 frame 16.68 ms, 1234 draws",
                               HorizontalTextAlignment::Left},
                         Panel{"next", {150, 40}, {280, 60}, "下一个区域", HorizontalTextAlignment::Center}}) {
    Node& panel = node(scene.root(), p.name, p.position);
    sprite(panel, a.white, p.size, SpriteSizeMode::Custom, {9, 43, 0, 255});
    Node& text = node(panel, "la", {0, 0});
    Label& l = label(text, p.text, 20, 20);
    text.get_component<UITransform>()->set_content_size({p.size.x - 20, p.size.y - 8});
    l.set_overflow(LabelOverflow::Shrink);
    l.set_horizontal_align(p.align);
    l.set_color({244, 255, 184, 255});
  }
}

// The opening area's title in the TrueType font: "Orvanta", size 90, line height 100, colour
// (71, 190, 66), an outline 4 wide in (8, 0, 0) at alpha 77.
void build_label_outline_ttf(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("label_outline_ttf"), {170, 170, 170, 255});
  Label& l = label(node(scene.root(), "la-001", {210, 75}), "Orvanta", 90, 100);
  l.set_font(a.smilesans);
  l.set_color({71, 190, 66, 255});
  l.set_outline(true, 4, {8, 0, 0, 77});
}

// CJK text: in the system font (its characters come from the CJK fallback face) and in the
// TrueType font, which holds them itself.
void build_label_cjk(Scene& scene, const GoldenAssets& a) {
  pixel_camera(scene, *find_case("label_cjk"), {24, 28, 40, 255});
  label(node(scene.root(), "system", {170, 92}), "可编辑光照系统", 40, 40);
  Label& ttf = label(node(scene.root(), "ttf", {170, 38}), "可编辑光照系统", 40, 40);
  ttf.set_font(a.smilesans);
}

const GoldenCase kCases[] = {
    {"sprite_simple_tint", 240, 160, build_sprite_simple_tint},
    {"sprite_tiled", 330, 210, build_sprite_tiled},
    {"sprite_size_modes", 400, 200, build_sprite_size_modes},
    {"cameras_ui_over_game", 240, 180, build_cameras_ui_over_game},
    {"label_system_font", 320, 160, build_label_system_font, size_label_boxes},
    {"label_shrink", 300, 130, build_label_shrink},
    {"label_outline_ttf", 420, 150, build_label_outline_ttf},
    {"label_cjk", 340, 130, build_label_cjk},
};

const GoldenCase* find_case(const char* name) {
  for (const GoldenCase& c : kCases) {
    if (std::string_view(c.name) == name) return &c;
  }
  return nullptr;
}

}  // namespace

std::span<const GoldenCase> golden_cases() { return kCases; }

std::string golden_path(const GoldenCase& golden) {
  return std::string(ORVANTA_RENDERERS_TESTDATA) + "/" + golden.name + ".png";
}

Result<platform::Image> render_golden_case(render::Device& device, GoldenAssets& assets,
                                                   const GoldenCase& golden) {
  auto window = device.create_render_texture({golden.width, golden.height, render::TextureFormat::RGBA8,
                                              render::Filter::Nearest, true});
  if (!window) return window.error();
  device.set_window_render_texture(*window);
  platform::Image picture;
  Status status;
  {
    auto renderer = SceneRenderer::create(device, &assets.text);
    if (!renderer) return renderer.error();
    (*renderer)->set_error_sink({});
    const float w = static_cast<float>(golden.width), h = static_cast<float>(golden.height);
    View view({w, h, ResolutionPolicy::FixedHeight}, {w, h});
    Director director;  // ends the scene (and frees the labels' textures) before the renderer goes
    install_ui_layout(director, view);
    (*renderer)->install(director, &view);
    auto scene = std::make_unique<Scene>(golden.name);
    golden.build(*scene, assets);
    Scene& running = *scene;
    director.run_scene(std::move(scene));
    director.tick(0);
    status = (*renderer)->last_status();
    if (golden.between_frames) golden.between_frames(running);
    director.tick(0);
    if (status) status = (*renderer)->last_status();
  }
  if (status) {
    auto pixels = device.read_pixels(*window, {0, 0, golden.width, golden.height});
    if (!pixels) {
      status = pixels.error();
    } else {
      picture.width = golden.width;
      picture.height = golden.height;
      picture.rgba.resize(pixels->data.size());
      const size_t row = static_cast<size_t>(golden.width) * 4;
      for (int y = 0; y < golden.height; ++y) {  // read-back is bottom row first
        std::copy_n(pixels->data.data() + static_cast<size_t>(golden.height - 1 - y) * row, row,
                    picture.rgba.data() + static_cast<size_t>(y) * row);
      }
    }
  }
  device.set_window_render_texture({});
  device.destroy(*window);
  if (!status) return status.error();
  return picture;
}

}  // namespace orvanta::engine::testing
