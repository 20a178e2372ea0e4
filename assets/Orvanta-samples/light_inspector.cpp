/*
 * Draws and runs a text panel that edits the lights standing in the game camera's view. refresh()
 * is the centre: it walks the scene, hands those lights to the LightEditor, finds the receiver
 * under the pointer, rebuilds lines_, writes them to two labels and sizes the panel. Keys and
 * clicks change the editor or save, then call refresh(); update() repeats it on a timer to pick up
 * changes made elsewhere. Clicks are matched to rows by line number, so the row order in refresh()
 * and the sums in on_pointer_down() must change together.
 */
#include "assets/Orvanta-samples/light_inspector.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "assets/Orvanta-samples/demo_application.h"
#include "assets/Orvanta-samples/demo_scene.h"
#include "assets/Orvanta-samples/movable.h"
#include "assets/Orvanta/light_receiver.h"
#include "assets/Orvanta/light_source.h"
#include "assets/Orvanta/lighting_system.h"
#include "engine/core/layers.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/label.h"
#include "engine/renderers/sprite.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::app {
namespace {

// Less the padding on both sides, 364 is left for text. A full line of 50 half-ems at font size 14
// takes 50 * 7 = 350 and fits; change width, font size and kMaxLineUnits together.
constexpr float kWidth = 380;
constexpr float kMargin = 12;     // from the view's top and right edges
constexpr float kPadding = 8;
constexpr float kFontSize = 14;
constexpr float kLineHeight = 16;
constexpr float kRefreshSeconds = 0.2f;
// Rows of lights left out for reasons other than reach; the rest are counted on one row.
constexpr std::size_t kMaxReasonRows = 18;
constexpr engine::Color kPanelColor{12, 20, 34, 255};
constexpr engine::Color kTextColor{230, 236, 210, 255};
// How wide a line may be, in half-em units (a Latin letter about one, a CJK character two): one
// longer line would make the label shrink all its text, and the "+" column would no longer line up.
constexpr int kMaxLineUnits = 50;

// The width of a UTF-8 code point that starts with `lead`, in half-em units.
int units_of(unsigned char lead) { return lead < 0x80 ? 1 : 2; }

// `line` cut to kMaxLineUnits with "…" in its middle, so that its start and its end (a file's name)
// stay; cut between code points.
std::string fit_line(const std::string& line) {
  int total = 0;
  for (unsigned char c : line)
    if ((c & 0xC0) != 0x80) total += units_of(c);
  if (total <= kMaxLineUnits) return line;
  // Of 50 units the mark leaves 49: up to 24 for the head and 25 for the tail. A two-unit code
  // point that would pass a limit is left out whole, so a side can end one unit short.
  const int keep = kMaxLineUnits - 1;  // "…" takes one
  const int head_units = keep / 2;
  std::size_t head = 0;
  for (int units = 0; head < line.size();) {
    std::size_t next = head + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
    if (units + units_of(static_cast<unsigned char>(line[head])) > head_units) break;
    units += units_of(static_cast<unsigned char>(line[head]));
    head = next;
  }
  std::size_t tail = line.size();
  // Steps back from the end one code point at a time; stopping at `head` keeps the two pieces from
  // overlapping.
  for (int units = 0; tail > head;) {
    std::size_t start = tail - 1;
    while (start > head && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    if (units + units_of(static_cast<unsigned char>(line[start])) > keep - head_units) break;
    units += units_of(static_cast<unsigned char>(line[start]));
    tail = start;
  }
  return line.substr(0, head) + "…" + line.substr(tail);
}

// One saver shared by all inspectors. While it is empty the panel has no save row and save() does
// nothing.
LightInspector::Saver& saver() {
  static LightInspector::Saver instance;
  return instance;
}

// Visits a node before its children and skips an inactive node with everything below it, so lights
// in a switched-off part of the scene are not listed.
template <typename Fn>
void for_each_node(engine::Node& node, const Fn& fn) {
  if (!node.active_in_hierarchy()) return;
  fn(node);
  for (engine::Node* child : node.children()) for_each_node(*child, fn);
}

// The game camera's view rectangle in the world: where the current area's lights stand.
struct ViewRect {
  glm::vec2 min{0, 0}, max{0, 0};
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

ViewRect game_view(engine::Scene& scene, float aspect) {
  engine::Node* node = scene.find("CameraGame");
  const auto* camera = node ? node->get_component<engine::Camera>() : nullptr;
  // Without the camera the rectangle is the single point (0, 0), so only a light standing exactly
  // there would count as in view.
  if (!camera) return {};
  const glm::vec2 c(node->world_position());
  // ortho_height() is used as half the height seen: 450 at an aspect of 4/3 reaches 600 to each
  // side and 450 up and down.
  const glm::vec2 half(camera->ortho_height() * aspect, camera->ortho_height());
  return {c - half, c + half};
}

}  // namespace

LightInspector* LightInspector::of(const engine::Scene& scene) {
  engine::Node* node = scene.find(std::string(kControlsPath) + "/" + kInspectorNodeName);
  return node ? node->get_component<LightInspector>() : nullptr;
}

bool LightInspector::toggle(engine::Scene& scene) {
  // A closed inspector is still found, since closing only makes its node inactive; the next toggle
  // reopens the same panel with its editor's state.
  if (LightInspector* inspector = of(scene)) {
    inspector->node().set_active(!inspector->node().active());
    if (inspector->open()) inspector->refresh();
    return true;
  }
  engine::Node* controls = scene.find(kControlsPath);
  if (!controls) return false;
  engine::Node& panel = controls->create_child(kInspectorNodeName);
  panel.set_layer(engine::layers::UI_2D);
  panel.add_component<engine::UITransform>();
  auto& background = panel.add_component<engine::Sprite>();
  // The stored panels' frame (a plain white image), tinted.
  if (engine::Node* stored = controls->find_child("item-debug"))
    if (const auto* sprite = stored->get_component<engine::Sprite>()) background.set_sprite_frame(sprite->sprite_frame_ref());
  background.set_size_mode(engine::SpriteSizeMode::Custom);
  background.set_color(kPanelColor);
  auto& inspector = panel.add_component<LightInspector>();
  // build() must come first: refresh() skips labels that are still null, and the panel would open
  // without text.
  inspector.build();
  inspector.refresh();
  return true;
}

void LightInspector::set_saver(Saver s) { saver() = std::move(s); }

bool LightInspector::open() const { return has_node() && node().active_in_hierarchy(); }

namespace {
// A column of the panel's text, filling the panel less its padding (set by place()).
engine::Label& text_column(engine::Node& panel, const char* name, engine::HorizontalTextAlignment align) {
  engine::Node& node = panel.create_child(name);
  node.set_layer(engine::layers::UI_2D);
  node.add_component<engine::UITransform>();
  auto& label = node.add_component<engine::Label>();
  // Both columns share font size, line height and top alignment, so that line n of one stands
  // level with line n of the other.
  label.set_font_size(kFontSize);
  label.set_line_height(kLineHeight);
  label.set_horizontal_align(align);
  label.set_vertical_align(engine::VerticalTextAlignment::Top);
  label.set_overflow(engine::LabelOverflow::Shrink);
  label.set_color(kTextColor);
  return label;
}
}  // namespace

void LightInspector::build() {
  label_ = &text_column(node(), "text", engine::HorizontalTextAlignment::Left);
  // The "+" of each field row, at the right edge where a click raises the value.
  plus_ = &text_column(node(), "plus", engine::HorizontalTextAlignment::Right);
}

void LightInspector::place() {
  const auto* controls = node().parent() ? node().parent()->get_component<engine::UITransform>() : nullptr;
  const engine::Size view = controls ? controls->content_size() : engine::Size{1200, 900};
  const float height = std::min(view.height - 2 * kMargin,
                                static_cast<float>(lines_.size()) * kLineHeight + 2 * kPadding);
  node().get_component<engine::UITransform>()->set_content_size({kWidth, height});
  // The position is the panel's centre, measured from the view's centre. For 20 lines the height
  // is 20 * 16 + 16 = 336, and in a view of 1200 by 900 the centre is (398, 270): right edge at
  // 588 and top at 438, both 12 inside the view.
  node().set_position({view.width / 2 - kMargin - kWidth / 2, view.height / 2 - kMargin - height / 2, 0});
  for (engine::Label* label : {label_, plus_})
    if (label)
      label->node().get_component<engine::UITransform>()->set_content_size(
          {kWidth - 2 * kPadding, height - 2 * kPadding});
}

void LightInspector::select_from_grab(engine::Node& grabbed) {
  // The grab callbacks set by refresh() stay on the movables after the panel closes; a drag must
  // not change the selection then.
  if (!open()) return;
  if (const auto* light = grabbed.get_component<lighting::LightSource>()) {
    editor_.select(light);
    refresh();
  }
}

void LightInspector::refresh() {
  engine::Scene* scene = has_node() ? node().scene() : nullptr;
  if (!scene) return;
  const auto* controls = node().parent() ? node().parent()->get_component<engine::UITransform>() : nullptr;
  const engine::Size view = controls ? controls->content_size() : engine::Size{1200, 900};
  const ViewRect rect = game_view(*scene, view.height > 0 ? view.width / view.height : 1.0f);

  std::vector<lighting::LightSource*> lights;
  std::vector<engine::AssetRef> frames;
  engine::Camera* game_camera = nullptr;
  for_each_node(scene->root(), [&](engine::Node& n) {
    if (!game_camera && n.name() == "CameraGame") game_camera = n.get_component<engine::Camera>();
    for (auto* light : n.get_components<lighting::LightSource>()) {
      if (!light->enabled_in_hierarchy()) continue;
      // Frames are gathered before the view test below, so a frame used by a sprite light
      // elsewhere in the active scene can be chosen too. Each frame is kept once.
      if (light->kind() == lighting::LightKind::Sprite && !light->light_sprite_frame().empty() &&
          std::find(frames.begin(), frames.end(), light->light_sprite_frame()) == frames.end())
        frames.push_back(light->light_sprite_frame());
      // Judged by the node's position alone: a light standing outside the view is left out even if
      // its glow reaches in.
      if (!rect.contains(glm::vec2(n.world_position()))) continue;
      lights.push_back(light);
      if (auto* movable = n.get_component<Movable>())
        movable->set_on_grab([this](engine::Node& grabbed) { select_from_grab(grabbed); });
    }
  });
  // The selection stays on its light while that is still listed, so the regular refresh does not
  // disturb it. This has to precede selected() below.
  editor_.set_lights(lights);
  editor_.set_sprite_frames(std::move(frames));

  // The receiver under the pointer: the top-most one the game camera shows there.
  if (have_pointer_ && game_camera) {
    // Cleared first, so that a pointer over no receiver shows none. Hits without an enabled
    // receiver are passed over.
    receiver_ = nullptr;
    for (engine::Node* hit : engine::hit_test(scene->root(), pointer_world_, game_camera->visibility()))
      if (auto* r = hit->get_component<lighting::LightReceiver>(); r && r->enabled_in_hierarchy()) {
        receiver_ = r;
        break;
      }
  }

  lines_.clear();
  const lighting::LightSource* selected = editor_.selected();
  lines_.push_back("<  light " + std::to_string(editor_.light_count() ? editor_.selected_index() + 1 : 0) + " of " +
                   std::to_string(editor_.light_count()));
  lines_.push_back(selected ? selected->node().name() + "   (I closes)" : "no light in view   (I closes)");
  // The light's row and the name row come first, so this is 2 with or without a selected light.
  first_field_line_ = static_cast<int>(lines_.size());
  if (selected) {
    const auto fields = editor_.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const bool on = static_cast<int>(i) == editor_.selected_field_index();
      lines_.push_back(std::string(on ? "-  > " : "-    ") + editor_.row_text(fields[i]) + (on ? " <" : ""));
    }
  }
  save_line_ = saver() ? static_cast<int>(lines_.size()) : -1;
  if (saver()) lines_.push_back("[ save scene ]  " + message_);

  lighting::LightReceiver* receiver = receiver_.get();
  lighting::LightingSystem* system = find_lighting_system(*scene);
  if (!receiver || !system) {
    lines_.push_back("receiver under the pointer: none");
  } else {
    lines_.push_back("receiver: " + receiver->node().name());
    std::size_t out_of_reach = 0, rows = 0;
    for (const lighting::LightExplanation& e : system->explain(*receiver)) {
      if (e.verdict == lighting::LightVerdict::OutOfReach) {
        ++out_of_reach;
        continue;
      }
      // The first 18 reasons are listed, the 19th becomes the dots and later ones are dropped. The
      // loop still runs to its end, so that the out-of-reach count is complete.
      if (rows++ == kMaxReasonRows) {
        lines_.push_back("  ...");
        continue;
      }
      if (rows > kMaxReasonRows) continue;
      lines_.push_back("  " + e.light->node().name() + ": " + lighting::verdict_text(e.verdict));
    }
    lines_.push_back("  out of reach: " + std::to_string(out_of_reach) + " lights");
  }
  std::string joined, pluses;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    joined += (i ? "\n" : "") + fit_line(lines_[i]);
    const int line = static_cast<int>(i);
    const bool field_row = selected && line >= first_field_line_ &&
                           line < first_field_line_ + static_cast<int>(editor_.fields().size());
    // One entry for each line, a blank where there is no mark, or the marks would slip away from
    // their rows.
    pluses += std::string(i ? "\n" : "") + (field_row ? "+" : line == 0 ? ">" : " ");
  }
  if (label_) label_->set_string(joined);
  if (plus_) plus_->set_string(pluses);
  place();
}

