#include "shell/src/shell_services.h"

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

}  // namespace orvanta
