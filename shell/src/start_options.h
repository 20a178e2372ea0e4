// What the command line may change in a run of the shell. Two switches:
//   --log-fps     the frame-rate log: each window opens its start page with ?log-fps, which asks
//                 the page for its frame-rate line once a second, and the grant gains the
//                 capability "frame-rate-log" (shell/config/capabilities/), which lets the main
//                 window's page hand that line to the shell for its standard output
//                 (log_commands.h).
//   --scene FILE  a saved scene in place of the built-in one: each window opens its start page
//                 with ?scene=shell, the grant gains the capability "start-scene", and the page
//                 asks for the file's text with scene:start-scene (scene_commands.h), which reads
//                 it then. The last --scene given counts; one without a file after it is ignored.
// Every other argument is ignored, as it always was.
// Does not: build the context (context.h does), or run anything.
// Pure: needs no window system.
#pragma once

#include <string>
#include <string_view>

#include "shell/src/context.h"

namespace orvanta {

inline constexpr std::string_view kLogFrameRateArgument = "--log-fps";
// The query that the page reads (engine_glue.js), without its "?".
inline constexpr std::string_view kLogFrameRateQuery = "log-fps";
inline constexpr std::string_view kSceneArgument = "--scene";
inline constexpr std::string_view kSceneQuery = "scene=shell";
inline constexpr std::string_view kLogFrameRateAndSceneQuery = "log-fps&scene=shell";

struct StartOptions {
  bool log_frame_rate = false;
  std::string scene;  // the file of --scene; empty: the built-in scene
};

// The options that the process's arguments (argv[0] is the program) ask for.
StartOptions read_start_options(int argc, const char* const* argv);

// Makes `context` carry out `options`. Throws on an inconsistent build (a capability of the
// executable that does not resolve), as building the context does.
void apply_start_options(const StartOptions& options, AppContext& context);

}  // namespace orvanta
