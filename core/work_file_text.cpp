/*
 * Saves UTF-8 text through a temporary file named path plus ".saving", which is then moved over
 * the target.
 */
#include "core/work_file_text.h"

#include "platform/file_system.h"
#include "platform/locale_info.h"
#include "platform/text.h"

namespace tav {

bool SaveWorkFileText(std::string_view path, std::string_view text, int32_t* error) {
  int32_t ignored = 0;
  // Binding to a local when error is null lets every later step write the code without checking
  // for null.
  int32_t& code = error ? *error : ignored;
  code = 0;
  if (path.empty())
    return false;
  // Every ANSI code page keeps ASCII as it is: most work files need no copy.
  std::string converted;
  const bool ascii = IsAscii(text);
  if (!ascii)
    converted = platform::Utf8ToAnsi(text);
  const std::string_view bytes = ascii ? text : std::string_view(converted);
  const std::string temp = std::string(path) + ".saving";
  platform::File file;
  if (!file.Open(temp, platform::File::kWrite, platform::File::kShareRead,
                 platform::File::kCreateAlways, &code)) {
    return false;
  }
  const bool written = file.Write(bytes.data(), bytes.size(), &code);
  file.Close();
  if (!written || !platform::MoveFile(temp, path, true, &code)) {
    // The temporary file is removed after a failed write or move. *error keeps the code of the
    // step that failed.
    platform::DeleteFile(temp);
    return false;
  }
  return true;
}

}  // namespace tav
