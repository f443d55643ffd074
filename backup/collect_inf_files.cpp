/*
 * Fills one driver folder of a backup: the folder is made, the driver's INF is copied in from the
 * Windows inf folder, and each file name on each decoded line of that copy is looked up in the
 * system file index and copied in beside it. Copies never overwrite. The first error that the
 * backup drive causes is recorded in *failure for the caller.
 */
#include "backup/collect_inf_files.h"

#include "backup/backup_pages.h"
#include "backup/driver_log.h"
#include "backup/inf_line_files.h"
#include "core/file_bytes.h"
#include "core/log_engine.h"
#include "matching/inf_encoding.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// Copies without overwriting; a failure the drive causes is kept.
void CopyInto(const std::string& from,
              const std::string& dest_folder,
              const std::string& to,
              BackupDriveFailure* failure) {
  // The true argument makes the copy fail when the target already exists, which keeps files from
  // overwriting each other.
  int32_t error = 0;
  if (platform::CopyFile(from, to, true, &error))
    return;
  XLog::Error("CollectInfFiles", "CopyFile fail", error, from + " -> " + to);
  // Only the first drive failure is kept; a later one does not replace it.
  if (!failure->happened() && IsBackupDriveError(dest_folder, error))
    *failure = {error, to};
}

}  // namespace

void CollectInfFiles(BackupPages& pages,
                     std::string_view backup_name,
                     std::string_view driver_name,
                     std::string_view inf_name,
                     std::vector<std::string>* driver_log,
                     BackupDriveFailure* failure) {
  // Ends with a backslash, so file names can be appended directly; a backup folder "D:\B\", name
  // "N" and driver "X" give "D:\B\N\X\".
  const std::string dest =
      pages.backup_folder() + std::string(backup_name) + "\\" + std::string(driver_name) + "\\";
  int32_t error = 0;
  if (!ForceBackupFolder(dest, &error)) {
    if (!failure->happened() && IsBackupDriveError(pages.backup_folder(), error))
      *failure = {error, dest};
    return;
  }
  const std::string inf(inf_name);
  const std::string source_inf = pages.environment().windows_folder + "inf\\" + inf;
  if (platform::FileExists(source_inf) && !platform::FileExists(dest + inf)) {
    CopyInto(source_inf, dest, dest + inf, failure);
    platform::SetFileAttributes(dest + inf, platform::file_attr::kArchive);
  }
  std::string bytes;
  // A missing or unreadable copy of the INF ends the work, with no failure recorded.
  if (!platform::FileExists(dest + inf) || !ReadFileBytes(dest + inf, &bytes))
    return;
  for (const std::string& line : SplitTextLines(DecodePcInfBytes(bytes))) {
    VisitInfLineFileNames(line, [&](const std::string& name) {
      // Returning false ends the visit of this line's names.
      if (platform::FileExists(dest + name))
        return false;
      const std::string* folder = pages.EnsureSystemFileIndex().FolderOf(name);
      if (folder) {
        CopyInto(*folder + name, dest, dest + name, failure);
        // The source path is logged even when the copy failed.
        driver_log->push_back(*folder + name);
      }
      return true;
    });
  }
}

}  // namespace tav
