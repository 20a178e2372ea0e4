/*
 * Turns the constants compiled into the executable into the one AppContext that the shell runs
 * with, and checks them on the way. The configuration is copied first because the later start page
 * check reads the copied windows; then come the version, the icon, the catalogue and the
 * permission grant. The first inconsistency throws std::runtime_error, so a caller gets either a
 * complete context or none.
 */
#include "shell/src/context.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "shell/generated/app_config.h"

namespace orvanta {
namespace {

// The 32 × 32 RGBA window icon, drawn by tools/gen_icons.
const std::uint8_t kWindowIcon[] = {
#include "shell/icons/window_icon.inc"
};
// The icon is handed on as a bare span with its size given separately, so the array must hold
// exactly 4096 bytes.
static_assert(sizeof kWindowIcon == 32 * 32 * 4, "the window icon is 32 x 32 RGBA");

}  // namespace

// Reads three numbers with one dot between each pair, and anything else is an error. "1.20.3"
// gives 1, 20 and 3, while "1.2", "01.2.3" and "1.2.3-beta" are refused.
Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return Error{"not a semantic version: \"" + std::string(text) + "\""};
      ++p;
    }
    // No sign, no leading zeros (except "0" itself).
    if (p == end || *p < '0' || *p > '9' || (*p == '0' && p + 1 < end && p[1] >= '0' && p[1] <= '9'))
      return Error{"not a semantic version: \"" + std::string(text) + "\""};
    // A number too large for 64 bits comes back as an error code here instead of wrapping round.
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    if (ec != std::errc()) return Error{"not a semantic version: \"" + std::string(text) + "\""};
    p = next;
  }
  // Text left after the third number, such as a pre-release suffix, makes the whole version
  // invalid.
  if (p != end) return Error{"not a semantic version: \"" + std::string(text) + "\""};
  return v;
}

AppContext build_app_context() {
  AppContext ctx;
  ctx.config.product_name = app_config::kProductName;
  ctx.config.version = app_config::kVersion;
  ctx.config.identifier = app_config::kIdentifier;
  ctx.config.frontend_dist = app_config::kFrontendDist;
  ctx.config.installer_icons = app_config::kInstallerIcons;
  // Fields not copied here, such as start_query, create_at_startup and always_on_top, keep the
  // defaults of WindowRecord.
  for (const auto& w : app_config::kWindows) {
    WindowRecord r;
    r.label = w.label;
    r.start_page = w.url;
    r.title = w.title;
    r.width = w.width;
    r.height = w.height;
    r.center = w.center;
    r.resizable = w.resizable;
    r.maximizable = w.maximizable;
    r.minimizable = w.minimizable;
    r.closable = w.closable;
    r.focus = w.focus;
    r.visible = w.visible;
    r.decorations = w.decorations;
    r.shadow = w.shadow;
    r.drag_drop = w.drag_drop;
    r.fullscreen = w.fullscreen;
    r.maximized = w.maximized;
    r.transparent = w.transparent;
    ctx.config.windows.push_back(r);
  }

  auto version = parse_semantic_version(app_config::kVersion);
  if (!version) throw std::runtime_error("package version: " + version.message());
  ctx.package = {app_config::kPackageName, *version, app_config::kPackageDescription, app_config::kPackageAuthors};
  ctx.icon = {32, 32, kWindowIcon};

  ctx.catalogue = &embedded_catalogue();
  for (const auto& w : ctx.config.windows) {
    // Catalogue keys begin with a slash and start pages do not: "index.html" is looked up as
    // "/index.html".
    const std::string key = "/" + std::string(w.start_page);
    if (!ctx.catalogue->find(key)) throw std::runtime_error("the catalogue holds no start page " + key);
  }

  auto grant = resolve_capability(embedded_capability());
  if (!grant) throw std::runtime_error("permission grant: " + grant.message());
  ctx.grant = std::move(*grant);
  return ctx;
}

}  // namespace orvanta
