/*
 * Holds registration functions by class id and runs them when a bundle's list asks for them.
 * make_known() walks the list twice, first to check and then to register, so an id that is not
 * compiled in leaves the registry unchanged.
 */
#include "engine/loader/bundle_classes.h"

namespace orvanta::loader {

void BundleClassCatalogue::add(std::string class_id, RegisterFn register_fn) {
  // Adding an id again replaces its earlier function.
  offered_[std::move(class_id)] = std::move(register_fn);
}

Status BundleClassCatalogue::make_known(std::string_view bundle, const std::vector<std::string>& class_ids,
                                        engine::ClassRegistry& classes) const {
  const std::string where = "bundle " + std::string(bundle) + ": class id \"";
  for (const std::string& id : class_ids)
    if (!classes.find(id) && !offers(id)) return Error{where + id + "\" is not compiled into the engine"};
  for (const std::string& id : class_ids) {
    // This also covers an id listed twice.
    if (classes.find(id)) continue;
    offered_.find(id)->second(classes);
    if (!classes.find(id)) return Error{where + id + "\": its registration defined another class id"};
  }
  return {};
}

}  // namespace orvanta::loader
