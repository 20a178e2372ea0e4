/*
 * Builds images of fixed size and channel count, setting no pixels itself.
 */
#include "drawings.h"
namespace orvanta::content {
ColourAndNormals draw_gecko() { return {Image(619, 642, 4), Image(619, 642, 3)}; }
Image draw_light_sprites() { return Image(512, 1024, 4); }
Image draw_wood_box() { return Image(256, 256, 3); }
}
