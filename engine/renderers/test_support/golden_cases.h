// The scenes of the renderers' golden images, shared by the GPU tests (golden_test.cpp) and the
// tool that rewrites the images on purpose (regenerate_goldens.cpp). Each case builds a small
// scene from the demonstration's own content (assets/Orvanta-samples/content) with cameras,
// sprites and labels, runs it for two frames through the director (UI layout, then the
// SceneRenderer into a window-sized render texture) and reads the picture back.
// Test support, native only; needs the system fonts of StbTextRasterizer.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/loader/assets.h"
#include "engine/platform/native/image_io.h"
#include "engine/render/device.h"
#include "common/result.h"
#include "engine/renderers/text_rasterizer_stb.h"

namespace orvanta::engine::testing {

// Content the cases draw: frames of the demonstration's images and its label font.
class GoldenAssets {
 public:
  static Result<std::unique_ptr<GoldenAssets>> load(render::Device& device);
  ~GoldenAssets();
  GoldenAssets(const GoldenAssets&) = delete;
  GoldenAssets& operator=(const GoldenAssets&) = delete;

  std::shared_ptr<loader::SpriteFrameAsset> wall;   // "wall7_resized", 512 × 512
  std::shared_ptr<loader::SpriteFrameAsset> logo;   // "Cocos_Logo" of the light-sprite atlas, 150 × 150
  std::shared_ptr<loader::SpriteFrameAsset> tag;    // "lighttag" of the atlas, 150 × 150
  std::shared_ptr<loader::SpriteFrameAsset> white;  // "whiterect", 64 × 64
  std::shared_ptr<loader::FontAsset> smilesans;     // "smilesans_mini", loaded into text
  StbTextRasterizer text;

 private:
  explicit GoldenAssets(render::Device& device) : device_(device) {}
  Result<std::shared_ptr<loader::TextureAsset>> texture(const std::string& file);
  render::Device& device_;
  std::vector<render::TextureHandle> textures_;
};

struct GoldenCase {
  const char* name;  // also the PNG's name under testdata/
  int width, height;
  void (*build)(Scene& scene, const GoldenAssets& assets);
  // Runs between the two frames (e.g. to size a box after a label's first layout), or null.
  void (*between_frames)(Scene& scene) = nullptr;
};

std::span<const GoldenCase> golden_cases();

// Renders a case in the device's shader form; the picture's top row first.
Result<platform::Image> render_golden_case(render::Device& device, GoldenAssets& assets,
                                                   const GoldenCase& golden);

// Where the committed goldens live, and the PNG of a case.
std::string golden_path(const GoldenCase& golden);

}  // namespace orvanta::engine::testing
