// The demonstration's saved scene in the shell: the file it is saved to (kSavedSceneFile in the
// application's data folder, written from the page's download: gtk/scene_download.h) and the one
// "scene:" command,
//   scene:start-scene  answers {name, text} of the scene file the shell was started with
//                      (--scene FILE, start_options.h), read when asked, or null without one; a
//                      file that cannot be read, or is over kMaxSceneBytes, is an error naming it.
// It is in no default set: only a run started with --scene grants it (the capability
// "start-scene"), so the default grant stays the shell's built-in modules' own.
// Also the rule of the page's downloads, which every backend applies: only the saved scene, from a
// page of the application origin, may be written (may_save_download).
// Does not: check the scene's content (the engine reads it and refuses a damaged one).
// Needs command_call.h; the standard library's filesystem.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/src/command_call.h"

namespace orvanta::scene_commands {

inline constexpr std::string_view kSavedSceneFile = "Scene_Orvanta.saved.scene";
inline constexpr std::size_t kMaxSceneBytes = 16u << 20;

CommandResult start_scene(const CommandCall& call);

// Whether the web view may write a download the page started as the saved scene: `source` is its
// address (a blob: address of the application origin), `name` the file name the page gave it
// (kSavedSceneFile). The error says why not, for the shell to say.
Status may_save_download(std::string_view source, std::string_view name);

}  // namespace orvanta::scene_commands
