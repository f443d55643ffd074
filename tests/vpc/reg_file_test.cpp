// Registry files (.reg): what an export writes, and that an import brings
// back every value exactly, applies deletions and refuses broken files whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/win_errors.h"
#include "tests/support/temp_machine.h"
#include "vpc/registry/reg_file.h"

namespace tav::vpc {
namespace {

using platform::RegAccess;
using platform::RegistryKey;
using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

using ::testing::HasSubstr;
namespace err = win_error;

// All fixture keys live under HKEY_CURRENT_USER below this path.
constexpr const char* kKey = "Software\\Tavrolin\\Export";

// Splits on '\n' only, so each line of CRLF text keeps its trailing '\r'; the wrapping test counts
// that '\r' in its expected lines and sizes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

struct NamedValue {
  std::string name;
  RegValue value;
};

// One value of each shape an export has to carry: the default value, quotes and backslashes in a
// name, non-ASCII text, empty data, every typed form, 300 bytes long enough to wrap, and data
// whose size does not match its type. The round trip has to give back each one's type and bytes
// exactly.
std::vector<NamedValue> EveryKindOfValue() {
  std::vector<uint8_t> long_bytes;
  // The cast keeps i*7 modulo 256, so the bytes vary; for example i = 40 gives 280, stored as 24.
  for (int i = 0; i < 300; ++i)
    long_bytes.push_back(static_cast<uint8_t>(i * 7));
  return {
      {"", RegValue::String("default")},
      {"Path", RegValue::String("C:\\Program Files (x86)\\Tavrolin")},
      {"Say \"hi\"\\now", RegValue::String("quote \" and backslash \\")},
      {"Unicode", RegValue::String("Grüße ✓")},
      {"Empty", RegValue::String("")},
      {"Expand", RegValue::String("%SystemRoot%\\inf", RegType::kExpandSz)},
      {"Multi", RegValue::MultiString({"one", "two words", "drei"})},
      {"Dword", RegValue::Dword(0x2A)},
      {"Qword", RegValue::Qword(0x0123456789ABCDEFull)},
      {"Binary", RegValue::Binary(long_bytes)},
      {"NoBytes", RegValue::Binary({})},
      {"None", RegValue{RegType::kNone, {0xAB}}},
      {"ShortDword", RegValue{RegType::kDword, {1, 2}}},
      {"Unterminated", RegValue{RegType::kSz, {'a', 0}}},
  };
}

// Each test gets a fresh machine in pc_. The helpers work under HKEY_CURRENT_USER and fail the
// test when a registry call does not return kSuccess.
class RegFileTest : public ::testing::Test {
 protected:
  testing::TempMachine pc_;

