/*
 * Table-driven checks of cleanPath and joinPath under both separators. They cover dot elements,
 * doubled and trailing separators, ".." at a root versus in a relative path, drive and share
 * prefixes, and empty input. Each case passes its separator explicitly, so the Windows rules run
 * on any build.
 */
#include "paths.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

struct CleanCase {
  char separator;
  const char* path;
  const char* clean;
};

TEST(CleanPath, RemovesDotsAndDoubledSeparators) {
  const CleanCase cases[] = {
      {'/', "a/b/../c", "a/c"},
      {'/', "a//b/./c/", "a/b/c"},
      {'/', "/../x", "/x"},
      {'/', "../../a/..", "../.."},
      {'/', "a/..", "."},
      {'/', "", "."},
      {'/', "/", "/"},
      {'/', "a\\b", "a\\b"},  // a backslash is an ordinary character on POSIX
      {'\\', "C:\\Program Files (x86)\\\\Microsoft\\.\\Edge\\", "C:\\Program Files (x86)\\Microsoft\\Edge"},
      {'\\', "C:/Users/zoe/../Public", "C:\\Users\\Public"},
      {'\\', "C:\\..\\x", "C:\\x"},
      {'\\', "\\\\host\\share\\..\\x", "\\\\host\\share\\x"},
      {'\\', "a\\..\\..\\b", "..\\b"},
  };
  // Streaming the input path names the failing row.
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.path, c.separator), c.clean) << c.path;
}

TEST(JoinPath, SkipsEmptyPartsAndCleans) {
  EXPECT_EQ(joinPath({"C:\\Program Files\\", "Google\\Chrome\\Application\\chrome.exe"}, '\\'),
            "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe");
  EXPECT_EQ(joinPath({"", "Microsoft\\Edge\\Application\\msedge.exe"}, '\\'),
            "Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(joinPath({"/home/zoe/.local/share/", "Zorvane", "window"}, '/'),
            "/home/zoe/.local/share/Zorvane/window");
  // All-empty parts give "", unlike cleanPath, which returns "." for an empty path.
  EXPECT_EQ(joinPath({"", ""}, '/'), "");
}

}  // namespace
}  // namespace zorv
