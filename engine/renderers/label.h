// Label ("cc.Label"): a string drawn in a font as one textured quad. The platform's
// TextRasterizer (text_rasterizer.h) draws the lines into an image with the colours baked in; the
// label uploads it to its own texture when something that changes the picture changes, and places
// it in the content rect (UITransform) by its alignment. Lines break only at '\n'.
//
// Overflow:
//   NONE   (0)  the content size follows the text: the block's width (widest line) and height
//               (lines × line height), set in every frame the text is laid out
//   SHRINK (2)  the content size is kept; text larger than it is scaled down uniformly (font size,
//               line height and outline width alike) until it fits, never up; the block is then
//               aligned inside the content rect
// Alignment places the block in the content rect (left / centre / right, top / centre / bottom)
// and the lines within the block (horizontal alignment).
//
// Colours: _color is the glyph colour and the outline has its own, both baked into the image, so
// the vertex colour is white and a custom material (the light receiver) sees the text's own
// colours as its texture. Font: the family of the font asset in _font (loader::FontAsset, which
// the platform has loaded into its rasteriser) when _isSystemFontUsed is false and the asset is
// resolved and loaded, else the system font _fontFamily (so a font whose file was damaged gives
// way to the default face).
// The label's texture lives on the Device it is drawn with, which must outlive the label; a label
// is meant to be drawn with one Device (drawn with another, it makes a new texture and leaves the
// old one to its Device).
//
// Stored fields, in order: _customMaterial, _color (renderer_2d.h), then
//   _string            string, "label"
//   _horizontalAlign   enum LEFT 0 | CENTER 1 | RIGHT 2, CENTER
//   _verticalAlign     enum TOP 0 | CENTER 1 | BOTTOM 2, CENTER
//   _fontSize          float, 40
//   _fontFamily        string, "Arial"
//   _lineHeight        float, 40
//   _overflow          enum NONE 0 | SHRINK 2, NONE (CLAMP and RESIZE_HEIGHT are not supported:
//                      a scene that stores them fails to load)
//   _enableWrapText    bool, true; wrapping is not implemented: text breaks only at '\n' either way
//   _font              asset "cc.TTFFont", none
//   _isSystemFontUsed  bool, true
//   _enableOutline     bool, false
//   _outlineColor      colour, (0, 0, 0, 255)
//   _outlineWidth      float, 2
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/renderers/label_layout.h"
#include "engine/renderers/renderer_2d.h"
#include "engine/renderers/text_rasterizer.h"

namespace orvanta::loader {
class FontAsset;
}

namespace orvanta::engine {

enum class LabelOverflow : std::int32_t { None = 0, Shrink = 2 };

class Label : public Renderer2D {
 public:
  Label() = default;
  ~Label() override;

  const std::string& string() const { return string_; }
  void set_string(std::string text) { string_ = std::move(text); }
  float font_size() const { return font_size_; }
  void set_font_size(float size) { font_size_ = size; }
  float line_height() const { return line_height_; }
  void set_line_height(float height) { line_height_ = height; }
  HorizontalTextAlignment horizontal_align() const { return horizontal_; }
  void set_horizontal_align(HorizontalTextAlignment a) { horizontal_ = a; }
  VerticalTextAlignment vertical_align() const { return vertical_; }
  void set_vertical_align(VerticalTextAlignment a) { vertical_ = a; }
  LabelOverflow overflow() const { return overflow_; }
  void set_overflow(LabelOverflow o) { overflow_ = o; }
  const std::string& font_family() const { return font_family_; }
  void set_font_family(std::string family) { font_family_ = std::move(family); }
  // Sets the font asset and switches _isSystemFontUsed off (a null font switches it on).
  void set_font(std::shared_ptr<loader::FontAsset> font);
  void set_outline(bool enabled, float width, Color color);

  // The style the text is drawn in now, before any shrinking.
  TextStyle style() const;
  // What the last collect() drew: the font size after shrinking and the block's size.
  float drawn_font_size() const { return drawn_size_; }
  glm::vec2 drawn_block() const { return drawn_block_; }

  Status collect(RenderContext2D& ctx) override;

  static void register_class(ClassRegistry& classes);

 private:
  struct LayoutKey {
    std::string text;
    TextStyle style;
    LabelOverflow overflow = LabelOverflow::None;
    glm::vec2 box{0.0f};  // SHRINK only
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
  };
  Status relayout(RenderContext2D& ctx, const LayoutKey& key);
  void release_texture();

  std::string string_ = "label";
  HorizontalTextAlignment horizontal_ = HorizontalTextAlignment::Center;
  VerticalTextAlignment vertical_ = VerticalTextAlignment::Center;
  float font_size_ = 40;
  std::string font_family_ = "Arial";
  float line_height_ = 40;
  LabelOverflow overflow_ = LabelOverflow::None;
  bool wrap_text_ = true;
  AssetRef font_;
  bool system_font_used_ = true;
  bool outline_enabled_ = false;
  Color outline_color_{0, 0, 0, 255};
  float outline_width_ = 2;

  // The last layout and its image.
  std::optional<LayoutKey> laid_out_;
  const render::Device* layout_device_ = nullptr;  // the device laid_out_ was drawn for
  render::Device* texture_device_ = nullptr;
  render::TextureHandle texture_;
  int texture_width_ = 0, texture_height_ = 0;
  TextRaster raster_;  // pixels dropped after upload; metrics and placement kept
  float drawn_size_ = 0;
  glm::vec2 drawn_block_{0.0f};
};

}  // namespace orvanta::engine
