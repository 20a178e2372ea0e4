// The resolution of a capability against the command table: "<module>:default" stands for the
// module's rows that are in the default set, "<module>:allow-<action>" for the one command
// "<module>:<action>".
#include "shell/src/permissions.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "shell/src/command_table.h"

namespace orvanta {
namespace {

using json = nlohmann::json;

constexpr std::string_view kDefaultSuffix = ":default";
constexpr std::string_view kAllowInfix = ":allow-";

// The pattern has to cover the whole label, not a part of it. The comparison is by bytes, so '?'
// takes one byte, not one multi-byte character.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative '*' / '?' matching with one backtrack point: linear in practice, no recursion.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out covering nothing, which is why "editor-*" matches "editor-". `resume`
      // is where the text after the star's run begins.
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching restarts behind it. With
      // "*-b" and "a-a-b", the 'b' fails at offset 2, the star grows, and "-b" fits at offset 3.
      // Going back to an earlier star would gain nothing.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so pattern left over means that the label is too short, as "pane-"
  // is for "pane-?".
  return p == pattern.size();
}

Error malformed(std::string_view what) { return Error{"malformed capability: " + std::string(what)}; }

// The commands that one permission identifier stands for, or an error for an unknown identifier.
Result<std::vector<std::string_view>> expand_permission(std::string_view id) {
  std::vector<std::string_view> commands;
  // The strict comparison keeps a bare ":default", which names no module, out of this branch; it
  // ends as an unknown identifier.
  if (id.size() > kDefaultSuffix.size() && id.ends_with(kDefaultSuffix)) {
    const std::string_view module = id.substr(0, id.size() - kDefaultSuffix.size());
    for (const CommandRow& c : command_table()) {
      if (c.module == module && c.in_default_set) commands.push_back(c.name);
    }
  } else if (const auto infix = id.find(kAllowInfix); infix != std::string_view::npos) {
    // "window:allow-set-title" becomes "window:set-title". The command need not be in its module's
    // default set.
    const std::string name =
        std::string(id.substr(0, infix)) + ":" + std::string(id.substr(infix + kAllowInfix.size()));
    // Stores the table's own name, not the local `name`: the result holds views, and a view of
    // `name` would dangle after the return.
    if (const CommandRow* c = find_command(name)) commands.push_back(c->name);
  }
  // An unknown module, an unknown command and a module with no default commands all end up here.
  if (commands.empty()) return Error{"unknown permission set: \"" + std::string(id) + "\""};
  return commands;
}

}  // namespace

// One entry must match on both counts. The command is compared exactly; wildcards work in the
// window pattern alone.
bool PermissionGrant::allows(std::string_view window_label, std::string_view command) const {
  return std::any_of(allowed.begin(), allowed.end(), [&](const CommandGrant& g) {
    return g.command == command && glob_match(g.window_pattern, window_label);
  });
}

// Checks the document's shape before it resolves anything and reports the first problem found. One
// unknown identifier fails the whole document, so a caller never gets a partial grant.
Result<PermissionGrant> resolve_capability(std::string_view capability_json) {
  const json doc = json::parse(capability_json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return malformed("not valid JSON");
  if (!doc.is_object()) return malformed("the document must be a JSON object");

  const auto identifier = doc.find("identifier");
  if (identifier == doc.end() || !identifier->is_string() || identifier->get_ref<const std::string&>().empty()) {
    return malformed("\"identifier\" must be a non-empty string");
  }

  const auto windows = doc.find("windows");
  // all_of is true for an empty array, hence the separate empty() test. The type is tested before
  // get_ref, which throws on a value that is not a string.
  if (windows == doc.end() || !windows->is_array() || windows->empty() ||
      !std::all_of(windows->begin(), windows->end(),
                   [](const json& w) { return w.is_string() && !w.get_ref<const std::string&>().empty(); })) {
    return malformed("\"windows\" must be a non-empty array of window labels");
  }

  const auto permissions = doc.find("permissions");
  // An empty list is accepted here, unlike for the windows, and gives a grant that allows nothing.
  if (permissions == doc.end() || !permissions->is_array() ||
      !std::all_of(permissions->begin(), permissions->end(), [](const json& p) { return p.is_string(); })) {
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
        // The pair is what must be unique: a command granted under two patterns keeps two entries,
        // while one named by both a default set and an "allow-" identifier gets a single entry for
        // each pattern.
        const bool present = std::any_of(grant.allowed.begin(), grant.allowed.end(), [&](const CommandGrant& g) {
          return g.window_pattern == pattern && g.command == command;
        });
        if (!present) grant.allowed.push_back({pattern, std::string(command)});
      }
    }
  }
  return grant;
}

}  // namespace orvanta
