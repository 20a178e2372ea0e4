#include "shell/src/resource_table.h"

#include <utility>

namespace orvanta {

std::uint32_t ResourceTable::add(Closer on_close) {
  resources_.emplace(next_id_, std::move(on_close));
  return next_id_++;
}

bool ResourceTable::close(std::uint32_t id) {
  const auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  // Forgotten before the closer runs, so that a closer that closes again finds nothing.
  Closer closer = std::move(it->second);
  resources_.erase(it);
  if (closer) closer();
  return true;
}

}  // namespace orvanta
