/*
 * Maps language numbers to file names through a fixed table, loads the chosen file into an
 * in-memory INI object and answers lookups from it. Open turns an unknown number into 1, drops a
 * leading UTF-8 byte-order mark, and leaves the object empty when the file cannot be read.
 * ReadString answers the fallback for an absent key or for a value that fails the UTF-8 check. It
 * also turns each literal backslash-n pair into a line break.
 */
#include "core/language_file.h"

#include <cstdint>

#include "core/file_bytes.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/text_utils.h"

namespace tav {

namespace {

struct NumberedFile {
  int number;
  std::string_view name;
};

// LanguageFileName falls back to the first entry and EffectiveLanguageNumber to 1, which is that
// entry's number, so both agree for a number without an entry, such as 15.
constexpr NumberedFile kLanguageFiles[] = {
    {1, "English.ini"},  {2, "French.ini"},     {3, "German.ini"},    {4, "Spanish.ini"},
    {5, "Italian.ini"},  {6, "Portuguese.ini"}, {7, "Danish.ini"},    {8, "Dutch.ini"},
    {9, "Swedish.ini"},  {10, "Polish.ini"},    {11, "Russian.ini"},  {12, "Brazilian.ini"},
    {13, "Finnish.ini"}, {14, "Norwegian.ini"}, {20, "Japanese.ini"}, {21, "Chinese.ini"},
    {22, "Czech.ini"},   {23, "Arabic.ini"},
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    uint32_t code = b;
    if (b >= 0x80) {
      // The lead byte's high bits give the sequence length and its low bits the start of the code
      // point. A continuation byte (10xxxxxx) or a byte from 0xF8 up in lead position fails.
      if ((b & 0xE0) == 0xC0)
        length = 2, code = b & 0x1F;
      else if ((b & 0xF0) == 0xE0)
        length = 3, code = b & 0x0F;
      else if ((b & 0xF8) == 0xF0)
        length = 4, code = b & 0x07;
      else
        return false;
      if (i + length > text.size())
        return false;
      for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
          return false;
        code = (code << 6) | (c & 0x3F);
      }
      // Smallest code point each length may carry, indexed by length; indices 0 and 1 are never
      // used here. Example: C0 80 decodes to 0, which is below 0x80, so that overlong two-byte
      // form is rejected.
      static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string_view LanguageFileName(int language_number) {
  for (const NumberedFile& file : kLanguageFiles) {
    if (file.number == language_number)
      return file.name;
  }
  return kLanguageFiles[0].name;
}

int EffectiveLanguageNumber(int language_number) {
  for (const NumberedFile& file : kLanguageFiles) {
    if (file.number == language_number)
      return language_number;
  }
  return 1;
}

LanguageFile LanguageFile::Open(std::string_view program_folder, int language_number) {
  LanguageFile file;
  file.number_ = EffectiveLanguageNumber(language_number);
  std::string bytes;
  // A missing file simply has no sections.
  if (ReadFileBytes(
          IncludeTrailingBackslash(program_folder) + std::string(LanguageFileName(file.number_)),
          &bytes)) {
    std::string_view text = bytes;
    if (text.starts_with(kUtf8Mark))
      text.remove_prefix(kUtf8Mark.size());
    file.texts_.SetText(text);
  }
  return file;
}

LanguageFile LanguageFile::OpenForProgram() {
  return Open(GetFolders().program, RegReadInteger(kSettingsRoot, kSettingsKey, "Language"));
}

std::string LanguageFile::ReadString(std::string_view section,
                                     std::string_view key,
                                     std::string_view fallback) const {
  if (!texts_.ValueExists(section, key))
    return std::string(fallback);
  // A text that is not UTF-8 (a file saved in another encoding, or cut in
  // the middle of a character) would show as garbage or nothing: the
  // English text stands in for it.
  std::string text = texts_.ReadString(section, key, fallback);
  if (!IsUtf8(text))
    return std::string(fallback);
  return ReplaceAll(text, "\\n", "\n");
}

}  // namespace tav
