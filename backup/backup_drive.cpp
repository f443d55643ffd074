/*
 * Makes the backup folder and tells whether its drive takes files. FolderTakesFiles writes and
 * removes a one-byte probe file. IsBackupDriveError uses that probe to tell a drive that refuses
 * writes apart from one file that is denied. ForceBackupFolder builds the path one level at a
 * time.
 */
#include "backup/backup_drive.h"

#include "core/text_utils.h"
#include "platform/error_text.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace tav {

bool FolderTakesFiles(std::string_view folder, int32_t* error) {
  const std::string probe = IncludeTrailingBackslash(folder) + "~tavrolin-write-test.tmp";
  platform::File file;
  if (!file.Open(probe, platform::File::kWrite, 0, platform::File::kCreateAlways, error))
    return false;
  // The probe is closed and deleted whatever the write gave, and only the write's result is
  // returned, so a failed delete does not count against the folder.
  const bool written = file.Write("x", 1, error);
  file.Close();
  platform::DeleteFile(probe);
  return written;
}

std::string DriveErrorText(int32_t error) {
  const std::string text = Trim(platform::SystemErrorMessage(error));
  return text.empty() ? "Error " + std::to_string(error) + "." : text;
}

bool IsBackupDriveError(std::string_view folder, int32_t error) {
  if (error == win_error::kDiskFull || error == win_error::kHandleDiskFull ||
      error == win_error::kWriteProtect) {
    return true;
  }
  int32_t ignored = 0;
  // Access denied alone may come from one locked file, so it counts only when the probe fails too;
  // the probe's own error is dropped.
  return error == win_error::kAccessDenied && !FolderTakesFiles(folder, &ignored);
}

bool ForceBackupFolder(std::string_view folder, int32_t* error) {
  *error = 0;
  const std::string path = ExcludeTrailingBackslash(platform::GetFullPathName(folder));
  if (platform::DirectoryExists(path))
    return true;
  // Level by level, so that the error is the one of the first folder that
  // could not be made.
  for (size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string level = path.substr(0, at);
    if (!platform::DirectoryExists(level) && !platform::CreateDirectory(level, error) &&
        *error != win_error::kAlreadyExists) {
      return false;
    }
    if (at == std::string::npos)
      break;
  }
  *error = 0;
  return platform::DirectoryExists(path);
}

}  // namespace tav
