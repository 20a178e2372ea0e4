// RenderParticipant: a component that takes part in drawing without being a 2D renderer, such as
// the lighting system (which fills receiver materials and builds the shadow map's meshes) or the
// shadow map's own drawing component. A component derives from it beside engine::Component.
//
// Each frame the SceneRenderer, before it collects cameras and 2D items, calls prepare_render() on
// every enabled participant of an active node, in tree order, with the Device it draws with: GPU
// objects made there (render textures, mesh buffers) and camera targets set there are in use in
// the same frame. While collecting, it asks each participant for its mesh objects.
#pragma once

#include <vector>

#include "engine/render/batch2d.h"
#include "engine/render/device.h"
#include "common/result.h"

namespace orvanta::engine {

class RenderParticipant {
 public:
  virtual ~RenderParticipant() = default;

  // Work that needs the Device and the final transforms of this frame. An error leaves the
  // participant out of this frame's drawing; it becomes the frame's status.
  virtual Status prepare_render(render::Device& /*device*/) { return {}; }
  // Appends the mesh objects to draw this frame; the pointers stay valid until the next
  // prepare_render() of this participant.
  virtual void collect_meshes(std::vector<render::MeshRenderObject>& /*meshes*/) {}
};

}  // namespace orvanta::engine
