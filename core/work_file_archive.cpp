/*
 * Builds the list of work files worth archiving and zips them into one archive in the same folder.
 * An empty folder argument means the core work folder, in both functions.
 */
#include "core/work_file_archive.h"

#include "core/archive.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "platform/file_system.h"

namespace tav {

std::vector<std::string> WorkFileArchiveList(std::string_view folder_view) {
  const std::string folder =
      folder_view.empty() ? GetFolders().core_work : std::string(folder_view);
  std::vector<std::string> files;
  for (const char* name :
       {"Devices.ini", "DevicesPlus.ini", "Scan.ini", "Snapshot.ini", "program.log",
        "program_prev.log", "program_error.log", "program_error_prev.log"}) {
    // The fixed names go into the list whether or not each file exists on disk.
    files.push_back(folder + name);
  }
  // The masks add every plain file that matches, with directories skipped.
  for (const char* mask : {"*.dul", "*.pre", "*.status"}) {
    std::vector<platform::FindData> found;
    platform::FindFiles(folder + mask, &found);
    for (const platform::FindData& f : found) {
      if (!(f.attributes & platform::file_attr::kDirectory))
        files.push_back(folder + f.name);
    }
  }
  return files;
}

std::string CreateWorkFileArchive(std::string_view folder_view, std::string_view archive_name) {
  const std::string folder =
      folder_view.empty() ? GetFolders().core_work : std::string(folder_view);
  // Flushes the log first, so the log files put into the zip hold every line written so far. The
  // result is the archive's full path, or an empty string when zipping fails.
  XLog::Flush();
  const std::string archive = folder + std::string(archive_name);
  return ZipFile(WorkFileArchiveList(folder), archive) ? archive : std::string();
}

}  // namespace tav
