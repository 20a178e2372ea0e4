/*
 * Turns a node tree into one drawn frame by walking it depth first three times: participants
 * prepare GPU data, cameras are gathered, then items and meshes. Mesh sources append to the same
 * mesh list before the pipeline draws. The lists are members that render() clears at its start, so
 * the accessors show the last frame until the next call. Failures pass through note(), and the
 * walk carries on after them.
 */
#include "engine/renderers/scene_renderer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/node.h"
#include "engine/renderers/builtin_effects.h"
#include "engine/renderers/camera.h"
#include "engine/renderers/render_participant.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/ui/view.h"

namespace orvanta::engine {

SceneRenderer::SceneRenderer(render::Device& device, TextRasterizer* text)
    : device_(device), text_(text), pipeline_(device) {
  sink_ = [](const Error& e) { std::fprintf(stderr, "orvanta: %s\n", e.message.c_str()); };
}

SceneRenderer::~SceneRenderer() = default;

Result<std::unique_ptr<SceneRenderer>> SceneRenderer::create(render::Device& device, TextRasterizer* text,
                                                                     const render::Material* default_material) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer(device, text));
  if (default_material) {
    renderer->default_material_ = std::make_unique<render::MaterialInstance>(*default_material);
  } else {
    auto effect = builtin_effect(kBuiltinSpriteEffect);
    if (!effect) return effect.error();
    renderer->default_material_ = std::make_unique<render::MaterialInstance>(*effect);
  }
  return renderer;
}

// A Status is true on success, so frame_status_ is replaced only while it is still good and later
// errors cannot displace the first. Without a sink the message is not remembered, so a sink set
// later still gets it.
void SceneRenderer::note(const Status& status) {
  if (status) return;
  if (frame_status_) frame_status_ = status;
  if (sink_ && reported_.insert(status.message()).second) sink_(status.error());
}

// An inactive node ends the walk for its whole subtree; a null view gives the cameras no screen
// fit.
void SceneRenderer::collect_cameras(Node& node, const View* view) {
  if (!node.active_in_hierarchy()) return;
  for (Component* c : node.components())
    if (auto* camera = dynamic_cast<Camera*>(c); camera && c->enabled_in_hierarchy())
      cameras_.push_back(camera->view(view ? &view->fit() : nullptr));
  for (Node* child : node.children()) collect_cameras(*child, view);
}

void SceneRenderer::collect(Node& node) {
  if (!node.active_in_hierarchy()) return;
  RenderContext2D ctx{device_, items_, *default_material_, text_, cameras_};
  for (Component* c : node.components()) {
    if (!c->enabled_in_hierarchy()) continue;
    if (auto* renderer = dynamic_cast<Renderer2D*>(c)) note(renderer->collect(ctx));
    if (auto* participant = dynamic_cast<RenderParticipant*>(c)) participant->collect_meshes(meshes_);
  }
  for (Node* child : node.children()) collect(*child);
}

void SceneRenderer::prepare(Node& node) {
  if (!node.active_in_hierarchy()) return;
  for (Component* c : node.components()) {
    if (!c->enabled_in_hierarchy()) continue;
    if (auto* participant = dynamic_cast<RenderParticipant*>(c)) note(participant->prepare_render(device_));
  }
  for (Node* child : node.children()) prepare(*child);
}

Status SceneRenderer::render(Node& root, const View* view) {
  frame_status_ = {};
  items_.clear();
  cameras_.clear();
  meshes_.clear();
  prepare(root);
  // Cameras first: a renderer that culls needs to know what they see.
  collect_cameras(root, view);
  collect(root);
  // Sources receive the list that already holds the participants' meshes. A source must not add or
  // remove sources while it runs, since this loop is iterating over them.
  for (const Source& s : sources_) s.run(meshes_);
  note(pipeline_.render({cameras_, &items_, meshes_}));
  last_status_ = frame_status_;
  return last_status_;
}

// The step keeps a plain `this`, so the SceneRenderer must outlive it too. The dropped Status
// stays readable through last_status().
Director::StepId SceneRenderer::install(Director& director, const View* view) {
  return director.add_step(FrameStage::Render, [this, view](Director& d, float) {
    if (Scene* scene = d.scene()) (void)render(scene->root(), view);
  });
}

SceneRenderer::MeshSourceId SceneRenderer::add_mesh_source(MeshSource source) {
  const MeshSourceId id = next_source_++;
  sources_.push_back({id, std::move(source)});
  return id;
}

// An unknown id removes nothing.
void SceneRenderer::remove_mesh_source(MeshSourceId id) {
  std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

}  // namespace orvanta::engine
