// orvanta-renderers-goldens: renders every golden case of the renderers' tests in the GLSL 3.00
// form and writes the pictures over engine/renderers/testdata/ (or into the folder given as the
// only argument). Run it only to change the goldens on purpose, then look at every picture
// before committing it; the tests never run it.
#include <cstdio>
#include <string>

#include "engine/platform/native/egl_context.h"
#include "engine/renderers/test_support/golden_cases.h"

using namespace orvanta;

int main(int argc, char** argv) {
  const std::string out_dir = argc > 1 ? argv[1] : ORVANTA_RENDERERS_TESTDATA;
  auto context = platform::EglContext::create();
  if (!context) {
    std::fprintf(stderr, "no GL context: %s\n", context.message().c_str());
    return 1;
  }
  auto device = render::Device::create((*context)->capabilities(render::ShaderForm::Glsl300));
  if (!device) {
    std::fprintf(stderr, "no device: %s\n", device.message().c_str());
    return 1;
  }
  int failures = 0;
  {
    auto assets = engine::testing::GoldenAssets::load(**device);
    if (!assets) {
      std::fprintf(stderr, "%s\n", assets.message().c_str());
      return 1;
    }
    for (const engine::testing::GoldenCase& c : engine::testing::golden_cases()) {
      auto picture = engine::testing::render_golden_case(**device, **assets, c);
      const std::string path = out_dir + "/" + c.name + ".png";
      Status written = picture ? platform::write_png(path, picture->width, picture->height, picture->rgba)
                                       : Status(picture.error());
      if (!written) {
        std::fprintf(stderr, "%s: %s\n", c.name, written.message().c_str());
        ++failures;
        continue;
      }
      std::printf("wrote %s\n", path.c_str());
    }
  }
  return failures == 0 ? 0 : 1;
}
