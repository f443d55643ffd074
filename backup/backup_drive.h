// Whether a failed write into the backup folder means that the drive does
// not take the backup (full, write-protected, read-only): then the run
// stops instead of saving a backup with files missing and reporting it
// complete. A single file that cannot be copied (its source locked) is not
// such a failure and is passed over, as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

struct BackupDriveFailure {
  int32_t error = 0;
  std::string path;  // what could not be written
  bool happened() const { return error != 0; }
};

// The system's text for the error, or "Error N." when it has none.
std::string DriveErrorText(int32_t error);

// For the error of a write into folder: the drive is full or write
// protected, or (access denied) a test file cannot be made in the folder.
bool IsBackupDriveError(std::string_view folder, int32_t error);

// Creates the folder with its parents; false with the error when it does
// not exist afterwards.
bool ForceBackupFolder(std::string_view folder, int32_t* error);

// Whether a file can be written into the folder (a test file, removed at
// once); false with the error when not.
bool FolderTakesFiles(std::string_view folder, int32_t* error);

}  // namespace tav
