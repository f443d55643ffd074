/*
 * Checks the in-memory INI store: parsing text, typed reads with fallbacks, writes that keep the
 * first order and spelling, case-blind key matching, appending raw lines, and saving to disk. Text
 * goes in through SetText, AppendLines or the Write calls and comes out through the Read calls,
 * GetText or UpdateFile. A store built with a path loads that file, and UpdateFile writes back to
 * it.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

TEST(IniFileTest, ParsesTheWayWorkFilesAreWritten) {
  TMemIniFile ini;
  // Lines before the first section are dropped, keys and values are trimmed, and comments and
  // blank lines are skipped. A line without '=' is kept only as a section value. A repeated
  // section merges into the first under its first spelling, and bare \n line ends work as well as
  // \r\n.
  ini.SetText(
      "orphan=ignored\r\n"
      "[Settings]\r\n"
      "  Program = Tavrolin \r\n"
      "; a comment\r\n"
      "\r\n"
      "Empty=\r\n"
      "no equals sign\r\n"
      "[settings]\r\n"
      "Windows=7\r\n"
      "[0]\n"
      "EnumKey=PCI\\VEN_8086&DEV_1C3A\\3&11583659&0&B0\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Settings", "0"}));
  EXPECT_EQ(ini.ReadString("SETTINGS", "program", "x"), "Tavrolin");
  EXPECT_EQ(ini.ReadString("Settings", "Empty", "x"), "") << "an empty value is not absent";
  EXPECT_EQ(ini.ReadString("Settings", "Missing", "x"), "x");
  EXPECT_EQ(ini.ReadInteger("settings", "Windows", 0), 7)
      << "a repeated section continues the first";
  EXPECT_EQ(ini.ReadSection("Settings"), (std::vector<std::string>{"Program", "Empty", "Windows"}));
  EXPECT_EQ(
      ini.ReadSectionValues("Settings"),
      (std::vector<std::string>{"Program=Tavrolin", "Empty=", "no equals sign", "Windows=7"}));
  EXPECT_EQ(ini.ReadString("0", "EnumKey", ""), "PCI\\VEN_8086&DEV_1C3A\\3&11583659&0&B0");
  EXPECT_FALSE(ini.SectionExists("orphan"));
}

TEST(IniFileTest, TypedReadsFallBackOnBadText) {
  TMemIniFile ini;
  ini.SetText(
      "[s]\nint=12\nhex=0x1F\nbad=12a\nbool1=1\nbool0=0\nboolx=yes\ndate=12-31-2014\nf=1,5\n");
  EXPECT_EQ(ini.ReadInteger("s", "int", -1), 12);
  // Hex text is accepted (0x1F gives 31) but 12a is not, so the fallback -1 comes back; yes is not
  // read as a boolean.
  EXPECT_EQ(ini.ReadInteger("s", "hex", -1), 31);
  EXPECT_EQ(ini.ReadInteger("s", "bad", -1), -1);
  EXPECT_TRUE(ini.ReadBool("s", "bool1", false));
  EXPECT_FALSE(ini.ReadBool("s", "bool0", true));
  EXPECT_TRUE(ini.ReadBool("s", "boolx", true)) << "unreadable keeps the fallback";
  TFormatSettings work;
  work.short_date_format = "mm-dd-yyyy";
  work.date_separator = '-';
  EXPECT_EQ(ini.ReadDate("s", "date", 0, work), 42004.0);
  // The text 12 does not fit mm-dd-yyyy, so the date fallback -3 is returned.
  EXPECT_EQ(ini.ReadDate("s", "int", -3, work), -3);
  TFormatSettings comma;
  comma.decimal_separator = ',';
  EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "f", 0, comma), 1.5);
}

TEST(IniFileTest, WritesKeepOrderAndCase) {
  TMemIniFile ini;
  ini.WriteString("Settings", "Program", "Tavrolin");
  ini.WriteBool("Settings", "x64", true);
  ini.WriteInteger("Errors", "Dump", 0);
  // A write whose section and key match existing ones in another case replaces the value but keeps
  // the first spelling. GetText ends each section with a blank line.
  ini.WriteString("settings", "PROGRAM", "Other");
  EXPECT_EQ(ini.GetText(),
            "[Settings]\r\nProgram=Other\r\nx64=1\r\n\r\n[Errors]\r\nDump=0\r\n\r\n");
  ini.DeleteKey("Settings", "program");
  ini.EraseSection("ERRORS");
  EXPECT_EQ(ini.GetText(), "[Settings]\r\nx64=1\r\n\r\n");
  EXPECT_FALSE(ini.ValueExists("Settings", "Program"));
}

TEST(IniFileTest, KeysMatchWithoutCaseWhateverTheirLettersAndLengths) {
  struct Row {
    const char* written;
    const char* asked;
    bool same;
  } rows[] = {
      {"DevDriverDate", "devdriverdate", true},
      {"DevDriverDate", "DevDriverDat", false},
      {"DevDriverDate", "DevDriverDateRaw", false},
      {"Key\u00e4", "KEY\u00c4", true},
      {"Key\u00e4", "KEY\u00c4X", false},
      {"Key\u00e4", "Key", false},
      {"K", "k", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.written) + " / " + row.asked);
    TMemIniFile ini;
    // Two other keys come first, so matching must pass over keys of other lengths. After the
    // write, a match leaves three keys and a miss adds a fourth.
    ini.SetText("[s]\r\nfirst=1\r\nlonger key=2\r\n" + std::string(row.written) + "=v\r\n");
    EXPECT_EQ(ini.ValueExists("s", row.asked), row.same);
    EXPECT_EQ(ini.ReadString("s", row.asked, "none"), row.same ? "v" : "none");
    ini.WriteString("s", row.asked, "w");
    EXPECT_EQ(ini.ReadSection("s").size(), row.same ? 3u : 4u);
  }
}

TEST(IniFileTest, AppendedLinesReadAsTheSameLinesOfAFile) {
  const std::vector<std::string> lines = {
      " Status = Success ", "", "; note", "Count=2", "no equals sign", "Key\u00c4=\u00e4"};
  TMemIniFile appended;
  appended.WriteString("12", "EnumKey", "PCI\\X");
  // Appended lines are trimmed and filtered like file lines, so the blank and comment lines are
  // gone and re-reading GetText gives the same text back.
  appended.AppendLines("12", lines);
  appended.AppendLines("12-drv-0", {"Winner=1"});
  TMemIniFile read;
  read.SetText(appended.GetText());
  EXPECT_EQ(appended.GetText(), read.GetText());
  EXPECT_EQ(appended.ReadSectionValues("12"),
            (std::vector<std::string>{"EnumKey=PCI\\X", "Status=Success", "Count=2",
                                      "no equals sign", "Key\u00c4=\u00e4"}));
  EXPECT_EQ(appended.ReadString("12", "status", ""), "Success");
  EXPECT_EQ(appended.ReadString("12", "key\u00e4", ""), "\u00e4") << "Latin-1 keys fold too";
  EXPECT_EQ(appended.ReadInteger("12-DRV-0", "winner", 0), 1);
}

TEST(IniFileTest, SavesInOnePieceInTheAnsiCodePage) {
  testing::TempMachine pc;
  const std::string path = "C:\\Users\\Alex\\AppData\\Roaming\\test.ini";
  TMemIniFile ini(path);
  ini.WriteString("0", "DeviceDesc", "Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD");  // "Café € 中"
  ASSERT_TRUE(ini.UpdateFile());
  // CP1252: é = E9, € = 80; the CJK character has no place there and becomes "?".
  EXPECT_EQ(pc.ReadFile(path), "[0]\r\nDeviceDesc=Caf\xE9 \x80 ?\r\n\r\n");
  EXPECT_FALSE(platform::FileExists(path + ".saving")) << "no temporary file is left";
  const TMemIniFile back(path);
  // Reading converts the saved code page back to UTF-8, and the lost character stays a question
  // mark.
  EXPECT_EQ(back.ReadString("0", "DeviceDesc", ""), "Caf\xC3\xA9 \xE2\x82\xAC ?");
}

TEST(IniFileTest, FailedSaveLeavesTheOldFile) {
  testing::TempMachine pc;
  const std::string path = "C:\\Users\\Alex\\AppData\\Roaming\\kept.ini";
  pc.WriteFile(path, "[a]\r\nb=1\r\n");
  TMemIniFile ini(path);
  ini.WriteString("a", "b", "2");
  // The temporary file's place is taken by a folder: the save cannot start.
  ASSERT_TRUE(platform::CreateDirectory(path + ".saving"));
  EXPECT_FALSE(ini.UpdateFile());
  // The failed save leaves the earlier contents untouched, and a file in a folder that does not
  // exist cannot be saved either.
  EXPECT_EQ(pc.ReadFile(path), "[a]\r\nb=1\r\n");
  EXPECT_FALSE(TMemIniFile("C:\\no\\such\\folder\\x.ini").UpdateFile());
}

}  // namespace
}  // namespace tav
