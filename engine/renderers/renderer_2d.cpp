#include "engine/renderers/renderer_2d.h"

#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

void Renderer2D::set_custom_material(AssetRef material) {
  if (material == custom_material_ && material.asset == custom_material_.asset) return;
  custom_material_ = std::move(material);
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

Status Renderer2D::submit(RenderContext2D& ctx, std::span<const LocalQuad> quads, render::TextureHandle texture,
                                  render::Rgba8 color) {
  if (quads.empty()) return {};
  render::DrawItem2D item;
  item.material = &effective_material(ctx.default_material);
  item.texture = texture;
  item.layer = node().layer();
  if (pieces_.empty() || pieces_.cells.size() != pieces_.columns() * pieces_.rows()) {
    vertices_.clear();
    indices_.clear();
    append_quads(quads, node().world_matrix(), color, vertices_, indices_);
    return ctx.items.add(item, vertices_, indices_);
  }
  render::MaterialInstance* own = item.material;
  split_quads(quads, pieces_.x_cuts, pieces_.y_cuts, piece_quads_);
  for (std::size_t cell = 0; cell < piece_quads_.size(); ++cell) {
    if (piece_quads_[cell].empty()) continue;
    vertices_.clear();
    indices_.clear();
    append_quads(piece_quads_[cell], node().world_matrix(), color, vertices_, indices_);
    item.material = pieces_.cells[cell] ? pieces_.cells[cell].get() : own;
    if (Status s = ctx.items.add(item, vertices_, indices_); !s.ok()) return s;
  }
  return {};
}

Error Renderer2D::error(ErrorCode code, const std::string& class_id, const std::string& message) const {
  return {code, node().path() + ": " + class_id + ": " + message};
}

}  // namespace orvanta::engine
