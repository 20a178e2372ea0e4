/*
 * Checks the POSIX path operations against a table that runs one path through four functions, then
 * join, resolve and basename's suffix rule with separate calls.
 */
#include "shell/src/path_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

TEST(PathOps, FollowPosixSemantics) {
  const struct {
    const char* path;
    const char* normalized;
    // Not normalised, unlike the column before it: "a//b/./c/" gives "a//b/.", and "a/../.." gives
    // "a/..".
    const char* dir;
    const char* base;
    const char* ext;
  } cases[] = {
      {"", ".", ".", "", ""},
      {"/", "/", "/", "", ""},
      {"a", "a", ".", "a", ""},
      {"/a/b/c.txt", "/a/b/c.txt", "/a/b", "c.txt", ".txt"},
      {"a//b/./c/", "a/b/c/", "a//b/.", "c", ""},
      {"a/../..", "..", "a/..", "..", ""},
      {"a/../", "./", "a", "..", ""},
      {"/../a", "/a", "/..", "a", ""},
      {"./.hidden", ".hidden", ".", ".hidden", ""},
      {"archive.tar.gz", "archive.tar.gz", ".", "archive.tar.gz", ".gz"},
      {"name.", "name.", ".", "name.", "."},
      {"//x//", "/x/", "/", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_ops::normalize(c.path), c.normalized) << c.path;
    EXPECT_EQ(path_ops::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(path_ops::basename(c.path), c.base) << c.path;
    EXPECT_EQ(path_ops::extname(c.path), c.ext) << c.path;
  }
  const std::vector<std::string> parts{"/a", "b", "", "../c"};
  EXPECT_EQ(path_ops::join(parts), "/a/c");
  EXPECT_EQ(path_ops::join(std::vector<std::string>{"", ""}), ".");
  // The parts end the walk at "/a", so "/cwd" does not show in the result.
  EXPECT_EQ(path_ops::resolve(parts, "/cwd"), "/a/c");
  EXPECT_EQ(path_ops::resolve(std::vector<std::string>{"x", "/root", "y/"}, "/cwd"), "/root/y");
  // With no parts the working directory is the answer, less its trailing slash.
  EXPECT_EQ(path_ops::resolve(std::vector<std::string>{}, "/cwd/"), "/cwd");
  // A suffix equal to the whole name is kept, so the result is not empty.
  EXPECT_EQ(path_ops::basename("file.txt", "file.txt"), "file.txt");
}

}  // namespace
}  // namespace orvanta
