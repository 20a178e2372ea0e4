/*
 * Checks the id that a close command carries, then has the run's resource table close that
 * resource.
 */
#include "shell/src/resource_commands.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace orvanta::resource_commands {

CommandResult close(const CommandCall& c) {
  const nlohmann::json* rid = c.field("rid");
  if (!rid || !rid->is_number_unsigned()) return c.invalid("\"rid\" must be a resource id");
  const auto id = rid->get<std::uint64_t>();
  // The range is tested before the narrowing cast; otherwise 2^32 + 5 would close resource 5.
  if (id > UINT32_MAX || !c.services.resources.close(static_cast<std::uint32_t>(id))) {
    return Error{ErrorCode::InvalidArgument, "no resource with id " + std::to_string(id)};
  }
  return no_answer();
}

}  // namespace orvanta::resource_commands
