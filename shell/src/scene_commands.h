// Handlers of the "scene:" commands, which keep the demonstration's edited scene for the page:
//   scene:save         {text}: writes the scene text to the one file kSavedSceneFile in the
//                      application's data folder (made when missing; written beside it and then
//                      moved over it, so a failed save never leaves half a file); answers {path}.
//                      The page never names a path. Text over kMaxSceneBytes is refused.
//   scene:start-scene  answers {name, text} of the scene file the shell was started with
//                      (--scene FILE, start_options.h), read when asked, or null without one; a
//                      file that cannot be read, or is over kMaxSceneBytes, is an error naming it.
// Both are in the module's default set, which the default capability grants to the window "main".
// Does not: check the scene's content (the engine reads it and refuses a damaged one).
// Needs command_call.h; the standard library's filesystem.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/src/command_call.h"

namespace orvanta::scene_commands {

inline constexpr std::string_view kSavedSceneFile = "Scene_Orvanta.saved.scene";
inline constexpr std::size_t kMaxSceneBytes = 16u << 20;

CommandResult save(const CommandCall& call);
CommandResult start_scene(const CommandCall& call);

}  // namespace orvanta::scene_commands
