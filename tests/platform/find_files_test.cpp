// FindFirstFile/FindNextFile over the virtual PC's folders: the patterns
// the program uses, with the dot rules of Windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "tests/support/system_kind.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Each test gets a fresh TempMachine whose C:\Drivers holds six five-byte files and a Sub folder
// containing inner.dul. The names vary in case, dots and extension length.
class FindFilesTest : public ::testing::Test {
 protected:
  testing::TempMachine pc_;
  void SetUp() override {
    for (const char* name : {"Video.DUL", "audio.dul", "net.dulx", "README", "a.b.dul", "setup.inf",
                             "Sub\\inner.dul"}) {
      pc_.WriteFile(std::string("C:\\Drivers\\") + name, "12345");
    }
  }
  void TearDown() override { SetCurrentDirectory("C:\\"); }

  // Returns just the names, in the order FindFiles gave them. A failed search is recorded as a
  // test failure.
  std::vector<std::string> Names(const std::string& pattern) {
    std::vector<FindData> found;
    int32_t error = 0;
    EXPECT_TRUE(FindFiles(pattern, &found, &error)) << pattern << ": error " << error;
    std::vector<std::string> names;
    for (const FindData& f : found)
      names.push_back(f.name);
    return names;
  }
};

struct PatternCase {
  const char* pattern;
  std::vector<std::string> names;  // in the order listed
  bool wine_differs = false;       // Wine's FindFirstFile answers otherwise
};

TEST_F(FindFilesTest, PatternsMatchAsOnWindows) {
  // Comparisons are of whole vectors, so order counts. The dot entries come first, then names
  // ordered without regard to case: "a.b.dul", "audio.dul", "net.dulx", "README", "setup.inf",
  // "Sub", "Video.DUL".
  const std::vector<std::string> all = {".",      "..",        "a.b.dul", "audio.dul", "net.dulx",
                                        "README", "setup.inf", "Sub",     "Video.DUL"};
  const PatternCase cases[] = {
      {"C:\\Drivers\\*.*", all},
      {"C:\\Drivers\\*", all},
      {"C:\\Drivers\\*.dul", {"a.b.dul", "audio.dul", "Video.DUL"}, true},
      {"C:\\drivers\\*.DUL", {"a.b.dul", "audio.dul", "Video.DUL"}, true},
      {"C:\\Drivers\\*.", {".", "..", "README", "Sub"}, true},
      {"C:\\Drivers\\.", {"."}, true},
      {"C:\\Drivers\\..", {".."}, true},
      {"C:\\Drivers\\vid*", {"Video.DUL"}},
      {"C:\\Drivers\\?????.dul", {"audio.dul", "Video.DUL"}},
      {"C:\\Drivers\\setup.inf", {"setup.inf"}},
      {"C:\\Drivers\\readme.*", {"README"}},
      {"C:/Drivers/Sub/*.dul", {"inner.dul"}},
      {"C:\\Drivers\\nothing*", {}},
  };
  std::string left_out;
  for (const PatternCase& c : cases) {
    // Rows where Wine differs are collected rather than checked. After every other row has run,
    // the test is marked skipped and the left-out patterns are named.
    if (c.wine_differs && testing::UnderWine()) {
      left_out += std::string(" ") + c.pattern;
      continue;
    }
    EXPECT_EQ(Names(c.pattern), c.names) << "pattern: " << c.pattern;
  }
  if (!left_out.empty())
    GTEST_SKIP() << "Wine's FindFirstFile matches short-name extensions, \"*.\" and the dot "
                    "entries otherwise than the virtual PC:"
                 << left_out;
}

// A drive root lists its folders but, unlike C:\Drivers, has no "." or ".." entries.
TEST_F(FindFilesTest, TheRootOfADriveHasNoDotEntries) {
  const std::vector<std::string> names = Names("C:\\*");
  EXPECT_THAT(names, Contains(::testing::ResultOf(FoldCase, "WINDOWS")));
  EXPECT_THAT(names, Contains("Drivers"));
  EXPECT_THAT(names, Not(Contains(".")));
  EXPECT_THAT(names, Not(Contains("..")));
}

TEST_F(FindFilesTest, RelativePatternsUseTheCurrentDirectory) {
  ASSERT_TRUE(SetCurrentDirectory("C:\\Drivers\\Sub"));
  // ".." is resolved against C:\Drivers\Sub, so the search looks in C:\Drivers, where setup.inf is
  // the only .inf file.
  EXPECT_EQ(Names("..\\*.inf"), std::vector<std::string>{"setup.inf"});
  EXPECT_EQ(Names("*.dul"), std::vector<std::string>{"inner.dul"});
}

