#include "shell/src/resource_table.h"

#include <utility>

namespace orvanta {

std::uint32_t ResourceTable::add(Closer on_close) { return add(nullptr, std::move(on_close)); }

std::uint32_t ResourceTable::add(std::shared_ptr<ResourceObject> object, Closer on_close) {
  if (object) object->rid_ = next_id_;
  resources_.emplace(next_id_, Entry{std::move(on_close), std::move(object)});
  return next_id_++;
}

bool ResourceTable::close(std::uint32_t id) {
  const auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  // Forgotten before the closer runs, so that a closer that closes again finds nothing; the
  // object goes last, after its closer.
  Entry entry = std::move(it->second);
  resources_.erase(it);
  if (entry.closer) entry.closer();
  return true;
}

}  // namespace orvanta
