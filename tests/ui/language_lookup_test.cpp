// The language lookup with broken input: a language file that is missing,
// empty, cut in half or not UTF-8, and a language setting of the wrong type.
// Every case gives texts (the English ones where the file has none), never a
// crash or an empty caption.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/folders.h"
#include "core/language_file.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "platform/registry.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

std::string German() {
  std::ifstream in(std::string(TAVROLIN_LANGUAGE_DIR) + "/German.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LanguageLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFolders();
    ResolveFixedFolders();
  }
  void Install(const std::string& bytes) {
    pc_.WriteFile(GetFolders().program + "German.ini", bytes);
  }
  LanguageFile Open() const { return LanguageFile::Open(GetFolders().program, 3); }

  testing::TempMachine pc_;
};

TEST_F(LanguageLookupTest, BrokenFilesGiveTheEnglishTexts) {
  const std::string german = German();
  ASSERT_GT(german.size(), 1000u);
  // A cut inside a multi-byte character of the first half.
  size_t cut = german.size() / 2;
  while (cut > 0 && (static_cast<unsigned char>(german[cut]) & 0xC0) != 0x80)
    --cut;
  const struct {
    const char* name;
    bool installed;
    std::string bytes;
    const char* close;  // the first section's text
  } kCases[] = {
      {"missing", false, "", "Close"},
      {"empty", true, "", "Close"},
      {"only a byte-order mark", true, "\xEF\xBB\xBF", "Close"},
      {"cut in half", true, german.substr(0, cut),
       "Schlie\xC3\x9F"
       "en"},
      {"not UTF-8", true,
       "[Buttons]\r\nClose=Schlie\xDF"
       "en\r\n[Engine]\r\nUnknown=Unbek\xE4nnt\r\n",
       "Close"},
      {"not INI", true, std::string("\x00\x01\x02garbage\xFF\xFE", 12), "Close"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::remove(pc_.Host(GetFolders().program + "German.ini").c_str());
    if (c.installed)
      Install(c.bytes);
    const LanguageFile file = Open();
    EXPECT_EQ(file.number(), 3);
    // The last section of the file is gone from a file cut in half.
    EXPECT_EQ(file.ReadString("Welcome", "Reason2", "(English)"), "(English)");
    EXPECT_EQ(file.ReadString("Buttons", "Close", "Close"), c.close);
    EXPECT_EQ(file.ReadString("Engine", "Unknown", "Unknown"), "Unknown");
  }
}

TEST_F(LanguageLookupTest, AFileCutInHalfKeepsItsFirstHalf) {
  const std::string german = German();
  Install(german.substr(0, german.size() / 2));
  EXPECT_EQ(Open().ReadString("Actions", "Settings", "Settings"), "Einstellungen");
}

TEST_F(LanguageLookupTest, LanguageSettingOfTheWrongTypeIsEnglish) {
  Install(German());
  const struct {
    const char* name;
    platform::RegValue value;
    int number;
  } kCases[] = {
      {"a number", platform::RegValue::Dword(3), 3},
      {"text", platform::RegValue::String("3"), 1},
      {"binary", platform::RegValue::Binary({3, 0, 0, 0}), 1},
      {"no file", platform::RegValue::Dword(16), 1},
      {"negative", platform::RegValue::Dword(0xFFFFFFFF), 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(kSettingsRoot, kSettingsKey), 0);
    key.SetValue("Language", c.value);
    const LanguageFile file = LanguageFile::OpenForProgram();
    EXPECT_EQ(file.number(), c.number);
    EXPECT_EQ(file.ReadString("Actions", "Settings", "Settings"),
              c.number == 3 ? "Einstellungen" : "Settings");
  }
}

}  // namespace
}  // namespace tav
