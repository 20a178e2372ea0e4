// Renderer2D: the base of the components that draw 2D content (sprites, labels, tiled layers,
// and later skeletons). Each frame the SceneRenderer (scene_renderer.h) walks the active tree in
// order, a node before its children, and asks every enabled renderer to collect() its triangles
// into the frame's draw list: one DrawItem2D per renderer, on its node's layer, in world space
// (positions through the node's world matrix on the CPU, so items batch and the light receiver
// gets world positions without USE_LOCAL).
//
// Material: a renderer draws with the SceneRenderer's shared built-in sprite material unless it
// has its own MaterialInstance: made from its stored _customMaterial on first use, or handed to
// it with set_material_instance() (the lighting system gives every receiver one of the receiver
// effect). Renderers only read the instance; whoever set it may keep writing its uniforms. A
// renderer may also be given material pieces (material_pieces.h): its quads are then drawn piece
// by piece, each with its piece's material, leaving out the pieces no camera sees; the pieces
// that share a material go out as one item.
//
// Stored fields of every renderer, before the class's own (see register_base_fields):
//   _customMaterial  asset "cc.Material", none by default
//   _color           colour, white; sent as a_color (the label bakes it into its text image)
// A renderer needs a UITransform on its node for its extent; on_load adds one when it is missing.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/component.h"
#include "engine/core/value_types.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "common/result.h"
#include "engine/renderers/material_pieces.h"
#include "engine/renderers/quad_geometry.h"

namespace orvanta::engine {

class TextRasterizer;
class UITransform;

// What collect() gets: the device (for textures a renderer makes itself), the frame's draw list,
// the shared default material, the platform's text rasteriser (null where there is none) and
// the frame's cameras (every camera of the scene, collected before any renderer).
struct RenderContext2D {
  render::Device& device;
  render::DrawList2D& items;
  render::MaterialInstance& default_material;
  TextRasterizer* text = nullptr;
  std::span<const render::CameraView> cameras;
};

class Renderer2D : public Component {
 public:
  Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  const AssetRef& custom_material() const { return custom_material_; }
  // Changes the stored material; an instance made from the previous one is dropped.
  void set_custom_material(AssetRef material);

  // This renderer's own instance, or nullptr while it draws with the shared default.
  render::MaterialInstance* material_instance() const { return instance_.get(); }
  const std::shared_ptr<render::MaterialInstance>& material_instance_ptr() const { return instance_; }
  // Gives it its own instance (nullptr: back to _customMaterial or the default).
  void set_material_instance(std::shared_ptr<render::MaterialInstance> instance);
  // The instance collect() draws with in this frame.
  render::MaterialInstance& effective_material(render::MaterialInstance& default_material);
  // Draws the quads of submit() in the pieces of `pieces` (arranged here, arrange_pieces), each
  // with its cell's material (material_pieces.h); empty pieces: all with the one material. Tiled
  // layers cut their tiles the same way (tiled_layer.h); skeletons ignore them.
  void set_material_pieces(MaterialPieces pieces) {
    pieces_ = std::move(pieces);
    arrange_pieces(pieces_);
  }
  const MaterialPieces& material_pieces() const { return pieces_; }

  // Appends this renderer's item to ctx.items. Errors leave the frame's other items alone.
  virtual Status collect(RenderContext2D& ctx) = 0;

  // Adds the base fields to a renderer class's table (call first in its register_class).
  template <typename T>
  static void register_base_fields(ClassBuilder<T>& builder) {
    builder.field("_customMaterial", &Renderer2D::custom_material_, AssetType{"cc.Material"})
        .field("_color", &Renderer2D::color_);
  }

 protected:
  void on_load() override;
  // The node's UITransform (present after on_load), or nullptr.
  UITransform* transform() const;
  // Submits local quads as one item, through the node's world matrix.
  Status submit(RenderContext2D& ctx, std::span<const LocalQuad> quads, render::TextureHandle texture,
                        render::Rgba8 color);
  // The material pieces to draw with in this frame: those given, or, while a camera that draws
  // this renderer's layer is turned, the same cells one rectangle each (joined rectangles meet
  // smaller ones mid-edge, which stays gap-free only while the edges run straight across the
  // target).
  const MaterialPieces& drawn_pieces(const RenderContext2D& ctx);
  // The union of the views of the cameras that draw this renderer's layer, in the node's local
  // frame; none when no camera does.
  std::optional<Rect> visible_rect(const RenderContext2D& ctx) const;
  // "Canvas/la-001: cc.Label: " + message, for errors.
  Error error(ErrorCode code, const std::string& class_id, const std::string& message) const;

  AssetRef custom_material_;
  Color color_;

 private:
  std::shared_ptr<render::MaterialInstance> instance_;
  bool instance_from_asset_ = false;  // instance_ was made from custom_material_
  std::vector<render::Vertex2D> vertices_;  // scratch
  std::vector<std::uint16_t> indices_;
  MaterialPieces pieces_;
  MaterialPieces unjoined_;  // scratch of drawn_pieces()
  std::vector<std::vector<LocalQuad>> piece_quads_;  // scratch
  std::vector<render::MaterialInstance*> piece_materials_;           // scratch: distinct, first-seen order
  std::vector<std::pair<std::size_t, std::size_t>> piece_order_;     // scratch: (material rank, piece)
};

inline render::Rgba8 to_rgba8(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace orvanta::engine
