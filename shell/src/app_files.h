// The application's own files, which a page may read: those inside the application's per-user
// folders (user_folders.h) and inside its resource folder when it has one. Every other file stays
// out of the page's reach.
//
// A path is resolved fully before its place is checked: relative to the working directory, with
// every link followed and every ".." applied to the real folder it lands in (so a link inside the
// application's folders that points out leads out, and is refused). A path whose last parts do not
// exist is resolved as far as it exists; a missing file is reported as missing only when it would
// lie inside. Only regular files are read, up to a size limit.
// Does not: create the folders, or write anything.
// Needs nothing beyond the standard library (std::filesystem).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/src/user_folders.h"

namespace orvanta {

// The folders whose files are the application's own: data, local data, config, cache, logs and
// the resource folder when there is one (home and the temporary folder are the user's).
std::vector<std::string> app_file_roots(const UserFolders& folders, const std::optional<std::string>& resource_folder);

// The real path of `path` when it lies inside one of `roots`; relative paths start at
// `working_directory`. Refused: "refused: \"<path>\" is outside the application's folders".
Result<std::string> resolve_app_file(std::string_view path, std::span<const std::string> roots,
                                     std::string_view working_directory);

// The bytes of the application's file `path` (as resolve_app_file finds it), at most `max_bytes`:
// "cannot read \"<path>\": no such file", "... not a regular file", "... larger than <n> bytes".
Result<std::vector<std::uint8_t>> read_app_file(std::string_view path, std::span<const std::string> roots,
                                                std::string_view working_directory, std::size_t max_bytes);

}  // namespace orvanta
