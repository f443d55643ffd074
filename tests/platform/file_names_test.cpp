/*
 * Checks the file-name rules by feeding them tables of inputs. One test gives single names to
 * FileNameFault and IsSafeFileName, and each name must produce the one listed fault, or kSafe. The
 * other test gives relative paths with a depth limit to IsSafeRelativePath. Each row runs under a
 * SCOPED_TRACE that names its input, so a failing row reports itself and the loop goes on to the
 * rest. The two name checks must agree: IsSafeFileName is expected to be true exactly for the rows
 * whose fault is kSafe.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::platform {
namespace {

// Names are raw bytes. A row can therefore hold an embedded NUL, built with an explicit length, or
// byte sequences that are not valid UTF-8.
struct NameRow {
  std::string name;
  NameFault fault;
};

TEST(FileNameRulesTest, EachRuleRefusesAndTheRestPass) {
  // The rows mark the edges of each rule. Device names match on the part before the first dot,
  // with trailing blanks ignored ("NUL .txt"). They never match a later part ("x.con") or a longer
  // stem ("COM10", "CONSOLE.txt", "nul_driver.inf"). "..a" passes while "..", "..." and ".. " do
  // not. 255 characters pass and 256 give kTooLong.
  const NameRow rows[] = {
      // Accepted: plain names, inner dots and blanks, extensions, non-ASCII.
      {"driver.sys", NameFault::kSafe},
      {"109_nvidia driver 9.18.zip", NameFault::kSafe},
      {"a.b.c", NameFault::kSafe},
      {".hidden", NameFault::kSafe},
      {"..a", NameFault::kSafe},
      {"CONSOLE.txt", NameFault::kSafe},
      {"COM10", NameFault::kSafe},
      {"LPT", NameFault::kSafe},
      {"nul_driver.inf", NameFault::kSafe},
      {"x.con", NameFault::kSafe},
      {"caf\xC3\xA9.inf", NameFault::kSafe},
      {"\xE9\xA9\xB1\xE5\x8A\xA8.sys", NameFault::kSafe},  // CJK
      {std::string(255, 'n'), NameFault::kSafe},
      // What Windows' normalisation turns into another name or a climb.
      {".", NameFault::kTrailingDotOrBlank},
      {"..", NameFault::kTrailingDotOrBlank},
      {"...", NameFault::kTrailingDotOrBlank},
      {"....", NameFault::kTrailingDotOrBlank},
      {".. ", NameFault::kTrailingDotOrBlank},
      {"... .", NameFault::kTrailingDotOrBlank},
      {"a.", NameFault::kTrailingDotOrBlank},
      {"a ", NameFault::kTrailingDotOrBlank},
      {" a", NameFault::kLeadingBlank},
      // Device names, with or without an extension, in any case.
      {"CON", NameFault::kDeviceName},
      {"con", NameFault::kDeviceName},
      {"Nul.txt", NameFault::kDeviceName},
      {"nul.tar.gz", NameFault::kDeviceName},
      {"NUL .txt", NameFault::kDeviceName},
      {"PRN", NameFault::kDeviceName},
      {"aux.inf", NameFault::kDeviceName},
      {"COM1", NameFault::kDeviceName},
      {"com9.sys", NameFault::kDeviceName},
      {"LPT1", NameFault::kDeviceName},
      {"lpt0.x", NameFault::kDeviceName},
      {"COM\xC2\xB9", NameFault::kDeviceName},
      {"LPT\xC2\xB3.txt", NameFault::kDeviceName},
      {"CONIN$", NameFault::kDeviceName},
      {"conout$.log", NameFault::kDeviceName},
      // Streams, drives, separators and the other forbidden characters.
      {"a.txt:stream", NameFault::kForbiddenCharacter},
      {"a.txt::$DATA", NameFault::kForbiddenCharacter},
      {"C:x", NameFault::kForbiddenCharacter},
      {"C:", NameFault::kForbiddenCharacter},
      {"a\\b", NameFault::kForbiddenCharacter},
      {"a/b", NameFault::kForbiddenCharacter},
      {"\\\\.\\PhysicalDrive0", NameFault::kForbiddenCharacter},
      {"\\\\?\\C:\\x", NameFault::kForbiddenCharacter},
      {"a<b", NameFault::kForbiddenCharacter},
      {"a>b", NameFault::kForbiddenCharacter},
      {"a\"b", NameFault::kForbiddenCharacter},
      {"a|b", NameFault::kForbiddenCharacter},
      {"a?b", NameFault::kForbiddenCharacter},
      {"*.sys", NameFault::kForbiddenCharacter},
      {std::string("a\0b", 3), NameFault::kControlCharacter},
      {"a\tb", NameFault::kControlCharacter},
      {"a\x1F", NameFault::kControlCharacter},
      // Characters the ANSI conversion turns into a separator, colon or dot.
      {"\xEF\xBC\x8E\xEF\xBC\x8E", NameFault::kLookAlike},  // fullwidth ".."
      {"a\xEF\xBC\x8F"
       "b",
       NameFault::kLookAlike},  // fullwidth "/"
      {"a\xEF\xBC\xBC"
       "b",
       NameFault::kLookAlike},  // fullwidth "\"
      {"a\xE2\x88\x95"
       "b",
       NameFault::kLookAlike},  // division slash
      {"a\xC2\xA5"
       "b",
       NameFault::kLookAlike},                  // yen sign
      {"\xE2\x80\xA5", NameFault::kLookAlike},  // two dot leader
      {"a\xEF\xBC\x9A"
       "b",
       NameFault::kLookAlike},  // fullwidth ":"
      // Bytes that are no text, and length.
      {"a\xFF"
       "b",
       NameFault::kInvalidUtf8},
      {"a\xC0\xAE", NameFault::kInvalidUtf8},      // overlong "."
      {"a\xED\xA0\x80", NameFault::kInvalidUtf8},  // a surrogate
      {"a\xE2\x82", NameFault::kInvalidUtf8},
      {std::string(256, 'n'), NameFault::kTooLong},
      {"", NameFault::kEmpty},
  };
  // Every row is checked even after one fails, because EXPECT is used rather than ASSERT.
  for (const NameRow& row : rows) {
    SCOPED_TRACE("name \"" + row.name + "\"");
    // The right side is wrapped in std::string, so the two fault texts are compared by content. A
    // mismatch then prints both fault names.
    EXPECT_EQ(NameFaultText(FileNameFault(row.name)), std::string(NameFaultText(row.fault)));
    // IsSafeFileName must be true for the kSafe rows only and false for every fault, so it cannot
    // drift from FileNameFault.
    EXPECT_EQ(IsSafeFileName(row.name), row.fault == NameFault::kSafe);
  }
}

// A path passes only if it is relative, every component is a safe name and it splits cleanly on
// either separator.
TEST(FileNameRulesTest, RelativePathsPassOnlyWithEveryComponentSafe) {
  struct Row {
    std::string path;
    size_t max_depth;
    bool safe;
  };
  // With max_depth 3, "a/b/c" (three components) passes and "a/b/c/d" (four) fails. A depth of 0
  // sets no limit, since "x64/deep/driver.sys" passes with it. A single trailing separator
  // ("x64/") is accepted, but an empty inner component ("a//b"), a lone "/", rooted,
  // drive-qualified and UNC paths are refused.
  const Row rows[] = {
      {"readme.txt", 0, true},
      {"x64/deep/driver.sys", 0, true},
      {"x64\\deep\\driver.sys", 0, true},
      {"x64/", 0, true},
      {"a/b/c", 3, true},
      {"a/b/c/d", 3, false},
      {"../x.txt", 0, false},
      {".../.../.../x", 0, false},
      {"a/.. /x", 0, false},
      {"a/... ./x", 0, false},
      {"a/./x", 0, false},
      {"/x.txt", 0, false},
      {"\\x.txt", 0, false},
      {"C:\\x.txt", 0, false},
      {"C:x.txt", 0, false},
      {"a//b", 0, false},
      {"a\\\\b", 0, false},
      {"a/CON/b", 0, false},
      {"a/b:ads", 0, false},
      {"//server/share/x", 0, false},
      {"", 0, false},
      {"/", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("path \"" + row.path + "\" depth " + std::to_string(row.max_depth));
    EXPECT_EQ(IsSafeRelativePath(row.path, row.max_depth), row.safe);
  }
}

}  // namespace
}  // namespace tav::platform
