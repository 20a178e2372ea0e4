// Reading a resource of one kind from a command's arguments: the id in the argument, looked up in
// the run's resource table as that kind ("no image with id 7" when the table holds none).
// Does not: create or close resources.
// Needs command_call.h and resource_table.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/src/command_call.h"
#include "shell/src/resource_table.h"

namespace orvanta {

// "no <kind> with id <id>".
inline Error no_resource(std::string_view kind, std::uint64_t id) {
  return Error{ErrorCode::InvalidArgument, "no " + std::string(kind) + " with id " + std::to_string(id)};
}

// The resource of kind T whose id the argument `name` holds; `kind` names T in the error.
template <typename T>
Result<std::shared_ptr<T>> resource_arg(const CommandCall& c, const char* name, std::string_view kind) {
  ORVANTA_COMMAND_TRY(id, c.resource_id_arg(name));
  std::shared_ptr<T> found = *id <= UINT32_MAX ? c.services.resources.find<T>(static_cast<std::uint32_t>(*id)) : nullptr;
  if (!found) return no_resource(kind, *id);
  return found;
}

}  // namespace orvanta
