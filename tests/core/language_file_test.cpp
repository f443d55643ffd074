// The language lookup: the file of the chosen language from the program
// folder, read as UTF-8, each text with its English default.
#include <gtest/gtest.h>

#include "core/folders.h"
#include "core/language_file.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

TEST(LanguageFileTest, NumbersWithoutAFileAreEnglish) {
  const struct {
    int number;
    const char* file;
    int effective;
  } kCases[] = {
      {1, "English.ini", 1},     {2, "French.ini", 2},     {9, "Swedish.ini", 9},
      {14, "Norwegian.ini", 14}, {15, "English.ini", 1},   {16, "English.ini", 1},
      {19, "English.ini", 1},    {20, "Japanese.ini", 20}, {23, "Arabic.ini", 23},
      {24, "English.ini", 1},    {0, "English.ini", 1},    {-3, "English.ini", 1},
  };
  // Numbers 15, 16, 19, 24 and anything below 1 map to English.ini and count as language 1; the
  // other listed numbers keep their own file and number.
  for (const auto& c : kCases) {
    EXPECT_EQ(LanguageFileName(c.number), c.file) << "language " << c.number;
    EXPECT_EQ(EffectiveLanguageNumber(c.number), c.effective) << "language " << c.number;
  }
}

class LanguageFileOnPcTest : public ::testing::Test {
 protected:
  // Folders are reset and resolved again so that GetFolders().program names this test's PC; pc_ is
  // already built when SetUp runs.
  void SetUp() override {
    ResetFolders();
    ResolveFixedFolders();
  }
  testing::TempMachine pc_;
};

TEST_F(LanguageFileOnPcTest, TextsComeFromTheFileAndDefaultsFillTheGaps) {
  // No byte-order mark: the file is UTF-8 all the same.
  pc_.WriteFile(GetFolders().program + "German.ini",
                "[Panel3]\r\nSkipped=Übersprungen\r\nTwoLines=Erste\\nZweite\r\nEmpty=\r\n");
  const LanguageFile german = LanguageFile::Open(GetFolders().program, 3);
  EXPECT_EQ(german.number(), 3);
  EXPECT_EQ(german.ReadString("Panel3", "Skipped", "Skipped"), "Übersprungen");
  EXPECT_EQ(german.ReadString("panel3", "SKIPPED", "Skipped"), "Übersprungen");
  // A \n written in the file reads back as a line break, and an empty value wins over the default.
  // Keys or sections missing from the file fall back to the given English text.
  EXPECT_EQ(german.ReadString("Panel3", "TwoLines", ""), "Erste\nZweite");
  EXPECT_EQ(german.ReadString("Panel3", "Empty", "Default"), "");
  EXPECT_EQ(german.ReadString("Panel3", "Restored", "Restored"), "Restored");
  EXPECT_EQ(german.ReadString("Panel4", "Pending", "Pending"), "Pending");
  EXPECT_EQ(german.Text({"Panel3", "Skipped", "Skipped"}), "Übersprungen");
}

TEST_F(LanguageFileOnPcTest, AMissingFileGivesEveryDefault) {
  const LanguageFile french = LanguageFile::Open(GetFolders().program, 2);
  EXPECT_EQ(french.ReadString("Panel3", "Skipped", "Skipped"), "Skipped");
  // A default-built file has no texts and reports language 1.
  const LanguageFile none;
  EXPECT_EQ(none.ReadString("Buttons", "Yes", "Yes"), "Yes");
  EXPECT_EQ(none.number(), 1);
}

TEST_F(LanguageFileOnPcTest, TheProgramsFileFollowsTheLanguageSetting) {
  pc_.WriteFile(GetFolders().program + "English.ini", "\xEF\xBB\xBF[Buttons]\r\nYes=Yes!\r\n");
  pc_.WriteFile(GetFolders().program + "Danish.ini", "\xEF\xBB\xBF[Buttons]\r\nYes=Ja\r\n");
  // OpenForProgram reads the Language value from the settings key, so 7 opens Danish.ini. Language
  // 16 falls back to English, so English.ini's Yes! wins over the default. A leading UTF-8
  // byte-order mark is skipped in both files.
  RegWriteInteger(kSettingsRoot, kSettingsKey, "Language", 7);
  EXPECT_EQ(LanguageFile::OpenForProgram().ReadString("Buttons", "Yes", "Yes"), "Ja");
  RegWriteInteger(kSettingsRoot, kSettingsKey, "Language", 16);
  const LanguageFile english = LanguageFile::OpenForProgram();
  EXPECT_EQ(english.number(), 1);
  EXPECT_EQ(english.ReadString("Buttons", "Yes", "Yes"), "Yes!");
}

}  // namespace
}  // namespace tav
