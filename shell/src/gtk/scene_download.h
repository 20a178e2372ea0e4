// Where the demonstration's saved scene goes in the desktop shell: the page saves it as a browser
// does, by downloading a file of its own making (a blob: address of the application origin), and
// the web view's download is written to the one file kSavedSceneFile in the application's data
// folder (made when missing). WebKit writes a download beside its destination and moves it over
// it when complete, so a failed save never leaves half a file. The outcome goes to standard error,
// "orvanta: scene saved to PATH" or why it was not, and to the pages' listeners of the event
// "scene-saved" (event_commands.h): {"saved": true, "path": PATH} or {"saved": false, "reason"}.
// Every other download — another name, another source, or over kMaxSceneBytes — is cancelled, and
// said so; the page never names a path.
// Does not: check the scene's content (the engine reads it and refuses a damaged one).
// Main thread only. Needs WebKitGTK 4.1.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "shell/src/shell_services.h"

namespace orvanta::gtk {

inline constexpr const char* kSceneSavedEvent = "scene-saved";

// Handles the downloads of every web view of `context` into services.folders.app_data; `services`
// outlives the context.
void install_scene_download(WebKitWebContext* context, ShellServices& services);

}  // namespace orvanta::gtk
