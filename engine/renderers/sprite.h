// Sprite ("cc.Sprite"): draws a sprite frame (loader::SpriteFrameAsset) over its node's content rect (UITransform), tinted by
// its colour, with the built-in sprite material or its own (renderer_2d.h).
//
//   SIMPLE (0)   the frame stretched over the content rect
//   TILED  (2)   the frame repeated at its pixel size over the content rect, from the rect's
//                bottom-left corner; partial tiles at the right and top edges (quad_geometry.h)
//
// Size mode: CUSTOM (0) keeps the content size that is stored or set; RAW (2) sets the content
// size to the frame's original size whenever the frame or the mode is set and when the sprite
// loads; TRIMMED (1, the default) does the same as RAW, since frames are never trimmed.
// Without a frame nothing is drawn.
//
// Stored fields, in order: _customMaterial, _color (renderer_2d.h), then
//   _spriteFrame    asset "cc.SpriteFrame", none
//   _type           enum SIMPLE 0 | TILED 2, SIMPLE (SLICED and FILLED are not supported: a scene
//                   that stores them fails to load)
//   _sizeMode       enum CUSTOM 0 | TRIMMED 1 | RAW 2, TRIMMED
//   _isTrimmedMode  bool, true; frames are untrimmed, so it changes nothing
#pragma once

#include <cstdint>
#include <memory>

#include "engine/renderers/renderer_2d.h"

namespace orvanta::loader {
class SpriteFrameAsset;
}

namespace orvanta::engine {

enum class SpriteType : std::int32_t { Simple = 0, Tiled = 2 };
enum class SpriteSizeMode : std::int32_t { Custom = 0, Trimmed = 1, Raw = 2 };

class Sprite : public Renderer2D {
 public:
  const AssetRef& sprite_frame_ref() const { return sprite_frame_; }
  // The resolved frame, or nullptr.
  const loader::SpriteFrameAsset* sprite_frame() const;
  void set_sprite_frame(AssetRef frame);
  void set_sprite_frame(std::shared_ptr<loader::SpriteFrameAsset> frame);

  SpriteType sprite_type() const { return type_; }
  void set_sprite_type(SpriteType type) { type_ = type; }
  SpriteSizeMode size_mode() const { return size_mode_; }
  void set_size_mode(SpriteSizeMode mode);
  bool trimmed() const { return trimmed_; }

  Status collect(RenderContext2D& ctx) override;

  static void register_class(ClassRegistry& classes);

 protected:
  void on_load() override;

 private:
  void apply_size_mode();

  AssetRef sprite_frame_;
  SpriteType type_ = SpriteType::Simple;
  SpriteSizeMode size_mode_ = SpriteSizeMode::Trimmed;
  bool trimmed_ = true;
};

}  // namespace orvanta::engine
