// LightInspector: a live editor of the current area's lights, opened and closed by the key I. It
// is a panel of its own at the top right of the on-screen controls (a child of Canvas/UI2D,
// drawn by the interface camera), away from the stored panels, made the first time it opens; a
// scene in which it never opened is the stored scene, node for node.
//
// The panel lists, one row each:
//   the light ("< light 3 of 7 ... >": the ends step through the list) and its node's name,
//   every field of the selected light's kind ("-" at the left, "+" at the right, the middle
//   selects the row; LightEditor holds the model),
//   "save scene" (DemoApplication's saver, when one is set),
//   the receiver under the pointer and, for each light of the scene, whether it reaches that
//   receiver and why not (LightingSystem::explain).
// Keys while open: up and down pick a field, [ and ] the light, - and + change the value, Enter
// saves.
// Pressing a movable light selects it (and drags it, as before).
//
// What it does not do: store anything (its class is not registered, and the saver leaves its node
// out), or draw the lit scene differently while it is closed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "assets/Orvanta-samples/light_editor.h"
#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/pointer_input.h"

namespace orvanta::engine {
class Label;
class Node;
class Scene;
}  // namespace orvanta::engine

namespace orvanta::lighting {
class LightReceiver;
}

namespace orvanta::app {

inline constexpr const char* kInspectorNodeName = "LightInspector";

class LightInspector : public engine::Component, public engine::PointerHandler {
 public:
  // The scene's inspector, or null when it never opened.
  static LightInspector* of(const engine::Scene& scene);
  // Opens the inspector (making it the first time) or closes it; false without Canvas/UI2D.
  static bool toggle(engine::Scene& scene);

  // What "save scene" does; its answer ("saved ...", or the error) is shown on the panel.
  using Saver = std::function<std::string(engine::Scene& scene)>;
  static void set_saver(Saver saver);
  // A later word on the last save (the platform wrote the file after "save scene" answered),
  // shown on the panel in place of that answer.
  void show_save_outcome(const std::string& outcome);

  bool open() const;
  // Keys while open (see the top of this file); true when used.
  bool key_down(std::string_view key);
  // The pointer's place in the game camera's world, for the receiver under it.
  void pointer_at(glm::vec2 world) { pointer_world_ = world; have_pointer_ = true; }
  LightEditor& editor() { return editor_; }
  // The panel's text as shown now (tests).
  std::string text() const;
  // Brings the light list, the receiver under the pointer and the text up to date now.
  void refresh();

  void update(float dt) override;
  bool on_pointer_down(const engine::PointerEvent& event) override;

 private:
  void build();
  void place();
  void select_from_grab(engine::Node& node);
  void save();

  LightEditor editor_;
  engine::Label* label_ = nullptr;
  engine::Label* plus_ = nullptr;
  float since_refresh_ = 0;
  glm::vec2 pointer_world_{0, 0};
  bool have_pointer_ = false;
  engine::WeakRef<lighting::LightReceiver> receiver_;
  std::string message_;
  std::vector<std::string> lines_;
  int first_field_line_ = 0;
  int save_line_ = -1;
};

}  // namespace orvanta::app
