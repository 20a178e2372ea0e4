// SceneRenderer: draws a scene each frame. It walks the active tree in order (a node before its
// children, components in their order) and collects
//   - the render::CameraView of every enabled Camera (camera.h), all of them first, and
//   - the item of every enabled Renderer2D (renderer_2d.h) of an active node, in that walk order,
//     each renderer seeing the frame's cameras (RenderContext2D),
// adds the mesh objects of its mesh sources, and hands the frame to a RenderPipeline, which draws
// the cameras in ascending priority, each with the items and meshes on its layers. Every active
// renderer of the scene is drawn; no render root is needed.
//
// Hooks for the lighting system:
//   - materials: every renderer exposes material_instance() / set_material_instance() (a
//     receiver gets its own instance of the receiver effect); the SceneRenderer only reads them;
//   - participants (render_participant.h): components that prepare GPU data with the Device
//     before anything is collected (tree order), and add mesh objects while collecting;
//   - meshes: add_mesh_source() registers a function that appends MeshRenderObjects (shadow
//     meshes on their layer) to each frame, after the 2D items are collected.
// Its work runs in the director's Render stage (install()), after Layout and Prepare, so widgets
// have placed the nodes and the lighting has written its material data.
//
// A renderer or camera that fails is left out of the frame and the frame goes on; the first error
// of a frame is the frame's status. Errors reach the error sink once per distinct message (by
// default: standard error, "orvanta: <message>"). Owns GPU objects of the Device it was made
// with: destroy it before the Device, and end scenes with labels before either.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "common/result.h"

namespace orvanta::engine {

class Node;
class TextRasterizer;
class View;

class SceneRenderer {
 public:
  using MeshSource = std::function<void(std::vector<render::MeshRenderObject>& meshes)>;
  using MeshSourceId = std::uint32_t;
  using ErrorSink = std::function<void(const Error& error)>;

  // Makes the shared default material: an instance of `default_material` when given (the web
  // build's "ui-sprite-material" of bundle internal), else of the compiled-in builtin-sprite
  // effect. `text` may be null (labels then report an error); it must outlive the SceneRenderer.
  static Result<std::unique_ptr<SceneRenderer>> create(render::Device& device, TextRasterizer* text,
                                                               const render::Material* default_material = nullptr);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Collects and draws one frame of the tree under `root` (a scene's root node). `view` (may be
  // null) places window cameras in the screen fit's viewport.
  Status render(Node& root, const View* view);
  // Runs render() over the director's running scene in every frame's Render stage. `view` must
  // outlive the step (or remove it with the returned id).
  Director::StepId install(Director& director, const View* view);

  MeshSourceId add_mesh_source(MeshSource source);
  void remove_mesh_source(MeshSourceId id);
  void set_error_sink(ErrorSink sink) { sink_ = std::move(sink); }

  // The shared instance of "builtin-sprite" that renderers without their own draw with.
  render::MaterialInstance& default_material() { return *default_material_; }
  render::Device& device() { return device_; }

  // What the last render() collected and drew (tools, tests, statistics).
  const render::DrawList2D& items() const { return items_; }
  const std::vector<render::CameraView>& cameras() const { return cameras_; }
  const std::vector<render::MeshRenderObject>& meshes() const { return meshes_; }
  const render::RenderStats& stats() const { return pipeline_.stats(); }
  const Status& last_status() const { return last_status_; }

 private:
  SceneRenderer(render::Device& device, TextRasterizer* text);
  void prepare(Node& node);
  void collect_cameras(Node& node, const View* view);
  void collect(Node& node);
  void note(const Status& status);

  render::Device& device_;
  TextRasterizer* text_;
  render::RenderPipeline pipeline_;
  std::unique_ptr<render::MaterialInstance> default_material_;
  render::DrawList2D items_;
  std::vector<render::CameraView> cameras_;
  std::vector<render::MeshRenderObject> meshes_;
  struct Source {
    MeshSourceId id;
    MeshSource run;
  };
  std::vector<Source> sources_;
  MeshSourceId next_source_ = 1;
  Status frame_status_;
  Status last_status_;
  ErrorSink sink_;
  std::set<std::string> reported_;
};

}  // namespace orvanta::engine