  // Create is given the whole path, so Sub\Deeper is made together with the keys above it.
  void Write(const std::string& path, const std::vector<NamedValue>& values) {
    RegistryKey key;
    ASSERT_EQ(key.Create(RegRoot::kCurrentUser, path), err::kSuccess);
    for (const NamedValue& v : values)
      ASSERT_EQ(key.SetValue(v.name, v.value), err::kSuccess);
  }
  // Returns the .reg text, or an empty string when the export fails; the failure is recorded along
  // with the exporter's message.
  std::string Export(const std::string& path) {
    std::string text, error;
    EXPECT_TRUE(ExportRegText(RegRoot::kCurrentUser, path, &text, &error)) << error;
    return text;
  }
  // Opens the parent with full access and removes the child named there together with everything
  // below it.
  void DeleteTree(const std::string& parent, const std::string& name) {
    RegistryKey key;
    ASSERT_EQ(key.Open(RegRoot::kCurrentUser, parent, RegAccess::kAll), err::kSuccess);
    ASSERT_EQ(key.DeleteTree(name), err::kSuccess);
  }
  // True only when the key can be opened for reading.
  bool Exists(const std::string& path) {
    RegistryKey key;
    return key.Open(RegRoot::kCurrentUser, path, RegAccess::kRead) == err::kSuccess;
  }
};

TEST_F(RegFileTest, AnExportImportsBackToTheSameBytes) {
  Write(kKey, EveryKindOfValue());
  Write(std::string(kKey) + "\\Sub\\Deeper", {{"Leaf", RegValue::Dword(7)}});
  const std::string text = Export(kKey);
  // The tree is removed before the import, so the values found afterwards can only have come from
  // the text.
  DeleteTree("Software\\Tavrolin", "Export");

  std::string error;
  ASSERT_TRUE(ImportRegText(text, &error)) << error;
  RegistryKey key;
  ASSERT_EQ(key.Open(RegRoot::kCurrentUser, kKey, RegAccess::kRead), err::kSuccess);
  // Compares the stored type and raw bytes, not an interpreted value, so the short DWORD and the
  // REG_NONE byte are checked as stored.
  for (const NamedValue& v : EveryKindOfValue()) {
    SCOPED_TRACE("value \"" + v.name + "\"");
    RegValue read;
    ASSERT_EQ(key.QueryValue(v.name, &read), err::kSuccess);
    EXPECT_EQ(read.type, v.value.type);
    EXPECT_EQ(read.data, v.value.data);
  }
  RegistryKey leaf;
  ASSERT_EQ(key.OpenSubKey("Sub\\Deeper", RegAccess::kRead, &leaf), err::kSuccess);
  RegValue read;
  ASSERT_EQ(leaf.QueryValue("Leaf", &read), err::kSuccess);
  EXPECT_EQ(read.AsDword(), 7u);
  // And a second export of the imported key says the same.
  EXPECT_EQ(Export(kKey), text);
}

TEST_F(RegFileTest, AnExportIsWrittenAsRegeditWritesIt) {
  Write(kKey, {{"", RegValue::String("default")},
               {"Path", RegValue::String("C:\\Program Files\\Tavrolin")},
               {"Count", RegValue::Dword(42)},
               {"Big", RegValue::Qword(0x0123456789ABCDEFull)},
               {"List", RegValue::MultiString({"a"})},
               {"Env", RegValue::String("%", RegType::kExpandSz)}});
  Write(std::string(kKey) + "\\Sub", {});
  // The expected text shows each rule. "@" stands for the default value. Backslashes are doubled
  // inside strings. 42 becomes dword:0000002a. The QWORD is listed as hex(b) bytes in
  // little-endian order. Multi-strings and expandable strings are UTF-16LE bytes with their
  // terminators: "a" becomes 61,00 followed by 00,00,00,00. The empty subkey still gets its own
  // section, and every section ends with a blank line.
  EXPECT_EQ(Export(kKey),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Tavrolin\\Export]\r\n"
            "@=\"default\"\r\n"
            "\"Path\"=\"C:\\\\Program Files\\\\Tavrolin\"\r\n"
            "\"Count\"=dword:0000002a\r\n"
            "\"Big\"=hex(b):ef,cd,ab,89,67,45,23,01\r\n"
            "\"List\"=hex(7):61,00,00,00,00,00\r\n"
            "\"Env\"=hex(2):25,00,00,00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Tavrolin\\Export\\Sub]\r\n"
            "\r\n");
}

// Each byte takes three characters, "ab,", so n bytes take 3n characters.
std::string HexBytes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "ab,";
  return text;
}

TEST_F(RegFileTest, LongHexDataWrapsAtEightyColumns) {
  Write(kKey, {{"Bin", RegValue::Binary(std::vector<uint8_t>(100, 0xAB))}});
  const std::vector<std::string> lines = Lines(Export(kKey));
  // Nine lines: header, blank line, key, five lines for the value, then the closing blank line.
  ASSERT_EQ(lines.size(), 9u);
  // Each line holds 80 characters at most, its "\" included; continuation
  // lines start with two blanks. 100 bytes: 23 on the first line, 25 on the
  // next three and the last 2.
  EXPECT_EQ(lines[3], "\"Bin\"=hex:" + HexBytes(23) + "\\\r");
  for (size_t i = 4; i < 7; ++i)
    EXPECT_EQ(lines[i], "  " + HexBytes(25) + "\\\r") << i;
  EXPECT_EQ(lines[7], "  ab,ab\r");
  // "\"Bin\"=hex:" is 10 characters, plus 23 × 3 = 69, plus the backslash, makes 80; the 81st
  // character is the '\r' that Lines keeps.
  EXPECT_EQ(lines[3].size(), 81u);
}

// Gone has a subkey of its own, so "[-...]" has to remove a whole tree, while the sibling Stays
// and the value Keep must survive.
TEST_F(RegFileTest, AnImportAppliesDeletionsOfKeysAndValues) {
  Write(kKey, {{"Keep", RegValue::Dword(1)}, {"Old", RegValue::Dword(2)}});
  Write(std::string(kKey) + "\\Gone\\Below", {{"x", RegValue::Dword(3)}});
  Write(std::string(kKey) + "\\Stays", {});
  std::string error;
  ASSERT_TRUE(
      ImportRegText("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[-HKEY_CURRENT_USER\\Software\\Tavrolin\\Export\\Gone]\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\Tavrolin\\Export]\r\n"
                    "\"Old\"=-\r\n"
                    "\"New\"=\"added\"\r\n",
                    &error))
      << error;
  RegistryKey key;
  ASSERT_EQ(key.Open(RegRoot::kCurrentUser, kKey, RegAccess::kRead), err::kSuccess);
  RegValue v;
  // A value deleted with "=-" reads back as kFileNotFound.
  EXPECT_EQ(key.QueryValue("Old", &v), err::kFileNotFound);
  EXPECT_EQ(key.QueryValue("Keep", &v), err::kSuccess);
  ASSERT_EQ(key.QueryValue("New", &v), err::kSuccess);
  EXPECT_EQ(v.AsString(), "added");
  EXPECT_FALSE(Exists(std::string(kKey) + "\\Gone"));
  EXPECT_TRUE(Exists(std::string(kKey) + "\\Stays"));
}

