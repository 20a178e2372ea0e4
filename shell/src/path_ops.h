// The platform's path operations behind the "path:" commands: POSIX paths after Node's path.posix
// (path_ops.cpp), Windows paths after Node's path.win32 (win/path_ops.cpp).
//
// Pure string work: "." and ".." are resolved as text. POSIX separators are "/" only; Windows
// takes "/" and "\", writes "\", and knows drives ("C:\", "C:") and shares ("\\server\share\")
// as roots. dirname also drops the separators that end the folder part: dirname("a//b") is "a".
// Does not: touch the file system, follow links, or know the process's working directory
// (resolve is given it).
// Needs nothing beyond the standard library.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvanta::path_ops {

// The separator of path segments ("/", "\\") and of paths in a list (":", ";").
extern const std::string_view kSeparator;
extern const std::string_view kDelimiter;

// Resolves "." and ".." and folds repeated separators; "" becomes ".".
std::string normalize(std::string_view path);
// Joins the non-empty parts with "/" and normalises; no parts (or only empty ones) give ".".
std::string join(std::span<const std::string> parts);
// Joins from the right until a part is absolute, else prefixes `working_directory`; normalised,
// without a trailing separator.
std::string resolve(std::span<const std::string> parts, std::string_view working_directory);
// The folder part of the path ("." when it has none).
std::string dirname(std::string_view path);
// The last segment, less `suffix` when it ends with it and is longer than it.
std::string basename(std::string_view path, std::string_view suffix = {});
// The last segment's extension from its last dot ("" for none, for dot files and for "..").
std::string extname(std::string_view path);
// Whether the path starts at a root: "/" (POSIX); a separator or a drive and separator (Windows).
bool is_absolute(std::string_view path);

}  // namespace orvanta::path_ops
