// Pointer input, the pure part: from a pointer position in window pixels to the components that
// want it. The platform layer turns mouse and touch events into dispatch() calls and supplies
// the cameras; drawing and the event sources are not here.
//
//   window pixels ──(screen fit viewport, camera rect, orthographic view)──▶ world point
//   world point ──(UITransform rects, through each node's world transform)──▶ nodes, top-most
//   first: the reverse of drawing order (tree order; later siblings and children draw on top)
//
// Cameras are tried from the one drawn last (on top) down; each sees only nodes on its layers.
// A press goes to the PointerHandler components of the hit nodes, top-most first, until one
// takes it by returning true from on_pointer_down; that handler then gets every move and the
// release of that pointer, wherever it goes, in the world of the camera that saw the press.
// Moves without a press are not delivered.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/screen_fit.h"

namespace orvanta::engine {

class Node;

// What input needs of a camera: an orthographic view looking down -z.
struct OrthoCamera {
  glm::vec2 position{0.0f};         // world x, y of the camera node: the centre of its view
  float ortho_height = 0;           // half the view's height in world units
  std::uint32_t visibility = 0;     // the layers it draws
  glm::vec4 rect{0, 0, 1, 1};       // x, y, width, height within the viewport, 0 to 1, from lower left
};

// A pointer position (window pixels, origin top-left, y down) as a world point of `camera`.
glm::vec2 screen_to_world(const ScreenFit& fit, const OrthoCamera& camera, glm::vec2 pointer);
// Whether the pointer lies inside the camera's part of the viewport.
bool camera_covers(const ScreenFit& fit, const OrthoCamera& camera, glm::vec2 pointer);

// The active nodes under `root` whose UITransform contains the world point and whose layer
// shares a bit with `visibility`, top-most first.
std::vector<Node*> hit_test(Node& root, glm::vec2 world, std::uint32_t visibility);

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  PointerPhase phase = PointerPhase::Down;
  int pointer = 0;                   // mouse 0; touches by their identifier
  glm::vec2 screen{0.0f};            // window pixels, origin top-left
  glm::vec2 world{0.0f};             // in the world of the camera that saw the press
  glm::vec2 world_delta{0.0f};       // since this pointer's previous event (0 for a press)
  bool inside = true;                // whether the point is over the handler's node
};

// Mixed into a component that wants pointer events.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // A press over this node; true takes the pointer (this handler alone gets its moves and release).
  virtual bool on_pointer_down(const PointerEvent& event) = 0;
  virtual void on_pointer_move(const PointerEvent& /*event*/) {}
  virtual void on_pointer_up(const PointerEvent& /*event*/) {}
};

// What a dispatch looks at: the scene's root, the current fit, the cameras in drawing order
// (ascending priority).
struct PointerScene {
  Node* root = nullptr;
  ScreenFit fit;
  std::vector<OrthoCamera> cameras;
};

class PointerDispatcher {
 public:
  // Delivers one pointer event; true when a handler took or holds the pointer.
  bool dispatch(const PointerScene& scene, PointerPhase phase, int pointer, glm::vec2 screen);
  // Forgets every held pointer (the window lost focus, the scene changed).
  void release_all() { captures_.clear(); }

 private:
  struct Capture {
    WeakRef<Component> component;
    PointerHandler* handler;
    OrthoCamera camera;
    glm::vec2 last_world;
  };
  bool press(const PointerScene& scene, int pointer, glm::vec2 screen);
  std::map<int, Capture> captures_;
};

}  // namespace orvanta::engine
