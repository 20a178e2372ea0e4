/*
 * Reads the start-up scene file into a JSON answer and judges whether a page's download may be
 * written. Both functions hand a refusal back as an Error whose text gives the cause. Nothing is
 * kept between calls, so each request reads the file as it is then.
 */
#include "shell/src/scene_commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/src/origin.h"
#include "shell/src/request.h"

namespace orvanta::scene_commands {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string too_large(std::string_view what) {
  // The shift turns bytes into whole MiB: 16u << 20 is 16777216, and >> 20 gives 16 again.
  return std::string(what) + " is larger than " + std::to_string(kMaxSceneBytes >> 20) + " MiB";
}

constexpr std::string_view kBlobScheme = "blob:";

}  // namespace

Status may_save_download(std::string_view source, std::string_view name) {
  // A source shorter than the scheme compares unequal, and && then skips the second substr, which
  // would throw for a start beyond the end.
  const bool from_app_page = source.substr(0, kBlobScheme.size()) == kBlobScheme &&
                             origin_of(source.substr(kBlobScheme.size())) == kAppOrigin;
  if (!from_app_page)
    return Error{"it does not come from the application's page: " + std::string(source.empty() ? "(none)" : source)};
  if (name != kSavedSceneFile)
    return Error{"the page may only save " + std::string(kSavedSceneFile) + ", not " +
                 std::string(name.empty() ? "(unnamed)" : name)};
  return {};
}

CommandResult start_scene(const CommandCall& c) {
  const std::string& path = c.services.start_scene;
  if (path.empty()) return no_answer();
  const auto failed = [&](const std::string& why) { return Error{"--scene " + path + ": " + why}; };
  std::error_code ec;
  // With ec a missing file becomes an error answer, not an exception.
  const auto size = fs::file_size(path, ec);
  if (ec) return failed(ec.message());
  if (size > kMaxSceneBytes) return failed(too_large("the file"));
  std::ifstream in(path, std::ios::binary);
  if (!in) return failed(std::strerror(errno));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return failed("the read did not complete");
  return json{{"name", fs::path(path).filename().string()}, {"text", std::move(text)}};
}

}  // namespace orvanta::scene_commands
