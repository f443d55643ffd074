// The language files that ship beside the program. Every visible text is
// looked up in the file of the chosen language with its English text as the
// default, so a file that the program's reader misreads, a key that is
// missing, an empty text or a lost placeholder shows up in the window as a
// wrong or broken text. Each file is checked against English.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/text_utils.h"
#include "platform/text.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// The language numbers of the settings and their files.
struct LanguageFile {
  int number;
  const char* name;
};
constexpr LanguageFile kLanguageFiles[] = {
    {1, "English.ini"},  {2, "French.ini"},     {3, "German.ini"},    {4, "Spanish.ini"},
    {5, "Italian.ini"},  {6, "Portuguese.ini"}, {7, "Danish.ini"},    {8, "Dutch.ini"},
    {9, "Swedish.ini"},  {10, "Polish.ini"},    {11, "Russian.ini"},  {12, "Brazilian.ini"},
    {13, "Finnish.ini"}, {14, "Norwegian.ini"}, {20, "Japanese.ini"}, {21, "Chinese.ini"},
    {22, "Czech.ini"},   {23, "Arabic.ini"},
};

std::string Row(const LanguageFile& file) {
  return std::string(file.name) + " (language " + std::to_string(file.number) + ")";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SourceBytes(const LanguageFile& file) {
  return ReadHostFile(std::string(TAVROLIN_LANGUAGE_DIR) + "/" + file.name);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// npos when valid, else the offset of the first bad byte.
size_t FirstInvalidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2, code = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, code = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, code = b & 0x07, minimum = 0x10000;
    } else {
      return i;
    }
    if (i + length > text.size())
      return i;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80)
        return i;
      code = (code << 6) | (c & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return i;
    i += length;
  }
  return std::string_view::npos;
}

// Lines that the program's reader would take for something other than what
// the translator meant: text outside a section, a line that is neither a
// note, a section nor "key=text", a section or key given twice (the reader
// answers the first and hides the second).
std::vector<std::string> SyntaxProblems(std::string_view text) {
  std::vector<std::string> problems;
  std::set<std::string> sections;
  std::set<std::string> keys;
  bool in_section = false;
  int number = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    const std::string_view line = TrimView(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty() || line[0] == ';')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      in_section = true;
      keys.clear();
      if (!sections.insert(FoldCase(line)).second)
        problems.push_back(where + "section given twice: " + std::string(line));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || TrimView(line.substr(0, eq)).empty()) {
      problems.push_back(where + "not a key=text line: " + std::string(line));
    } else if (!in_section) {
      problems.push_back(where + "key outside a section: " + std::string(line));
    } else if (!keys.insert(FoldCase(TrimView(line.substr(0, eq)))).second) {
      problems.push_back(where + "key given twice: " + std::string(line));
    }
  }
  return problems;
}

// What a caller fills in or expands, in order: "%s", "%d" (and any other
// "%" sequence), XX and YY, the line-break escape "\n" (and any other "\"
// sequence), the ampersand escape "&&" and a lone "&" (a mnemonic).
std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if ((rest[0] == '%' || rest[0] == '\\') && rest.size() > 1) {
      found.emplace_back(rest.substr(0, 2));
      ++i;
    } else if (rest.starts_with("XX") || rest.starts_with("YY") || rest.starts_with("&&")) {
      found.emplace_back(rest.substr(0, 2));
      ++i;
    } else if (rest[0] == '%' || rest[0] == '\\' || rest[0] == '&') {
      found.emplace_back(rest.substr(0, 1));
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : " ") + item;
  return "[" + out + "]";
}

using Texts = std::map<std::pair<std::string, std::string>, std::string>;

Texts AllTexts(const TMemIniFile& ini) {
  Texts texts;
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section))
      texts[{section, key}] = ini.ReadString(section, key, "");
  }
  return texts;
}

// Each file as the program opens it: from its folder on the PC, through the
// program's INI reader.
class LanguageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFolders();
    ResolveFixedFolders();
  }

  std::string Install(const LanguageFile& file) const {
    return pc_.WriteFile(GetFolders().program + file.name, SourceBytes(file));
  }

  testing::TempMachine pc_;
};

