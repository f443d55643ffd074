#include "core/language_file.h"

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

constexpr NumberedFile kLanguageFiles[] = {
    {1, "English.ini"},  {2, "French.ini"},     {3, "German.ini"},    {4, "Spanish.ini"},
    {5, "Italian.ini"},  {6, "Portuguese.ini"}, {7, "Danish.ini"},    {8, "Dutch.ini"},
    {9, "Swedish.ini"},  {10, "Polish.ini"},    {11, "Russian.ini"},  {12, "Brazilian.ini"},
    {13, "Finnish.ini"}, {14, "Norwegian.ini"}, {20, "Japanese.ini"}, {21, "Chinese.ini"},
    {22, "Czech.ini"},   {23, "Arabic.ini"},
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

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
  return ReplaceAll(texts_.ReadString(section, key, fallback), "\\n", "\n");
}

}  // namespace tav
