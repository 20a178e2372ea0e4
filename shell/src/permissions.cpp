// The shell's permission catalogue and the resolution of a capability against it.
//
// Every built-in command belongs to one module and is named "<module>:<action>". A module's
// default permission set lists the commands that a page may use without further thought: reading
// information, building the shell's own objects, and the two internal toggles. Commands that change
// a window or a web view exist and can be granted one by one ("window:allow-set-title"), but no
// default set holds them.
#include "permissions.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>

#include "commands.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

// One row per command: module, command, whether the module's default set holds it.
// The nine modules of the default capability hold 85 default commands between them:
//   path 16, event 4, window 24, webview 4, app 6, image 5, resource 1, menu 16, tray 9.
// clang-format off
constexpr CommandInfo kCommands[] = {
    // module      command                               in default set
    {"app",      "app:name",                             true},
    {"app",      "app:version",                          true},
    {"app",      "app:identifier",                       true},
    {"app",      "app:shell-version",                    true},
    {"app",      "app:description",                      true},
    {"app",      "app:authors",                          true},

    {"event",    "event:emit",                           true},
    {"event",    "event:emit-to",                        true},
    {"event",    "event:listen",                         true},
    {"event",    "event:unlisten",                       true},

    {"image",    "image:new",                            true},
    {"image",    "image:from-bytes",                     true},
    {"image",    "image:from-path",                      true},
    {"image",    "image:rgba",                           true},
    {"image",    "image:size",                           true},

    {"menu",     "menu:new",                             true},
    {"menu",     "menu:append",                          true},
    {"menu",     "menu:prepend",                         true},
    {"menu",     "menu:insert",                          true},
    {"menu",     "menu:remove",                          true},
    {"menu",     "menu:remove-at",                       true},
    {"menu",     "menu:items",                           true},
    {"menu",     "menu:get",                             true},
    {"menu",     "menu:popup",                           true},
    {"menu",     "menu:set-as-window-menu",              true},
    {"menu",     "menu:text",                            true},
    {"menu",     "menu:set-text",                        true},
    {"menu",     "menu:is-enabled",                      true},
    {"menu",     "menu:set-enabled",                     true},
    {"menu",     "menu:is-checked",                      true},
    {"menu",     "menu:set-checked",                     true},

    {"path",     "path:join",                            true},
    {"path",     "path:normalize",                       true},
    {"path",     "path:resolve",                         true},
    {"path",     "path:dirname",                         true},
    {"path",     "path:basename",                        true},
    {"path",     "path:extname",                         true},
    {"path",     "path:is-absolute",                     true},
    {"path",     "path:separator",                       true},
    {"path",     "path:delimiter",                       true},
    {"path",     "path:app-data-dir",                    true},
    {"path",     "path:app-local-data-dir",              true},
    {"path",     "path:app-config-dir",                  true},
    {"path",     "path:app-cache-dir",                   true},
    {"path",     "path:app-log-dir",                     true},
    {"path",     "path:home-dir",                        true},
    {"path",     "path:temp-dir",                        true},

    {"resource", "resource:close",                       true},

    {"tray",     "tray:new",                             true},
    {"tray",     "tray:get-by-id",                       true},
    {"tray",     "tray:remove-by-id",                    true},
    {"tray",     "tray:set-icon",                        true},
    {"tray",     "tray:set-menu",                        true},
    {"tray",     "tray:set-tooltip",                     true},
    {"tray",     "tray:set-title",                       true},
    {"tray",     "tray:set-visible",                     true},
    {"tray",     "tray:set-show-menu-on-left-click",     true},

    {"webview",  "webview:list",                         true},
    {"webview",  "webview:size",                         true},
    {"webview",  "webview:position",                     true},
    {"webview",  "webview:internal-toggle-devtools",     true},
    {"webview",  "webview:set-size",                     false},
    {"webview",  "webview:set-position",                 false},
    {"webview",  "webview:set-focus",                    false},
    {"webview",  "webview:set-zoom",                     false},
    {"webview",  "webview:reload",                       false},
    {"webview",  "webview:close",                        false},

    {"window",   "window:list",                          true},
    {"window",   "window:title",                         true},
    {"window",   "window:scale-factor",                  true},
    {"window",   "window:inner-position",                true},
    {"window",   "window:outer-position",                true},
    {"window",   "window:inner-size",                    true},
    {"window",   "window:outer-size",                    true},
    {"window",   "window:is-fullscreen",                 true},
    {"window",   "window:is-minimized",                  true},
    {"window",   "window:is-maximized",                  true},
    {"window",   "window:is-focused",                    true},
    {"window",   "window:is-decorated",                  true},
    {"window",   "window:is-resizable",                  true},
    {"window",   "window:is-maximizable",                true},
    {"window",   "window:is-minimizable",                true},
    {"window",   "window:is-closable",                   true},
    {"window",   "window:is-visible",                    true},
    {"window",   "window:is-always-on-top",              true},
    {"window",   "window:current-monitor",               true},
    {"window",   "window:primary-monitor",               true},
    {"window",   "window:available-monitors",            true},
    {"window",   "window:monitor-from-point",            true},
    {"window",   "window:theme",                         true},
    {"window",   "window:internal-toggle-maximize",      true},
    {"window",   "window:set-title",                     false},
    {"window",   "window:set-size",                      false},
    {"window",   "window:set-position",                  false},
    {"window",   "window:center",                        false},
    {"window",   "window:close",                         false},
    {"window",   "window:destroy",                       false},
    {"window",   "window:show",                          false},
    {"window",   "window:hide",                          false},
    {"window",   "window:minimize",                      false},
    {"window",   "window:unminimize",                    false},
    {"window",   "window:maximize",                      false},
    {"window",   "window:unmaximize",                    false},
    {"window",   "window:toggle-maximize",               false},
    {"window",   "window:set-fullscreen",                false},
    {"window",   "window:set-focus",                     false},
    {"window",   "window:set-resizable",                 false},
    {"window",   "window:set-decorations",               false},
    {"window",   "window:set-always-on-top",             false},
    {"window",   "window:set-min-size",                  false},
    {"window",   "window:set-max-size",                  false},
    {"window",   "window:start-dragging",                false},
    {"window",   "window:request-user-attention",        false},

    // Described for completeness; no capability of ours grants it and no handler runs it.
    {"log",      "log:write",                            true},
};
// clang-format on

