// Bundle classes: component classes that are compiled into the engine but become known to the
// class registry only when the bundle that owns them says so. A bundle's script lists its class
// ids ("main" lists the lighting and demonstration components); until that script has run, a
// scene naming one of them fails to load with the scene format's "unknown class id" error.
//
// The code that defines such a class adds it to the catalogue at start-up (one line per class,
// in the engine's list of compiled bundle classes); make_known() registers it on request.
// Pure bookkeeping over a ClassRegistry.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_registry.h"
#include "common/result.h"

namespace orvanta::loader {

class BundleClassCatalogue {
 public:
  using RegisterFn = std::function<void(engine::ClassRegistry&)>;

  // Offers a class under its id; `register_fn` must define exactly that id.
  void add(std::string class_id, RegisterFn register_fn);
  bool offers(std::string_view class_id) const { return offered_.count(class_id) != 0; }

  // Makes the classes of a bundle known, in the order given. Fails on an id that is not compiled
  // in ("bundle main: class id \"x\" is not compiled into the engine"), before registering any.
  // An id that is known already is left as it is.
  Status make_known(std::string_view bundle, const std::vector<std::string>& class_ids,
                    engine::ClassRegistry& classes) const;

 private:
  std::map<std::string, RegisterFn, std::less<>> offered_;
};

}  // namespace orvanta::loader
