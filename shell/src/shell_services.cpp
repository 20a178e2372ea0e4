/*
 * Copies the context's texts into strings that AppInfo owns, and writes lines to standard output.
 */
#include "shell/src/shell_services.h"

#include <cstdio>

namespace orvanta {

AppInfo app_info_of(const AppContext& context, std::string shell_version) {
  AppInfo info;
  info.name = std::string(context.package.name);
  info.version = std::string(context.config.version);
  info.identifier = std::string(context.config.identifier);
  info.description = std::string(context.package.description);
  info.authors = std::string(context.package.authors);
  info.shell_version = std::move(shell_version);
  return info;
}

void write_standard_output(std::string_view line) {
  // Joining the line end first lets one fwrite carry the whole line; the flush then empties
  // stdio's buffer.
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace orvanta