constexpr std::string_view kDefaultSuffix = ":default";
constexpr std::string_view kAllowInfix = ":allow-";

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative '*' / '?' matching with one backtrack point: linear in practice, no recursion.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Error malformed(std::string_view what) {
  return Error{"malformed capability: " + std::string(what)};
}

// The commands that one permission identifier stands for, or an error for an unknown identifier.
Result<std::vector<std::string_view>> expand_permission(std::string_view id) {
  std::vector<std::string_view> commands;
  if (id.size() > kDefaultSuffix.size() && id.ends_with(kDefaultSuffix)) {
    const std::string_view module = id.substr(0, id.size() - kDefaultSuffix.size());
    for (const CommandInfo& c : kCommands) {
      if (c.module == module && c.in_default_set) commands.push_back(c.name);
    }
  } else if (const auto infix = id.find(kAllowInfix); infix != std::string_view::npos) {
    const std::string name =
        std::string(id.substr(0, infix)) + ":" + std::string(id.substr(infix + kAllowInfix.size()));
    if (const CommandInfo* c = find_command(name)) commands.push_back(c->name);
  }
  if (commands.empty()) return Error{"unknown permission set: \"" + std::string(id) + "\""};
  return commands;
}

}  // namespace

std::span<const CommandInfo> command_catalogue() { return kCommands; }

const CommandInfo* find_command(std::string_view name) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const CommandInfo& c) { return c.name == name; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

bool PermissionGrant::allows(std::string_view window_label, std::string_view command) const {
  return std::any_of(allowed.begin(), allowed.end(), [&](const CommandGrant& g) {
    return g.command == command && glob_match(g.window_pattern, window_label);
  });
}

Result<PermissionGrant> resolve_capability(std::string_view capability_json) {
  const json doc = json::parse(capability_json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return malformed("not valid JSON");
  if (!doc.is_object()) return malformed("the document must be a JSON object");

  const auto identifier = doc.find("identifier");
  if (identifier == doc.end() || !identifier->is_string() ||
      identifier->get_ref<const std::string&>().empty()) {
    return malformed("\"identifier\" must be a non-empty string");
  }

  const auto windows = doc.find("windows");
  if (windows == doc.end() || !windows->is_array() || windows->empty() ||
      !std::all_of(windows->begin(), windows->end(), [](const json& w) {
        return w.is_string() && !w.get_ref<const std::string&>().empty();
      })) {
    return malformed("\"windows\" must be a non-empty array of window labels");
  }

  const auto permissions = doc.find("permissions");
  if (permissions == doc.end() || !permissions->is_array() ||
      !std::all_of(permissions->begin(), permissions->end(),
                   [](const json& p) { return p.is_string(); })) {
    return malformed("\"permissions\" must be an array of permission identifiers");
  }

  PermissionGrant grant;
  for (const json& p : *permissions) {
    const std::string& id = p.get_ref<const std::string&>();
    auto commands = expand_permission(id);
    if (!commands) return Error{commands.error()};
    grant.permission_sets.push_back(id);
    for (const json& w : *windows) {
      const std::string& pattern = w.get_ref<const std::string&>();
      for (std::string_view command : *commands) {
        const bool present =
            std::any_of(grant.allowed.begin(), grant.allowed.end(), [&](const CommandGrant& g) {
              return g.window_pattern == pattern && g.command == command;
            });
        if (!present) grant.allowed.push_back({pattern, std::string(command)});
      }
    }
  }
  return grant;
}

}  // namespace orvanta
