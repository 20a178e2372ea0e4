/*
 * Turns a sprite's frame, type and size mode into quads for the 2D renderer. Both frame setters,
 * the size-mode setter and loading end in one resize step, which writes the content size to the
 * node's UITransform. Collecting never resizes: it reads the transform's rectangle as it stands
 * and submits one texture with one tint.
 */
#include "engine/renderers/sprite.h"

#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

const loader::SpriteFrameAsset* Sprite::sprite_frame() const { return sprite_frame_.as<loader::SpriteFrameAsset>(); }

void Sprite::set_sprite_frame(AssetRef frame) {
  sprite_frame_ = std::move(frame);
  apply_size_mode();
}

void Sprite::set_sprite_frame(std::shared_ptr<loader::SpriteFrameAsset> frame) {
  AssetRef ref;
  ref.asset = std::move(frame);
  set_sprite_frame(std::move(ref));
}

void Sprite::set_size_mode(SpriteSizeMode mode) {
  size_mode_ = mode;
  apply_size_mode();
}

// Registered fields are bound to the members themselves, not to the setters, so the size is
// applied again here.
void Sprite::on_load() {
  Renderer2D::on_load();
  apply_size_mode();
}

void Sprite::apply_size_mode() {
  // A setter may run before the sprite has a node; on_load then catches up.
  if (size_mode_ == SpriteSizeMode::Custom || !has_node()) return;
  const loader::SpriteFrameAsset* frame = sprite_frame();
  UITransform* t = transform();
  if (frame && t) t->set_content_size({frame->original_size().x, frame->original_size().y});
}

Status Sprite::collect(RenderContext2D& ctx) {
  const loader::SpriteFrameAsset* frame = sprite_frame();
  const UITransform* t = transform();
  // Nothing to draw counts as success, not as an error.
  if (!frame || !t) return {};
  const Rect rect = t->local_rect();
  const render::Rgba8 color = to_rgba8(color_);
  const FrameUv uv{frame->uv_min().x, frame->uv_min().y, frame->uv_max().x, frame->uv_max().y};
  const render::TextureHandle texture = frame->texture().handle();
  if (type_ == SpriteType::Tiled) {
    // One tile per frame pixel size: the frame's rectangle, one design unit per pixel.
    const glm::vec2 tile{static_cast<float>(frame->rect().width), static_cast<float>(frame->rect().height)};
    // A 150 × 150 frame over 400 × 250 takes 3 columns and 2 rows, the last of each cut to 100.
    auto quads = tiled_quads(rect, tile, uv);
    if (!quads) return error(quads.code(), "cc.Sprite", quads.message());
    return submit(ctx, *quads, texture, color);
  }
  return submit(ctx, simple_quads(rect, uv), texture, color);
}

void Sprite::register_class(ClassRegistry& classes) {
  auto builder = classes.define<Sprite>("cc.Sprite");
  register_base_fields(builder);
  // The numbers listed for each enum must stay equal to its enumerators' values.
  builder.field("_spriteFrame", &Sprite::sprite_frame_, AssetType{"cc.SpriteFrame"})
      .field("_type", &Sprite::type_, EnumValues{{"SIMPLE", 0}, {"TILED", 2}})
      .field("_sizeMode", &Sprite::size_mode_, EnumValues{{"CUSTOM", 0}, {"TRIMMED", 1}, {"RAW", 2}})
      .field("_isTrimmedMode", &Sprite::trimmed_);
}

}  // namespace orvanta::engine
