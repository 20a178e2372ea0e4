#include "shell/src/start_options.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvanta {

StartOptions read_start_options(int argc, const char* const* argv) {
  StartOptions options;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::string_view(argv[i]) == kLogFrameRateArgument) options.log_frame_rate = true;
  }
  return options;
}

void apply_start_options(const StartOptions& options, AppContext& context) {
  if (!options.log_frame_rate) return;
  for (WindowRecord& window : context.config.windows) window.start_query = kLogFrameRateQuery;
  auto added = resolve_capability(embedded_frame_rate_log_capability());
  if (!added) throw std::runtime_error("permission grant (frame-rate log): " + added.message());
  PermissionGrant& grant = context.grant;
  for (const std::string& set : added->permission_sets) {
    if (std::find(grant.permission_sets.begin(), grant.permission_sets.end(), set) == grant.permission_sets.end())
      grant.permission_sets.push_back(set);
  }
  for (const CommandGrant& g : added->allowed) {
    const bool present = std::any_of(grant.allowed.begin(), grant.allowed.end(), [&](const CommandGrant& h) {
      return h.window_pattern == g.window_pattern && h.command == g.command;
    });
    if (!present) grant.allowed.push_back(g);
  }
}

}  // namespace orvanta
