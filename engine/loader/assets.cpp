/*
 * Turns a frame's pixel rectangle, measured from the image's top, into texture coordinates
 * measured from its bottom.
 */
#include "engine/loader/assets.h"

namespace orvanta::loader {

glm::vec2 SpriteFrameAsset::uv_min() const {
  const float w = static_cast<float>(texture_->image().width()), h = static_cast<float>(texture_->image().height());
  // The rectangle's lower edge gives the smaller v: y 0 and height 1 in a 2-pixel image give 1 -
  // 1/2 = 0.5.
  return {static_cast<float>(rect_.x) / w, 1.0f - static_cast<float>(rect_.y + rect_.height) / h};
}

glm::vec2 SpriteFrameAsset::uv_max() const {
  const float w = static_cast<float>(texture_->image().width()), h = static_cast<float>(texture_->image().height());
  return {static_cast<float>(rect_.x + rect_.width) / w, 1.0f - static_cast<float>(rect_.y) / h};
}

}  // namespace orvanta::loader
