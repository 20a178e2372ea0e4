// The application context: the read-only start-up record that the shell runs with.
//
// Built once per process on a thread of its own (it is large and built all at once), never
// changed afterwards. Every string and table in it is a constant of the executable, but for the
// start options' scene path; the front-end files stay compressed in the catalogue until they are
// requested.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/src/catalogue.h"
#include "shell/src/permissions.h"

namespace orvanta {

struct WindowRecord {
  std::string_view label;
  std::string_view start_page;  // an application path: "index.html"
  std::string_view start_query;  // added to the start page's address ("log-fps"); none by default
  std::string_view title;
  double width = 0;  // inner size, logical pixels
  double height = 0;
  bool create_at_startup = true;
  bool center = false;  // no position given: the system places the window
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool focus = true, visible = true, decorations = true, shadow = true;
  bool drag_drop = true;  // files dragged onto the window reach the web view
  bool fullscreen = false, maximized = false, transparent = false;
  bool always_on_top = false, always_on_bottom = false, skip_taskbar = false;
  bool zoom_hotkeys = false, incognito = false;
};

struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;     // per-user folders derive from it
  std::string_view frontend_dist;  // relative to shell/config/, read at build time
  std::span<const std::string_view> installer_icons;
  std::vector<WindowRecord> windows;
  // No content security policy: files are served without one and pages are not rewritten.
};

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::string_view description;
  std::string_view authors;
};

struct WindowIcon {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // rows top to bottom, 8 bits per channel
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  WindowIcon icon;
  const Catalogue* catalogue = nullptr;
  PermissionGrant grant;
  std::string start_scene;  // the scene file given with --scene (start_options.h); empty: none
};

// Builds the context from the compiled-in values. Throws on an inconsistent build (for example a
// version that is not a semantic version, or a capability that does not resolve).
AppContext build_app_context();

// Parses "MAJOR.MINOR.PATCH".
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace orvanta
