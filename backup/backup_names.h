// The names a backup is made of: the backup's own name (typed by the user),
// the driver folders (named after the devices), and the names read back
// from a catalogue, which become paths below the backup folder.
#pragma once

#include <string>
#include <string_view>

#include "core/date_time.h"

namespace tav {

// "mm-dd-yyyy", the form of every date the backup writes.
std::string BackupDateText(DateTime date);

// "Backup " + the date; when that folder exists in backup_folder, "Backup "
// + the date + " (k)" with the smallest k = 1, 2, ... that does not.
std::string DefaultBackupName(std::string_view backup_folder, DateTime today);

// Whether a typed backup name can be the name of one folder: a safe Windows
// file name (platform/file_names.h: no separator, drive, stream, device
// name, trailing dot or blank...) without % ; + { } (refused since the
// first version). The empty name is the caller's first check.
bool IsValidBackupName(std::string_view name);

// The folder name for a device: its caption trimmed, with the characters
// that cannot stand in a file name replaced by "_" and trailing dots
// dropped, a device name made another, so that the name is one folder (a "/" in "PS/2 Mouse" would
// make two) and its archive can be found again.
std::string DriverFolderName(std::string_view caption);

// name, or name + "_" + k with the smallest k = 1, 2, ... for which neither
// a folder nor an archive (+ ".zip") of that name exists in backup_dir:
// two drivers of one backup never share a folder, an archive or a
// catalogue section.
std::string UniqueDriverName(std::string_view backup_dir, std::string_view name);

// Whether a name read from a catalogue (a backup or driver name) stays
// below the folder it is joined to: a relative path of safe Windows file
// names. Names of older backups may hold "/" or "\" (they made nested
// folders) and are still accepted.
bool IsSafeStoredName(std::string_view name);

}  // namespace tav
