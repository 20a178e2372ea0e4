/*
 * Draws the start-up splash as a clear to the background colour plus, when there is a logo, one
 * textured quad centred in the window. prepare() builds the material and the logo texture and
 * records the Device last; draw() and prepared() go by that pointer, so after a failed prepare()
 * nothing can be drawn. release() hands the texture back through the same Device, and prepare()
 * calls it first, so preparing again replaces the old objects.
 */
#include "engine/platform/web/boot/splash.h"

#include <cmath>

namespace orvanta::boot {

LogoRect splash_logo_rect(float window_width, float window_height, int logo_width, int logo_height,
                          float display_ratio) {
  // An all-zero rectangle for an empty logo or window; this also keeps logo_height from dividing
  // by zero below.
  if (logo_width <= 0 || logo_height <= 0 || window_height <= 0) return {};
  // Whole pixels, so that the logo is not resampled across pixel boundaries.
  const float height = std::round(window_height * loader::kSplashLogoHeight * display_ratio);
  // Taken from the rounded height. A 200 × 100 logo on a 1280 × 720 window at ratio 1 gets height
  // round(133.2) = 133 and width 266, so it spans 507, 293 to 773, 426.
  const float width = std::round(height * static_cast<float>(logo_width) / static_cast<float>(logo_height));
  const float x0 = std::floor((window_width - width) * 0.5f), y0 = std::floor((window_height - height) * 0.5f);
  return {x0, y0, x0 + width, y0 + height};
}

SplashScreen::~SplashScreen() { release(); }

void SplashScreen::release() {
  material_.reset();
  if (device_ && logo_) device_->destroy(logo_);
  logo_ = {};
  device_ = nullptr;
}

Status SplashScreen::prepare(render::Device& device, std::shared_ptr<const render::Effect> effect,
                             const loader::SplashSettings& settings, int logo_width, int logo_height,
                             std::span<const std::uint8_t> rgba) {
  release();
  display_ratio_ = settings.display_ratio;
  // The splash covers the page: it is drawn opaque, whatever alpha the stored colour carries.
  background_ = {settings.background[0], settings.background[1], settings.background[2], 1.0f};
  material_ = std::make_unique<render::MaterialInstance>(std::move(effect));
  if (auto program = material_->prepare(device, 0); !program) return Error{"splash screen: " + program.message()};
  if (logo_width > 0 && logo_height > 0) {
    auto texture = device.create_texture({logo_width, logo_height, render::Filter::Linear, render::Wrap::Clamp}, rgba);
    if (!texture) return Error{"splash screen: logo: " + texture.message()};
    logo_ = *texture;
  }
  logo_width_ = logo_width;
  logo_height_ = logo_height;
  device_ = &device;
  return {};
}

Status SplashScreen::draw(render::RenderPipeline& pipeline, int window_width, int window_height) {
  if (!device_) return Error{ErrorCode::InvalidArgument, "splash screen: not prepared"};
  const float w = static_cast<float>(window_width), h = static_cast<float>(window_height);
  render::CameraView camera;
  // Half the window's height, seen from its centre, makes one world unit one pixel with the origin
  // bottom-left, as splash_logo_rect expects.
  camera.ortho_half_height = h * 0.5f;
  camera.position = {w * 0.5f, h * 0.5f, 1000.0f};
  camera.clear_flags = render::ClearFlags::SOLID_COLOR;
  camera.clear_color = {background_[0], background_[1], background_[2], background_[3]};
  items_.clear();
  if (logo_) {
    const LogoRect r = splash_logo_rect(w, h, logo_width_, logo_height_, display_ratio_);
    render::DrawItem2D item;
    item.material = material_.get();
    item.texture = logo_;
    if (auto s = items_.add_quad(item, render::quad(r.x0, r.y0, r.x1, r.y1)); !s) return s;
  }
  render::Frame frame;
  frame.cameras = std::span<const render::CameraView>(&camera, 1);
  frame.items = &items_;
  return pipeline.render(frame);
}

}  // namespace orvanta::boot
