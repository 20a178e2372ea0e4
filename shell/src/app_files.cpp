#include "shell/src/app_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvanta {
namespace fs = std::filesystem;
namespace {

Error outside(std::string_view path) {
  return Error{"refused: \"" + std::string(path) + "\" is outside the application's folders"};
}

Error unreadable(std::string_view path, std::string_view why) {
  return Error{ErrorCode::IoError, "cannot read \"" + std::string(path) + "\": " + std::string(why)};
}

// Whether `inner` is `outer` or lies below it; both are resolved, normalised paths.
bool lies_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // the empty last element of a folder written with a trailing "/"
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The real path: links followed as far as the path exists, the rest normalised as text.
std::optional<fs::path> real_path(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

}  // namespace

std::vector<std::string> app_file_roots(const UserFolders& folders, const std::optional<std::string>& resource_folder) {
  std::vector<std::string> roots{folders.app_data, folders.app_local_data, folders.app_config, folders.app_cache,
                                 folders.app_log};
  if (resource_folder) roots.push_back(*resource_folder);
  return roots;
}

Result<std::string> resolve_app_file(std::string_view path, std::span<const std::string> roots,
                                     std::string_view working_directory) {
  if (path.empty()) return outside(path);
  // An absolute path replaces the working directory; a relative one continues it.
  const auto real = real_path(fs::path(std::string(working_directory)) / fs::path(std::string(path)));
  if (!real || !real->is_absolute()) return outside(path);
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    const auto real_root = real_path(fs::path(root));
    if (real_root && real_root->is_absolute() && lies_within(*real, *real_root)) return real->string();
  }
  return outside(path);
}

Result<std::vector<std::uint8_t>> read_app_file(std::string_view path, std::span<const std::string> roots,
                                                std::string_view working_directory, std::size_t max_bytes) {
  auto real = resolve_app_file(path, roots, working_directory);
  if (!real) return real.error();
  std::error_code error;
  const fs::file_status status = fs::status(*real, error);
  if (status.type() == fs::file_type::not_found) return unreadable(path, "no such file");
  if (error) return unreadable(path, error.message());
  // A pipe or a device would block the shell or never end: only plain files are read.
  if (status.type() != fs::file_type::regular) return unreadable(path, "not a regular file");
  const std::uintmax_t size = fs::file_size(*real, error);
  if (error) return unreadable(path, error.message());
  if (size > max_bytes) return unreadable(path, "larger than " + std::to_string(max_bytes) + " bytes");

  std::ifstream file(*real, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file || file.gcount() != static_cast<std::streamsize>(bytes.size())) return unreadable(path, "read failed");
  return bytes;
}

}  // namespace orvanta