std::string LightInspector::text() const { return label_ ? label_->string() : std::string(); }

void LightInspector::update(float dt) {
  since_refresh_ += dt;
  if (since_refresh_ < kRefreshSeconds) return;
  // The remainder is dropped, so a long pause brings one refresh and not several. At 0.016 s a
  // frame the refresh falls on the 13th, at 0.208.
  since_refresh_ = 0;
  refresh();
}

void LightInspector::show_save_outcome(const std::string& outcome) {
  // Kept even while the panel is closed; toggle() refreshes on opening and shows it then.
  message_ = outcome;
  if (open()) refresh();
}

void LightInspector::save() {
  engine::Scene* scene = node().scene();
  // Enter gets here even when no saver is set and the panel has no save row.
  if (!scene || !saver()) return;
  message_ = saver()(*scene);
}

// A key without a use here, or any key while the panel is closed, returns false with no refresh,
// leaving it to the caller.
bool LightInspector::key_down(std::string_view key) {
  if (!open()) return false;
  if (key == "ArrowUp") editor_.step_field(-1);
  else if (key == "ArrowDown") editor_.step_field(1);
  else if (key == "[") editor_.step_light(-1);
  else if (key == "]") editor_.step_light(1);
  else if (key == "-") editor_.change(-1);
  else if (key == "+" || key == "=") editor_.change(1);
  else if (key == "Enter") save();
  else return false;
  refresh();
  return true;
}

bool LightInspector::on_pointer_down(const engine::PointerEvent& event) {
  const glm::vec4 local = glm::inverse(node().world_matrix()) * glm::vec4(event.world, 0, 1);
  const engine::Size size = node().get_component<engine::UITransform>()->content_size();
  const float from_top = size.height / 2 - kPadding - local.y;
  const float across = (local.x + size.width / 2) / size.width;  // 0 at the left edge, 1 at the right
  const int line = from_top < 0 ? -1 : static_cast<int>(std::floor(from_top / kLineHeight));
  if (line == 0) {
    if (across < 0.3f) editor_.step_light(-1);
    else if (across > 0.7f) editor_.step_light(1);
  } else if (line >= first_field_line_ && line < first_field_line_ + static_cast<int>(editor_.fields().size()) &&
             editor_.selected()) {
    // Selecting comes first because change() with only a step count acts on the selected field. At
    // a width of 380 the outer 76 on either side change the value; the middle just selects.
    editor_.select_field(line - first_field_line_);
    if (across < 0.2f) editor_.change(-1);
    else if (across > 0.8f) editor_.change(1);
  } else if (line == save_line_) {
    save();
  }
  refresh();
  return true;  // the panel keeps its click from what lies under it
}

}  // namespace orvanta::app
