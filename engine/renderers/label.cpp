/*
 * Turns a string and its style into a texture and submits one quad for it. collect() gathers what
 * shapes the picture into a key and calls relayout() only when that key or the device differs from
 * the last successful layout. relayout() shrinks the style if needed, rasterises the lines and
 * uploads the pixels, leaving the block size and image offsets in members. collect() reads those
 * members in every frame to place the quad, including frames without a new layout.
 */
#include "engine/renderers/label.h"

#include "engine/core/node.h"
#include "engine/loader/assets.h"
#include "engine/render/frame_profile.h"
#include "engine/ui/ui_transform.h"

namespace orvanta::engine {

Label::~Label() { release_texture(); }

// Calls into the stored device, so that device must still exist here and in the destructor.
// Zeroing the size with the handle keeps a later layout from matching a texture that is gone.
void Label::release_texture() {
  if (texture_device_ && texture_) texture_device_->destroy(texture_);
  texture_ = {};
  texture_device_ = nullptr;
  texture_width_ = texture_height_ = 0;
}

void Label::set_font(std::shared_ptr<loader::FontAsset> font) {
  // Must be read before the move below, which leaves the pointer null.
  system_font_used_ = font == nullptr;
  font_ = AssetRef{};
  font_.asset = std::move(font);
}

void Label::set_outline(bool enabled, float width, Color color) {
  outline_enabled_ = enabled;
  outline_width_ = width;
  outline_color_ = color;
}

TextStyle Label::style() const {
  TextStyle s;
  s.font.family = font_family_;
  if (!system_font_used_) {
    // The asset's family replaces the system one only when the asset is present and names a
    // family; otherwise the family set above stays.
    if (const auto* font = font_.as<loader::FontAsset>(); font && !font->family().empty()) s.font = {font->family(), false};
  }
  s.size = font_size_;
  s.line_height = line_height_;
  // The number is carried over unchanged, so both enums must number their alignments alike.
  s.align = static_cast<TextAlign>(horizontal_);
  s.color = to_rgba8(color_);
  s.outline = {outline_enabled_, outline_width_, to_rgba8(outline_color_)};
  return s;
}

Status Label::relayout(RenderContext2D& ctx, const LayoutKey& key) {
  const render::FrameProfile::Scope measured_text(render::CpuPart::Text);
  const std::vector<std::string> lines = split_lines(key.text);
  // A copy, so that the key keeps the unshrunk style and compares equal in the next frame.
  TextStyle style = key.style;
  if (key.overflow == LabelOverflow::Shrink) {
    auto measured = ctx.text->measure(lines, style);
    if (!measured) return error(measured.code(), "cc.Label", measured.message());
    // A block 200 wide in a box 100 wide gives 0.5: font size 40 becomes 20 and an outline of 2
    // becomes 1.
    const float scale = shrink_scale({measured->width, measured->height}, key.box);
    if (scale < 1.0f) {
      style.size *= scale;
      style.line_height *= scale;
      style.outline.width *= scale;
    }
  }
  drawn_size_ = style.size;
  raster_ = {};
  drawn_block_ = {0.0f, 0.0f};
  // A box without area gives scale 0 and so size 0; the rasteriser is then not called and the
  // block stays (0, 0).
  if (style.size > 0) {
    auto raster = ctx.text->rasterize(lines, style);
    if (!raster) return error(raster.code(), "cc.Label", raster.message());
    raster_ = std::move(*raster);
    drawn_block_ = {raster_.metrics.width, raster_.metrics.height};
  }

  // Has to come before release_texture() below, which would otherwise call into the old device.
  if (texture_device_ && texture_device_ != &ctx.device) {
    // Another device: the old handle means nothing here, and the old device may be gone.
    texture_ = {};
    texture_device_ = nullptr;
  }
  if (raster_.width <= 0 || raster_.height <= 0) return {};
  // An image of the same size reuses the texture, so a text change need not create a new one.
  if (texture_ && texture_width_ == raster_.width && texture_height_ == raster_.height) {
    if (Status s = ctx.device.update_texture(texture_, raster_.rgba); !s) {
      return error(s.code(), "cc.Label", s.message());
    }
  } else {
    // Released first, so if creation fails the label holds no handle and the next attempt starts
    // from nothing.
    release_texture();
    auto texture = ctx.device.create_texture({raster_.width, raster_.height, render::Filter::Linear, render::Wrap::Clamp},
                                             raster_.rgba);
    if (!texture) return error(texture.code(), "cc.Label", texture.message());
    texture_ = *texture;
    texture_device_ = &ctx.device;
    texture_width_ = raster_.width;
    texture_height_ = raster_.height;
  }
  raster_.rgba.clear();
  raster_.rgba.shrink_to_fit();
  return {};
}

Status Label::collect(RenderContext2D& ctx) {
  UITransform* t = transform();
  if (!t) return {};
  if (!ctx.text) return error(ErrorCode::Unsupported, "cc.Label", "no text rasteriser on this platform");

  LayoutKey key{string_, style(), overflow_, {0.0f, 0.0f}};
  // For NONE the box stays zero: collect() sets the content size itself there, and a key that held
  // it would change with its own result.
  if (overflow_ == LabelOverflow::Shrink) key.box = {t->content_size().width, t->content_size().height};
  if (!laid_out_ || !(*laid_out_ == key) || layout_device_ != &ctx.device) {
    // Forgotten before the attempt and stored only after success, so a failed layout is tried
    // again at the next collect().
    laid_out_.reset();
    if (Status s = relayout(ctx, key); !s) return s;
    laid_out_ = std::move(key);
    layout_device_ = &ctx.device;
  }
  // Must precede local_rect() below, so that the block is placed in a rect of its own size.
  if (overflow_ == LabelOverflow::None) t->set_content_size({drawn_block_.x, drawn_block_.y});
  if (!texture_) return {};

  // The image's top-left corner lies block_x left of and block_y above the block's.
  const glm::vec2 block = place_block(t->local_rect(), drawn_block_, horizontal_, vertical_);
  const float x0 = block.x - raster_.block_x;
  const float y1 = block.y + raster_.block_y;
  // With the block at (-50, 10), offsets of 3 and an image of 106 × 26, the quad spans x -53 to 53
  // and y -13 to 13.
  const LocalQuad quad{x0, y1 - static_cast<float>(texture_height_), x0 + static_cast<float>(texture_width_), y1,
                       // rows are top first: the top edge samples v = 0
                       0.0f, 1.0f, 1.0f, 0.0f};
  return submit(ctx, std::span<const LocalQuad>(&quad, 1), texture_, render::Rgba8{});
}

void Label::register_class(ClassRegistry& classes) {
  auto builder = classes.define<Label>("cc.Label");
  // Registered first, so the inherited fields stand before the label's own in the stored order.
  register_base_fields(builder);
  builder.field("_string", &Label::string_)
      .field("_horizontalAlign", &Label::horizontal_, EnumValues{{"LEFT", 0}, {"CENTER", 1}, {"RIGHT", 2}})
      .field("_verticalAlign", &Label::vertical_, EnumValues{{"TOP", 0}, {"CENTER", 1}, {"BOTTOM", 2}})
      .field("_fontSize", &Label::font_size_)
      .field("_fontFamily", &Label::font_family_)
      .field("_lineHeight", &Label::line_height_)
      .field("_overflow", &Label::overflow_, EnumValues{{"NONE", 0}, {"SHRINK", 2}})
      .field("_enableWrapText", &Label::wrap_text_)
      .field("_font", &Label::font_, AssetType{"cc.TTFFont"})
      .field("_isSystemFontUsed", &Label::system_font_used_)
      .field("_enableOutline", &Label::outline_enabled_)
      .field("_outlineColor", &Label::outline_color_)
      .field("_outlineWidth", &Label::outline_width_);
}

}  // namespace orvanta::engine
