// The plain images: the white rectangle that obstacles, markers and control backgrounds tint.
#include "tools/gen_content/drawings.h"

namespace orvanta::content {

Image draw_white_rect() {
  Image image(64, 64, 3);
  for (double& v : image.data) v = 1.0;
  return image;
}

}  // namespace orvanta::content