TEST_F(FindFilesTest, EntriesCarrySizeAndAttributes) {
  ASSERT_TRUE(SetFileAttributes("C:\\Drivers\\setup.inf", file_attr::kReadOnly));
  std::vector<FindData> found;
  ASSERT_TRUE(FindFiles("C:\\Drivers\\s*", &found));
  // "s*" matches setup.inf and then Sub. setup.inf holds "12345", so its size is 5, and it carries
  // the read-only bit set just above.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "setup.inf");
  EXPECT_EQ(found[0].size, 5u);
  EXPECT_NE(found[0].attributes & file_attr::kReadOnly, 0u);
  EXPECT_EQ(found[0].attributes & file_attr::kDirectory, 0u);
  EXPECT_EQ(found[1].name, "Sub");
  EXPECT_NE(found[1].attributes & file_attr::kDirectory, 0u);
  // last_write_time is checked only against a fixed lower bound, not for an exact time.
  EXPECT_GT(found[0].last_write_time, 116444736000000000ull);
}

TEST_F(FindFilesTest, AMissingFolderFailsAndNoMatchIsAnEmptySuccess) {
  std::vector<FindData> found;
  int32_t error = 0;
  EXPECT_FALSE(FindFiles("C:\\NoSuchFolder\\*.*", &found, &error));
  EXPECT_EQ(error, win_error::kPathNotFound);
  if (testing::UnderWine())
    GTEST_SKIP() << "Wine's FindFirstFile lists a folder named with a trailing \"\\\"";
  // A folder ending in "\" names no files.
  EXPECT_FALSE(FindFiles("C:\\Drivers\\", &found, &error));
  EXPECT_EQ(error, win_error::kFileNotFound);
  EXPECT_TRUE(FindFiles("C:\\Drivers\\*.none", &found, &error));
  EXPECT_TRUE(found.empty());
}

// The names-only listing gives the same entries in the same order, each
// with its kind; a link to a folder is a folder.
TEST_F(FindFilesTest, NamesAndKindsListAsTheFullListingDoes) {
  // The link is made on the host through pc_.Host. Errors land in linked rather than throwing, so
  // a failure under Wine can end in a skip.
  std::error_code linked;
  std::filesystem::create_directory_symlink(pc_.Host("C:\\Drivers\\Sub"),
                                            pc_.Host("C:\\Drivers\\Linked"), linked);
  if (linked && testing::UnderWine())
    GTEST_SKIP() << "Wine makes no symbolic links to folders: " << linked.message();
  ASSERT_FALSE(linked) << linked.message();
  // For each pattern, FindFileNames must agree with FindFiles entry by entry, dot entries and
  // order included, and is_directory must equal the kDirectory bit.
  for (const char* pattern :
       {"C:\\Drivers\\*.*", "C:\\drivers\\*.DUL", "C:\\*", "C:\\Drivers\\*."}) {
    std::vector<FindData> full;
    std::vector<FoundName> names;
    ASSERT_TRUE(FindFiles(pattern, &full)) << pattern;
    ASSERT_TRUE(FindFileNames(pattern, &names)) << pattern;
    ASSERT_EQ(names.size(), full.size()) << pattern;
    for (size_t i = 0; i < full.size(); ++i) {
      EXPECT_EQ(names[i].name, full[i].name) << pattern;
      EXPECT_EQ(names[i].is_directory, (full[i].attributes & file_attr::kDirectory) != 0)
          << pattern << " " << full[i].name;
    }
  }
  std::vector<FoundName> names;
  ASSERT_TRUE(FindFileNames("C:\\Drivers\\L*", &names));
  ASSERT_EQ(names.size(), 1u);
  // Linked is a symbolic link, yet it must be reported as a folder.
  EXPECT_TRUE(names[0].is_directory);
  int32_t error = 0;
  EXPECT_FALSE(FindFileNames("C:\\NoSuchFolder\\*.*", &names, &error));
  EXPECT_EQ(error, win_error::kPathNotFound);
  // The names-only listing fails with the same errors as the full one: kPathNotFound for a missing
  // folder and kFileNotFound for a trailing backslash.
  EXPECT_FALSE(FindFileNames("C:\\Drivers\\", &names, &error));
  EXPECT_EQ(error, win_error::kFileNotFound);
}

}  // namespace
}  // namespace tav::platform
