// The language file: every text the program shows is looked up in the file
// of the chosen language (settings value "Language"), with its English text
// as the default. The file is UTF-8 INI text in the program folder, opened
// once by its owner (the main window, a command) and never written; a
// missing file, section or key gives the default. The owner hands its
// ReadString to SetLanguageLookup (core/language_text.h) where texts are
// made without a reference to the file.
#pragma once

#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace tav {

// The language numbers and their files: 1 "English.ini" … 23 "Arabic.ini".
// Any number without a file (0, 15 to 19, above 23) is English.
std::string_view LanguageFileName(int language_number);
// The number in use: the number itself when it has a file, else 1.
int EffectiveLanguageNumber(int language_number);

// One text of the interface: where the language file keeps it and its
// built-in English default.
struct LanguageText {
  std::string_view section;
  std::string_view key;
  std::string_view english;
};

class LanguageFile {
 public:
  // No file: every lookup answers its default (language 1).
  LanguageFile() = default;

  // Opens folder + the file of the number, read as UTF-8 (a byte-order mark
  // is skipped). The file is not required to exist.
  static LanguageFile Open(std::string_view program_folder, int language_number);
  // The program's own: the settings value "Language" and the program folder.
  static LanguageFile OpenForProgram();

  int number() const { return number_; }

  // The text, or the default when the section or key is absent. The two
  // characters "\" "n" in a file's text become a line break ("\n").
  std::string ReadString(std::string_view section,
                         std::string_view key,
                         std::string_view fallback) const;
  std::string Text(const LanguageText& text) const {
    return ReadString(text.section, text.key, text.english);
  }

 private:
  TMemIniFile texts_;
  int number_ = 1;
};

}  // namespace tav
