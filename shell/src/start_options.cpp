/*
 * Turns the command line into StartOptions and then writes those into an AppContext. The context
 * receives the scene path, a start query for each window and the extra capabilities. Grants are
 * only added, and what is present is skipped, so applying the same options twice leaves the same
 * context.
 */
#include "shell/src/start_options.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace orvanta {

StartOptions read_start_options(int argc, const char* const* argv) {
  StartOptions options;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    const std::string_view arg(argv[i]);
    if (arg == kLogFrameRateArgument) options.log_frame_rate = true;
    // Taking the file with ++i keeps it from being read as a switch: "--scene --log-fps" names a
    // file called "--log-fps" and leaves the log off.
    if (arg == kSceneArgument && i + 1 < argc && argv[i + 1] && *argv[i + 1]) options.scene = argv[++i];
  }
  return options;
}

namespace {

// Adds what `capability` (JSON text) grants to `grant`, each set and command once.
void add_capability(PermissionGrant& grant, std::string_view capability, std::string_view what) {
  auto added = resolve_capability(capability);
  if (!added) throw std::runtime_error("permission grant (" + std::string(what) + "): " + added.message());
  for (const std::string& set : added->permission_sets) {
    if (std::find(grant.permission_sets.begin(), grant.permission_sets.end(), set) == grant.permission_sets.end())
      grant.permission_sets.push_back(set);
  }
  for (const CommandGrant& g : added->allowed) {
    // A command counts as present only with the same window pattern; for another pattern it is
    // added again.
    const bool present = std::any_of(grant.allowed.begin(), grant.allowed.end(), [&](const CommandGrant& h) {
      return h.window_pattern == g.window_pattern && h.command == g.command;
    });
    if (!present) grant.allowed.push_back(g);
  }
}

}  // namespace

void apply_start_options(const StartOptions& options, AppContext& context) {
  context.start_scene = options.scene;
  const bool scene = !options.scene.empty();
  // With neither option the windows keep the query they had.
  if (scene || options.log_frame_rate)
    for (WindowRecord& window : context.config.windows)
      window.start_query = !scene ? kLogFrameRateQuery : options.log_frame_rate ? kLogFrameRateAndSceneQuery : kSceneQuery;
  if (options.log_frame_rate) add_capability(context.grant, embedded_frame_rate_log_capability(), "frame-rate log");
  if (scene) add_capability(context.grant, embedded_start_scene_capability(), "start scene");
}

}  // namespace orvanta
