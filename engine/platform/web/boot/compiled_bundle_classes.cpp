#include "engine/platform/web/boot/compiled_bundle_classes.h"

namespace orvanta::boot {

void add_compiled_bundle_classes(loader::BundleClassCatalogue& catalogue) {
  // One line per class that a bundle's script lists, for example:
  //   catalogue.add("3f8b2gb2MdDmLKfS4MVBLC+", &lighting::LightSource::register_class);
  (void)catalogue;
}

}  // namespace orvanta::boot
