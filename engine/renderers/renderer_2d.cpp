/*
 * Chooses the material a 2D component draws with and turns its local quads into draw items.
 * Without arranged pieces, all quads go out as one item. With pieces, the quads are split, pieces
 * outside the cameras' combined view are dropped, and the rest are grouped by material and sent in
 * batches that fit 16-bit indices. The scratch buffers are members reused by every submission, so
 * their contents last only until the next one.
 */
#include "engine/renderers/renderer_2d.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/renderers/tile_layer_geometry.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

void Renderer2D::set_custom_material(AssetRef material) {
  // The loaded asset is compared as well, so a reference that compares equal but holds another
  // asset still counts as a change.
  if (material == custom_material_ && material.asset == custom_material_.asset) return;
  custom_material_ = std::move(material);
  // Only an instance built from the old asset is dropped; one handed in from outside stays and
  // keeps precedence over the new material.
  if (instance_from_asset_) {
    instance_.reset();
    instance_from_asset_ = false;
  }
}

void Renderer2D::set_material_instance(std::shared_ptr<render::MaterialInstance> instance) {
  instance_ = std::move(instance);
  instance_from_asset_ = false;
}

render::MaterialInstance& Renderer2D::effective_material(render::MaterialInstance& default_material) {
  // An existing instance wins. Otherwise one is built from the asset and kept; while there is no
  // material asset the default is returned and nothing is cached, so a later call tries again.
  if (!instance_) {
    if (const auto* asset = custom_material_.as<loader::MaterialAsset>()) {
      instance_ = std::make_shared<render::MaterialInstance>(asset->material());
      instance_from_asset_ = true;
    }
  }
  return instance_ ? *instance_ : default_material;
}

void Renderer2D::on_load() {
  if (!node().get_component<UITransform>()) node().add_component<UITransform>();
}

UITransform* Renderer2D::transform() const { return node().get_component<UITransform>(); }

std::optional<Rect> Renderer2D::visible_rect(const RenderContext2D& ctx) const {
  const glm::mat4 to_local = glm::inverse(node().world_matrix());
  std::optional<Rect> out;
  for (const render::CameraView& camera : ctx.cameras) {
    if (!camera.enabled || !camera.sees(node().layer())) continue;
    // The view as the pipeline draws it: the camera's projection at its viewport's aspect.
    const auto [width, height] = ctx.device.target_size(camera.target);
    const render::PixelRect viewport = render::viewport_pixels(camera.viewport, width, height);
    // An empty viewport shows nothing, and a zero height would break the aspect division below.
    if (viewport.width <= 0 || viewport.height <= 0) continue;
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
    const glm::mat4 clip_to_world = glm::inverse(camera.projection_matrix(aspect) * camera.view_matrix());
    glm::vec2 corners[4];
    int i = 0;
    for (const glm::vec2 ndc : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
      corners[i++] = glm::vec2(clip_to_world * glm::vec4(ndc, 0.0f, 1.0f));
    const Rect r = local_bounds(std::span<const glm::vec2, 4>(corners), to_local);
    if (!out) {
      out = r;
    } else {
      // The union is one bounding rectangle, so it may include space between views: 0–100 and
      // 300–400 give 0–400. Culling with it may keep an unseen piece but does not lose a seen one.
      const float x0 = std::min(out->x, r.x), y0 = std::min(out->y, r.y);
      const float x1 = std::max(out->x + out->width, r.x + r.width), y1 = std::max(out->y + out->height, r.y + r.height);
      out = Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  return out;
}

const MaterialPieces& Renderer2D::drawn_pieces(const RenderContext2D& ctx) {
  if (!pieces_.join) return pieces_;
  const bool turned = std::any_of(ctx.cameras.begin(), ctx.cameras.end(), [&](const render::CameraView& c) {
    return c.enabled && c.sees(node().layer()) && c.rotation_z != 0.0f;
  });
  if (!turned) return pieces_;
  // The copy is rebuilt on each call while a camera is turned. Its rectangles differ in number and
  // order from the joined ones, so piece indices are valid only with the object returned here.
  unjoined_.x_cuts = pieces_.x_cuts;
  unjoined_.y_cuts = pieces_.y_cuts;
  unjoined_.cells = pieces_.cells;
  unjoined_.join = false;
  arrange_pieces(unjoined_);
  return unjoined_;
}

Status Renderer2D::submit(RenderContext2D& ctx, std::span<const LocalQuad> quads, render::TextureHandle texture,
                                  render::Rgba8 color) {
  if (quads.empty()) return {};
  render::DrawItem2D item;
  item.material = &effective_material(ctx.default_material);
  item.texture = texture;
  item.layer = node().layer();
  if (!pieces_.arranged()) {
    vertices_.clear();
    indices_.clear();
    append_quads(quads, node().world_matrix(), color, vertices_, indices_);
    return ctx.items.add(item, vertices_, indices_);
  }
  const MaterialPieces& pieces = drawn_pieces(ctx);
  render::MaterialInstance* own = item.material;
  split_quads(quads, pieces, piece_quads_);
  // Pieces that no camera sees are left out: a large receiver mostly lies beyond the view.
  const std::optional<Rect> view = visible_rect(ctx);
  // No camera draws this layer, so leaving without an item is a success.
  if (!view) return {};
  const auto seen = [&](const LocalQuad& q) {
    constexpr float kMargin = 1;
    return q.x1 > view->x - kMargin && q.x0 < view->x + view->width + kMargin && q.y1 > view->y - kMargin &&
           q.y0 < view->y + view->height + kMargin;
  };
  // One item per material (the pieces that share one drawn together), materials in the order of
  // their first piece. The pieces do not overlap, so the order they are drawn in changes no pixel.
  piece_materials_.clear();
  piece_order_.clear();
  for (std::size_t piece = 0; piece < piece_quads_.size(); ++piece) {
    // One quad in view keeps the whole piece; a piece without quads is skipped here too.
    if (std::none_of(piece_quads_[piece].begin(), piece_quads_[piece].end(), seen)) continue;
    const auto& cell_material = pieces.material_of(pieces.rects[piece]);
    render::MaterialInstance* material = cell_material ? cell_material.get() : own;
    auto known = std::find(piece_materials_.begin(), piece_materials_.end(), material);
    if (known == piece_materials_.end()) known = piece_materials_.insert(piece_materials_.end(), material);
    piece_order_.push_back({static_cast<std::size_t>(known - piece_materials_.begin()), piece});
  }
  // Materials A, B, A over pieces 0, 1, 2 give ranks 0, 1, 0 and sort to pieces 0, 2, 1, so two
  // items are enough. Stability keeps pieces of one material in index order.
  std::stable_sort(piece_order_.begin(), piece_order_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  vertices_.clear();
  indices_.clear();
  for (std::size_t i = 0; i < piece_order_.size(); ++i) {
    const auto [rank, piece] = piece_order_[i];
    append_quads(piece_quads_[piece], node().world_matrix(), color, vertices_, indices_);
    const bool last = i + 1 == piece_order_.size() || piece_order_[i + 1].first != rank;
    // An item holds at most 65535 vertices.
    if (!last && vertices_.size() + 4 * piece_quads_[piece_order_[i + 1].second].size() <= 65535) continue;
    item.material = piece_materials_[rank];
    if (Status s = ctx.items.add(item, vertices_, indices_); !s.ok()) return s;
    vertices_.clear();
    indices_.clear();
  }
  return {};
}

Error Renderer2D::error(ErrorCode code, const std::string& class_id, const std::string& message) const {
  return {code, node().path() + ": " + class_id + ": " + message};
}

}  // namespace orvanta::engine
