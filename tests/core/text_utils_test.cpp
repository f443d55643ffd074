/*
 * Tests the text helpers with literal inputs and expected results: trimming, whole-string integer
 * parsing, file name parts and replacement.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(TextUtilsTest, TrimRemovesBlanksAndControlCharacters) {
  EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
  EXPECT_EQ(Trim(""), "");
  // Control characters such as 0x01 and 0x1F count as blanks. TrimLeft and TrimRight each cut one
  // end only.
  EXPECT_EQ(TrimLeft("\x01x "), "x ");
  EXPECT_EQ(TrimRight(" x\x1f"), " x");
}

TEST(TextUtilsTest, TryStrToIntAcceptsOnlyWholeNumbers) {
  struct Row {
    const char* text;
    bool ok;
    int64_t value;
  };
  // Both "$" and "0x" mark hexadecimal, so "$1F" gives 31 and "0x10" gives 16. Any blank, fraction
  // or lone sign is refused. A value past the 64-bit range fails, while both exact limits parse.
  const Row rows[] = {
      {"0", true, 0},
      {"-12", true, -12},
      {"+7", true, 7},
      {"$1F", true, 31},
      {"0x10", true, 16},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1.5", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"99999999999999999999", false, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
  };
  for (const Row& row : rows) {
    int64_t value = 0;
    EXPECT_EQ(TryStrToInt(row.text, &value), row.ok) << "text: '" << row.text << "'";
    // The value is compared only for accepted rows.
    if (row.ok) {
      EXPECT_EQ(value, row.value) << "text: '" << row.text << "'";
    }
  }
}

TEST(TextUtilsTest, FileNameParts) {
  EXPECT_EQ(ExtractFileName("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(ExtractFilePath("C:\\a\\b.txt"), "C:\\a\\");
  // The dot in the folder name does not count, so a name without a dot of its own has no
  // extension.
  EXPECT_EQ(ExtractFileExt("C:\\a.d\\b"), "");
  EXPECT_EQ(ExtractFileExt("b.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("C:\\x\\Drivers64.db", ".prev"), "C:\\x\\Drivers64.prev");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\x"), "C:\\x\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\x\\"), "C:\\x");
}

TEST(TextUtilsTest, ReplaceAllIgnoreCaseKeepsTheRest) {
  // The match ignores case: both the leading "c:" and the later "C:" are replaced, and the rest
  // keeps its case.
  EXPECT_EQ(ReplaceAllIgnoreCase("c:\\Windows\\C:x", "C:", "\\Device\\Hd"),
            "\\Device\\Hd\\Windows\\\\Device\\Hdx");
  // Matches are replaced left to right without overlap, so "&&&" becomes "&" followed by the one
  // "&" that was left over.
  EXPECT_EQ(ReplaceAll("a&&b&&&c", "&&", "&"), "a&b&&c");
}

}  // namespace
}  // namespace tav
