// The asset kinds the loader makes from a bundle's pack file and native files. Each derives from
// engine::Asset and answers type() with the name that component fields expect:
//
//   cc.EffectAsset   a parsed effect (render::Effect), shared by every material made from it
//   cc.Material      a stored material: an effect, a technique and overrides (render::Material)
//   cc.ImageAsset    decoded pixels of a PNG: RGBA8, not premultiplied, rows from the bottom
//   cc.Texture2D     "<image uuid>@6c48a": the image on the GPU, with its wrap and filter
//   cc.SpriteFrame   "<image uuid>@f9941": a rectangle of a texture, with its uv corners
//   cc.TTFFont       a TrueType font, known to the platform's text rasteriser by its family
//   cc.TextAsset     a text file
//   cc.TiledMapAsset a TMX tile map with the frames of its images (tiled_map_asset.h)
//   cc.SceneAsset    a scene in the scene format, read when it is launched
//   sp.SkeletonData  a skeleton with its atlas and page textures (skeleton_data_asset.h)
//
// Three kinds may stand in for a file that was missing or damaged, so that the scene runs
// without it: an image without pixels (its textures are the built-in white texture), a font
// without a family (its text is drawn with the default face), an effect without a parsed effect
// (what uses it decides: the lighting draws its receivers unlit, a material on it is refused).
// Assets are immutable once their bundle has finished loading. No loading happens here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/asset.h"
#include "engine/render/device.h"
#include "engine/render/effect.h"
#include "engine/render/material.h"

namespace orvanta::loader {

class EffectAsset final : public engine::Asset {
 public:
  EffectAsset(std::string name, std::shared_ptr<const render::Effect> effect)
      : name_(std::move(name)), effect_(std::move(effect)) {}
  // An effect whose source could not be parsed: no effect, and why.
  EffectAsset(std::string name, std::string error) : name_(std::move(name)), error_(std::move(error)) {}
  std::string_view type() const override { return "cc.EffectAsset"; }
  const std::string& name() const { return name_; }
  // Null when the source was damaged (error() says how).
  const std::shared_ptr<const render::Effect>& effect() const { return effect_; }
  const std::string& error() const { return error_; }

 private:
  std::string name_;
  std::shared_ptr<const render::Effect> effect_;
  std::string error_;
};

class MaterialAsset final : public engine::Asset {
 public:
  MaterialAsset(std::string name, std::shared_ptr<const render::Material> material)
      : name_(std::move(name)), material_(std::move(material)) {}
  std::string_view type() const override { return "cc.Material"; }
  const std::string& name() const { return name_; }
  const render::Material& material() const { return *material_; }

 private:
  std::string name_;
  std::shared_ptr<const render::Material> material_;
};

class ImageAsset final : public engine::Asset {
 public:
  ImageAsset(int width, int height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}
  std::string_view type() const override { return "cc.ImageAsset"; }
  int width() const { return width_; }
  int height() const { return height_; }
  // 4 bytes per pixel, not premultiplied, the bottom row first (as the Device uploads).
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  // No pixels: the file was missing or damaged; the size is the pack's, the textures are white.
  bool damaged() const { return rgba_.empty(); }

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
};

class TextureAsset final : public engine::Asset {
 public:
  TextureAsset(std::shared_ptr<const ImageAsset> image, render::TextureDesc desc, render::TextureHandle handle)
      : image_(std::move(image)), desc_(desc), handle_(handle) {}
  std::string_view type() const override { return "cc.Texture2D"; }
  const ImageAsset& image() const { return *image_; }
  const render::TextureDesc& desc() const { return desc_; }
  // The GPU texture; null when the library has no Device (tools, tests).
  render::TextureHandle handle() const { return handle_; }

 private:
  std::shared_ptr<const ImageAsset> image_;
  render::TextureDesc desc_;
  render::TextureHandle handle_;
};

class SpriteFrameAsset final : public engine::Asset {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;  // pixels, from the image's top-left corner
  };
  SpriteFrameAsset(std::shared_ptr<const TextureAsset> texture, Rect rect, glm::vec2 original_size)
      : texture_(std::move(texture)), rect_(rect), original_size_(original_size) {}
  std::string_view type() const override { return "cc.SpriteFrame"; }
  const TextureAsset& texture() const { return *texture_; }
  Rect rect() const { return rect_; }
  glm::vec2 original_size() const { return original_size_; }
  // Texture coordinates of the rectangle's lower-left and upper-right corners (v = 0 is the
  // image's bottom row, as the Device counts).
  glm::vec2 uv_min() const;
  glm::vec2 uv_max() const;

 private:
  std::shared_ptr<const TextureAsset> texture_;
  Rect rect_;
  glm::vec2 original_size_;
};

class FontAsset final : public engine::Asset {
 public:
  explicit FontAsset(std::string family) : family_(std::move(family)) {}
  std::string_view type() const override { return "cc.TTFFont"; }
  // The family under which the platform's text rasteriser knows the loaded font; empty when the
  // file was missing or damaged (labels then draw with the default face).
  const std::string& family() const { return family_; }

 private:
  std::string family_;
};

class TextAsset final : public engine::Asset {
 public:
  explicit TextAsset(std::string text) : text_(std::move(text)) {}
  std::string_view type() const override { return "cc.TextAsset"; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class SceneAsset final : public engine::Asset {
 public:
  SceneAsset(std::string name, std::shared_ptr<const nlohmann::ordered_json> scene)
      : name_(std::move(name)), scene_(std::move(scene)) {}
  std::string_view type() const override { return "cc.SceneAsset"; }
  const std::string& name() const { return name_; }
  // The scene's top object in the scene format.
  const nlohmann::ordered_json& json() const { return *scene_; }

 private:
  std::string name_;
  std::shared_ptr<const nlohmann::ordered_json> scene_;
};

}  // namespace orvanta::loader
