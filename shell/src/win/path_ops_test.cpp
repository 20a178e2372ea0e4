/*
 * Checks the Windows path functions on literal strings, without touching the file system. A table
 * puts each path through normalize, dirname, basename, extname and is_absolute, and a failure
 * prints the path concerned. The second test passes resolve an explicit working directory, so its
 * results do not depend on where the process runs.
 */
#include "shell/src/path_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta {
namespace {

TEST(WindowsPathOps, FollowWindowsSemantics) {
  const struct {
    const char* path;
    const char* normalized;
    const char* dir;
    const char* base;
    const char* ext;
    bool absolute;
  } cases[] = {
      {"", ".", ".", "", "", false},
      {"C:\\", "C:\\", "C:\\", "", "", true},
      {"C:", "C:.", "C:", "", "", false},
      {"C:/a/b/c.txt", "C:\\a\\b\\c.txt", "C:/a/b", "c.txt", ".txt", true},
      {"C:a\\..\\b", "C:b", "C:a\\..", "b", "", false},
      {"\\a//b\\.\\c\\", "\\a\\b\\c\\", "\\a//b\\.", "c", "", true},
      {"a\\..\\..", "..", "a\\..", "..", "", false},
      {"C:\\..\\a", "C:\\a", "C:\\..", "a", "", true},
      {"\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share", "", "", true},
      {"\\\\server\\share\\x\\..\\y.tar.gz", "\\\\server\\share\\y.tar.gz", "\\\\server\\share\\x\\..", "y.tar.gz",
       ".gz", true},
      {"//server/share/", "\\\\server\\share\\", "//server/share/", "", "", true},
      {".\\.hidden", ".hidden", ".", ".hidden", "", false},
      {"name.", "name.", ".", "name.", ".", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_ops::normalize(c.path), c.normalized) << c.path;
    // Unlike normalize, dirname cuts the input without rewriting it: "C:/a/b/c.txt" gives
    // "C:/a/b", forward slashes kept.
    EXPECT_EQ(path_ops::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(path_ops::basename(c.path), c.base) << c.path;
    EXPECT_EQ(path_ops::extname(c.path), c.ext) << c.path;
    EXPECT_EQ(path_ops::is_absolute(c.path), c.absolute) << c.path;
  }
  EXPECT_EQ(path_ops::join(std::vector<std::string>{"C:\\a", "b", "", "../c"}), "C:\\a\\c");
  // The share is recognised only after joining: the text becomes "//server\share\x", whose root is
  // then rewritten with backslashes.
  EXPECT_EQ(path_ops::join(std::vector<std::string>{"//server", "share", "x"}), "\\\\server\\share\\x");
  EXPECT_EQ(path_ops::join(std::vector<std::string>{"", ""}), ".");
  EXPECT_EQ(path_ops::basename("C:\\dir\\file.txt", ".txt"), "file");
}

TEST(WindowsPathOps, ResolveTakesTheDriveOfTheLastRootedPart) {
  const auto resolve = [](std::vector<std::string> parts, const char* cwd) { return path_ops::resolve(parts, cwd); };
  EXPECT_EQ(resolve({"x", "../y"}, "C:\\work\\dir"), "C:\\work\\dir\\y");
  // Parts are taken from the right: once "D:\root" supplies both drive and root, "x" and the
  // working directory are not consulted.
  EXPECT_EQ(resolve({"x", "D:\\root", "y\\"}, "C:\\work"), "D:\\root\\y");
  // Rooted without a drive: the working directory's drive.
  EXPECT_EQ(resolve({"\\top", "y"}, "C:\\work"), "C:\\top\\y");
  // Relative to another drive than the working directory's: from that drive's root.
  EXPECT_EQ(resolve({"D:rel"}, "C:\\work"), "D:\\rel");
  // Drives compare without regard to case, so C:\work is the base, yet the part's own lower-case
  // "c:" is written.
  EXPECT_EQ(resolve({"c:sub"}, "C:\\work"), "c:\\work\\sub");
  EXPECT_EQ(resolve({"a", "\\\\srv\\share\\b", "..\\c"}, "C:\\work"), "\\\\srv\\share\\c");
  EXPECT_EQ(resolve({}, "C:\\work\\"), "C:\\work");
}

}  // namespace
}  // namespace orvanta