TEST_F(LanguageFilesTest, EachFileIsUtf8ThatTheProgramsReaderReadsAsWritten) {
  for (const LanguageFile& file : kLanguageFiles) {
    SCOPED_TRACE(Row(file));
    const std::string bytes = SourceBytes(file);
    if (bytes.empty()) {
      ADD_FAILURE() << file.name << " is missing or empty";
      continue;
    }
    // Without the mark the reader takes the file for the ANSI code page.
    const bool marked = bytes.starts_with(kByteOrderMark);
    EXPECT_TRUE(marked) << file.name << " has no UTF-8 byte-order mark";
    const std::string_view text =
        std::string_view(bytes).substr(marked ? kByteOrderMark.size() : 0);
    const size_t bad = FirstInvalidUtf8(text);
    if (bad != std::string_view::npos) {
      const auto line = std::count(text.begin(), text.begin() + bad, '\n') + 1;
      ADD_FAILURE() << file.name << ", line " << line << ": not UTF-8 (byte " << bad << ")";
    }
    EXPECT_EQ(text.find('\0'), std::string_view::npos) << file.name << " holds a NUL byte";
    for (const std::string& problem : SyntaxProblems(text))
      ADD_FAILURE() << file.name << ", " << problem;

    TMemIniFile as_written;
    as_written.SetText(text);
    const Texts written = AllTexts(as_written);
    const Texts read = AllTexts(TMemIniFile(Install(file)));
    EXPECT_FALSE(read.empty()) << file.name << " opened without texts";
    int misread = 0;
    for (const auto& [name, value] : written) {
      const auto it = read.find(name);
      if ((it == read.end() || it->second != value) && ++misread <= 3) {
        ADD_FAILURE() << file.name << " [" << name.first << "] " << name.second << " reads as \""
                      << (it == read.end() ? "(missing)" : it->second) << "\", written \"" << value
                      << "\"";
      }
    }
  }
}

TEST_F(LanguageFilesTest, EveryFileHoldsEveryEnglishTextWithItsPlaceholders) {
  const Texts english = AllTexts(TMemIniFile(Install(kLanguageFiles[0])));
  ASSERT_GT(english.size(), 200u);
  for (const LanguageFile& file : kLanguageFiles) {
    SCOPED_TRACE(Row(file));
    const Texts texts = AllTexts(TMemIniFile(Install(file)));
    std::string missing;
    for (const auto& [name, english_text] : english) {
      const auto it = texts.find(name);
      const std::string where = file.name + std::string(" [") + name.first + "] " + name.second;
      if (it == texts.end()) {
        missing += "\n  [" + name.first + "] " + name.second;
        continue;
      }
      if (!english_text.empty() && it->second.empty())
        ADD_FAILURE() << where << ": empty text";
      EXPECT_EQ(Joined(Placeholders(it->second)), Joined(Placeholders(english_text)))
          << where << ": placeholders differ from English\n  " << it->second << "\n  "
          << english_text;
    }
    EXPECT_TRUE(missing.empty()) << file.name << " lacks these keys:" << missing;
    for (const auto& [name, text] : texts) {
      if (!english.contains(name))
        ADD_FAILURE() << file.name << " [" << name.first << "] " << name.second
                      << ": a key English.ini does not have";
    }
  }
}

// The English file holds the system's own texts as they are, odd spellings
// and spacing included; a line break is written "\n".
TEST_F(LanguageFilesTest, EnglishKeepsTheSystemsOwnTexts) {
  const TMemIniFile english(Install(kLanguageFiles[0]));
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } kCases[] = {
      {"Buttons", "Question", "Are you sure you wish to stop this scan?"},
      {"Panel1", "Message4a", "%s found"},
      {"Panel3", "BackupRestore", "Backup && Restore Drivers"},
      {"Panel3", "RestoreMessage2", "Backuped driver Windows version"},
      {"Panel3", "RestoreMessage3",
       "We NOT reccomend your use this driver for current Windows version."},
      {"Panel3", "Scanning", "Scanning system folder. Please wait...."},
      {"Panel4", "DownloadDisconnected",
       "The device associated with this driver package is no longer attached to your PC. Drivers "
       "for disconnected devices do not always install correctly.\\nDo you wish to proceed with "
       "this driver download?"},
      {"Panel5", "DownloadPath", "Save downloded drivers to this folder"},
      {"Engine", "FailMessage",
       "It seems something went wrong. While we work on finding a better solution we will mark "
       "this driver as \"Pending\". If you wish to try installing this driver again you will "
       "find it on the History menu."},
      {"Engine", "FailedAll",
       "Unable to download drivers.  Please check your Internet connection and try again."},
      {"Engine", "FailedSome",
       "Some drivers failed to download.   Please check your Internet connection and try again."},
      {"Engine", "ScanResult", "%d new drivers in %d driver packages found for your computer"},
      {"Update", "Message6b",
       "You have selected XX drivers which are contained in YY driver packages. Click OK to "
       "download."},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(english.ReadString(c.section, c.key, "(missing)"), c.text)
        << "[" << c.section << "] " << c.key;
  }
}

// The build puts the files into the program folder, beside the executables.
TEST(LanguageFilesInstallTest, TheBuildCopiesEveryFileBesideThePrograms) {
  for (const LanguageFile& file : kLanguageFiles) {
    const std::string copy = std::string(TAVROLIN_PROGRAM_DIR) + "/" + file.name;
    EXPECT_TRUE(ReadHostFile(copy) == SourceBytes(file)) << copy << " is missing or out of date";
  }
}

}  // namespace
}  // namespace tav
