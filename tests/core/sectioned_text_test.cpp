// The scan's large work files written as whole sections: the text a
// TMemIniFile reads back line for line, sections found again by name.
#include "core/sectioned_text.h"

#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// AddLine trims each line and drops empty lines and ";" comments. AddValue trims the value but
// keeps an empty one as "Empty=". Lines end in CRLF, and each section closes with a blank line.
TEST(SectionedTextTest, LinesAreKeptAsAnIniFileKeepsThem) {
  SectionedText text;
  text.BeginSection("5");
  text.AddLine("  DeviceDescRaw = Intel(R) Network ");
  text.AddLine("no equals sign");
  text.AddLine("");
  text.AddLine("; a comment");
  text.AddValue("Rank", int64_t{-12});
  text.AddValue("Description", " Driver package \t");
  text.AddValue("Empty", "");
  text.BeginSection("5-drv-0");
  text.AddValue("Winner", "1");
  const std::string expected =
      "[5]\r\nDeviceDescRaw=Intel(R) Network\r\nno equals sign\r\nRank=-12\r\n"
      "Description=Driver package\r\nEmpty=\r\n\r\n[5-drv-0]\r\nWinner=1\r\n\r\n";
  EXPECT_EQ(text.Text(), expected);

  // Reading the text back with TMemIniFile gives the same section lines, so files built this way
  // read as if written by the ini file.
  TMemIniFile ini;
  ini.SetText(text.Text());
  EXPECT_EQ(ini.ReadSectionValues("5"),
            (std::vector<std::string>{"DeviceDescRaw=Intel(R) Network", "no equals sign",
                                      "Rank=-12", "Description=Driver package", "Empty="}));
  EXPECT_EQ(ini.ReadString("5-drv-0", "Winner", ""), "1");
}

TEST(SectionedTextTest, SectionsAreFoundByName) {
  SectionedText text;
  // Nothing counts as a section until BeginSection is called.
  EXPECT_FALSE(text.HasSections());
  text.BeginSection("1");
  text.AddValue("Count", int64_t{2});
  text.AddValue("CountOther", "x");
  text.BeginSection("1-drv-0");
  text.AddValue("Version", "1.0");
  EXPECT_TRUE(text.HasSections());
  EXPECT_TRUE(text.SectionExists("1-drv-0"));
  EXPECT_FALSE(text.SectionExists("2"));
  // SectionLines gives a section's lines without its header or closing blank line. An unknown
  // section gives an empty string.
  EXPECT_EQ(text.SectionLines("1"), "Count=2\r\nCountOther=x\r\n");
  EXPECT_EQ(text.SectionLines("1-drv-0"), "Version=1.0\r\n") << "the open section too";
  EXPECT_EQ(text.SectionLines("2"), "");
  EXPECT_EQ(text.ReadValue("1", "Count"), "2");
  EXPECT_EQ(text.ReadValue("1", "Coun"), "") << "a key is matched whole";
  EXPECT_EQ(text.ReadValue("1", "COUNT"), "2") << "keys are read without regard to case";
  EXPECT_EQ(text.ReadValue("2", "Count"), "");
  // A moved text keeps its open section; the moved-from one starts anew.
  SectionedText moved = std::move(text);
  moved.AddValue("Date", "5/1/2014");
  EXPECT_EQ(moved.SectionLines("1-drv-0"), "Version=1.0\r\nDate=5/1/2014\r\n");
  text = SectionedText();
  text.BeginSection("x");
  EXPECT_EQ(text.Text(), "[x]\r\n\r\n");
}

TEST(SectionedTextTest, SavedInTheAnsiCodePageInOnePiece) {
  testing::TempMachine pc;
  pc.WriteFile("C:\\Work\\Devices.ini", "");
  SectionedText text("C:\\Work\\DevicesPlus.ini");
  text.BeginSection("1");
  // The UTF-8 text is stored in the ANSI code page. Each two-byte UTF-8 character becomes one byte
  // in the file, and TMemIniFile turns it back into the same UTF-8 text.
  text.AddValue("DeviceDescRaw", "Contr\xC3\xB4leur r\xC3\xA9seau");  // UTF-8
  ASSERT_TRUE(text.UpdateFile());
  EXPECT_EQ(pc.ReadFile("C:\\Work\\DevicesPlus.ini"),
            "[1]\r\nDeviceDescRaw=Contr\xF4leur r\xE9seau\r\n\r\n");
  EXPECT_EQ(TMemIniFile("C:\\Work\\DevicesPlus.ini").ReadString("1", "DeviceDescRaw", ""),
            "Contr\xC3\xB4leur r\xC3\xA9seau");
  // The virtual PC has no Q: drive, so UpdateFile fails and reports a non-zero error code.
  SectionedText nowhere("Q:\\Work\\DevicesPlus.ini");
  nowhere.BeginSection("1");
  int32_t error = 0;
  EXPECT_FALSE(nowhere.UpdateFile(&error));
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace tav
