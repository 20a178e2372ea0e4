// The component classes compiled into this engine that bundles make known (bundle_classes.h):
// the lighting package's and the demonstration's components. Their code adds one line each to
// compiled_bundle_classes.cpp.
#pragma once

#include "engine/loader/bundle_classes.h"

namespace orvanta::boot {

void add_compiled_bundle_classes(loader::BundleClassCatalogue& catalogue);

}  // namespace orvanta::boot