TEST_F(RegFileTest, ABrokenFileChangesNothingAndNamesTheLine) {
  // A bad type, a bad or empty hex(...) type, a DWORD over eight digits, a DWORD that is not hex,
  // a bad hex byte, a name without its closing quote, and an unknown root.
  const char* broken[] = {
      "\"Value\"=nonsense",        "\"Value\"=hex(zz):00",     "\"Value\"=hex():00",
      "\"Value\"=dword:123456789", "\"Value\"=dword:xyz",      "\"Value\"=hex:0g",
      "\"Unterminated=\"x\"",      "[HKEY_NOWHERE\\Software]",
  };
  for (const char* line : broken) {
    SCOPED_TRACE(line);
    // The broken line always comes fifth, after the header, the blank line, the key and "First".
    const std::string text = std::string("Windows Registry Editor Version 5.00\r\n\r\n") +
                             "[HKEY_CURRENT_USER\\Software\\Tavrolin\\Partial]\r\n" +
                             "\"First\"=\"written before the broken line\"\r\n" + line + "\r\n";
    std::string error;
    EXPECT_FALSE(ImportRegText(text, &error));
    EXPECT_THAT(error, HasSubstr("line 5"));
    // Even the key and "First", which come before the broken line, are missing, so the whole file
    // is checked before anything is written.
    EXPECT_FALSE(Exists("Software\\Tavrolin\\Partial"));
  }
}

TEST_F(RegFileTest, AFileWithoutTheHeaderIsNotARegistryFile) {
  std::string error;
  // Text without the version header is refused, empty text included, and nothing named in it is
  // created.
  EXPECT_FALSE(ImportRegText("[HKEY_CURRENT_USER\\Software\\X]\r\n", &error));
  EXPECT_FALSE(ImportRegText("", &error));
  EXPECT_FALSE(Exists("Software\\X"));
}

TEST_F(RegFileTest, ARootKeyIsNeverDeleted) {
  Write(kKey, {{"Keep", RegValue::Dword(1)}});
  std::string error;
  // The import succeeds, but the deletion of the root is not carried out, so kKey is still there
  // afterwards.
  ASSERT_TRUE(
      ImportRegText("Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER]\r\n", &error))
      << error;
  EXPECT_TRUE(Exists(kKey));
}

TEST_F(RegFileTest, AnOrdinaryUserCannotImportIntoTheMachineKeys) {
  testing::TempMachine user({{"os", {{"admin", false}}}});
  std::string error;
  EXPECT_FALSE(
      ImportRegText("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavrolin]\r\n\"a\"=\"b\"\r\n",
                    &error));
  // The refusal names the denial in its message.
  EXPECT_THAT(error, HasSubstr("denied"));
}

TEST(RegFileEncodingTest, FilesAreUtf16WithAByteOrderMarkAndOlderFormsAreRead) {
  testing::TempMachine pc;
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Grüße]\r\n";
  const std::string bytes = EncodeRegFile(text);
  ASSERT_GE(bytes.size(), 4u);
  // The std::string length constructor is needed here because the literal holds a NUL byte. The
  // expected start is the FF FE byte order mark followed by "W" in UTF-16LE.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE"
                                            "W\0",
                                            4));
  EXPECT_EQ(DecodeRegFile(bytes), text);
  // A UTF-8 file with an EF BB BF mark decodes to the same text.
  EXPECT_EQ(DecodeRegFile("\xEF\xBB\xBF" + text), text);
  // REGEDIT4 files are in the ANSI code page (1252: E9 is "é").
  EXPECT_EQ(DecodeRegFile("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Caf\xE9]\r\n"),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Café]\r\n");
  std::string error;
  ASSERT_TRUE(ImportRegText(DecodeRegFile("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Caf\xE9]\r\n"
                                          "\"v\"=\"1\"\r\n"),
                            &error))
      << error;
  RegistryKey key;
  // The key written as "Café" opens as "café", so key names compare without case, the accented
  // letter included.
  EXPECT_EQ(key.Open(RegRoot::kCurrentUser, "café", RegAccess::kRead), err::kSuccess);
}

}  // namespace
}  // namespace tav::vpc
