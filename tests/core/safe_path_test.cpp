/*
 * Tests JoinUnderFolder and FileUnderFolder against tables of inputs, where an empty result means
 * the join was refused. A ProgramMachine is created first so the core runs as it does at program
 * start. Accepted joins turn forward slashes into backslashes and add a missing separator after
 * the folder.
 */
#include "core/safe_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/program_machine.h"

namespace tav {
namespace {

TEST(SafePathTest, JoinsOnlyWhatStaysInsideTheFolder) {
  testing::ProgramMachine machine;
  struct Row {
    std::string folder;
    std::string relative;
    size_t max_depth;
    std::string joined;  // empty: refused
  };
  // A max_depth of 0 sets no limit, since "x64/deep/driver.sys" passes with 0. A limit of 2
  // refuses the three-level "a/b/c". Climbs, absolute or rooted paths, device names, stream
  // suffixes and empty inputs are all refused.
  const Row rows[] = {
      {"C:\\Out", "a.txt", 0, "C:\\Out\\a.txt"},
      {"C:\\Out\\", "x64/deep/driver.sys", 0, "C:\\Out\\x64\\deep\\driver.sys"},
      {"C:\\Out\\", "x64/", 0, "C:\\Out\\x64\\"},
      {"C:\\Out\\", "a/b/c", 2, ""},
      {"C:\\Out\\", "../x.txt", 0, ""},
      {"C:\\Out\\", ".../.../.../x", 0, ""},
      {"C:\\Out\\", "sub/.. /x", 0, ""},
      {"C:\\Out\\", "C:\\x", 0, ""},
      {"C:\\Out\\", "\\x", 0, ""},
      {"C:\\Out\\", "NUL", 0, ""},
      {"C:\\Out\\", "a.txt:evil", 0, ""},
      {"C:\\Out\\", "", 0, ""},
      {"", "a.txt", 0, ""},
      // A folder named with climbs of its own is judged by where it really is.
      {"C:\\Out\\sub\\..", "a.txt", 0, "C:\\Out\\sub\\..\\a.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder + " + " + row.relative);
    EXPECT_EQ(JoinUnderFolder(row.folder, row.relative, row.max_depth), row.joined);
  }
  // FileUnderFolder takes only a bare file name. A backslash or "..." gives the empty refusal.
  EXPECT_EQ(FileUnderFolder("C:\\Work\\", "nvidia.zip.status"), "C:\\Work\\nvidia.zip.status");
  EXPECT_EQ(FileUnderFolder("C:\\Work\\", "a\\b.status"), "");
  EXPECT_EQ(FileUnderFolder("C:\\Work\\", "..."), "");
}

}  // namespace
}  // namespace tav
