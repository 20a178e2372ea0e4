// The services that every window's commands share for one run of the shell: the application's
// information and per-user folders, the process's working directory and standard output, the
// event listeners, the resources handed to the page, the open windows, the report of handlers
// that failed, the application's resource folder, and the desktop's tray and native menus.
//
// The backend builds them once at start-up (it alone knows its version, its environment and how
// to ask for the working directory) and keeps them until the event loop ends.
// Does not: talk to a window system; check the permission grant (dispatch.h does).
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/src/context.h"
#include "shell/src/event_hub.h"
#include "shell/src/failure_log.h"
#include "shell/src/resource_table.h"
#include "shell/src/user_folders.h"
#include "shell/src/window_registry.h"

namespace orvanta {

class DesktopHost;

struct AppInfo {
  std::string name, version, identifier, description, authors, shell_version;
};

// The application information that the "app:" commands answer; `shell_version` names the web
// view the backend runs ("webkitgtk 2.48.1").
AppInfo app_info_of(const AppContext& context, std::string shell_version);

// Answers the process's working directory at the time of asking.
using WorkingDirectory = std::function<std::string()>;

// Takes one line for the process's standard output (without its line end).
using LineOutput = std::function<void(std::string_view line)>;
// Writes the line and a line end to standard output at once, so that a reader sees each line as
// it comes, even through a pipe.
void write_standard_output(std::string_view line);

struct ShellServices {
  AppInfo app;
  UserFolders folders;
  WorkingDirectory working_directory;
  LineOutput standard_output = write_standard_output;  // the frame-rate log's lines
  std::string start_scene;  // the scene file given with --scene, read when the page asks; empty: none
  EventHub events{};
  ResourceTable resources{};
  WindowRegistry windows{};
  FailureLog failures{};
  // The folder of the application's own read-only files, when it has one (app_files.h).
  std::optional<std::string> resource_folder{};
  // Shows tray icons and native menus; none where the backend offers neither (desktop_host.h).
  DesktopHost* desktop = nullptr;
};

}  // namespace orvanta
