/*
 * Reads and writes the package ".status" INI files, each loaded whole into a TMemIniFile and
 * written back with UpdateFile. Every function that builds a path from a key checks it with
 * IsSafeKey first. ReadPackageStatus takes a ready path instead, and MarkPackagesNotPresent takes
 * its names from the folder listing. The listed flag that MarkPackagesNotPresent returns is what
 * the scan passes on to MarkPackagePresent for each offered package.
 */
#include "matching/package_status_file.h"

#include <cmath>
#include <vector>

#include "core/file_utils.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

namespace {

constexpr const char* kSection = "Settings";
constexpr std::string_view kExtension = ".status";

// Floors Today() to a whole day number, so a value such as 45000.75 is stored as 45000.
int64_t TodayNumber() {
  return static_cast<int64_t>(std::floor(Today()));
}

// The order of the tests matters. "Installed" wins even with CheckAfterRestart set, and
// CheckAfterRestart outranks every other non-empty text, "New" and "None" included.
TPackageState StateOf(const TMemIniFile& status, std::string_view key, std::string_view routine) {
  const std::string text = status.ReadString(kSection, "Status", "");
  // The log names the key's file name, not status_path.
  if (text.empty()) {
    XLog::Error(routine, "Status file not found", 0, std::string(key) + std::string(kExtension));
    return psNone;
  }
  if (text == "Installed")
    return psInstalled;
  if (status.ReadBool(kSection, "CheckAfterRestart", false))
    return psCheckAfterRestart;
  if (text == "Pending")
    return psPending;
  if (text == "Downloaded")
    return psDownloaded;
  // "New", "None" and any unknown text read as psNone, without a log.
  return psNone;
}

// The scan's save: on failure wait 1000 ms, delete the old file (renamed
// aside when locked) and save again.
bool SaveWithRetry(const TMemIniFile& ini,
                   std::string_view routine,
                   std::string_view first_failure,
                   std::string_view delete_failure,
                   std::string_view second_failure) {
  if (ini.UpdateFile())
    return true;
  XLog::Error(routine, first_failure, 0, ini.FileName());
  platform::Sleep(1000);
  // A failed delete is only logged; the second save is tried anyway.
  if (!XFile::DeleteFile(ini.FileName()))
    XLog::Error(routine, delete_failure, 0, ini.FileName());
  if (ini.UpdateFile())
    return true;
  XLog::Error(routine, second_failure, 0, ini.FileName());
  return false;
}

// A key that is no single safe file name would put its status file outside
// the work folder; its callers leave it alone.
bool IsSafeKey(std::string_view key, std::string_view routine) {
  if (platform::IsSafeFileName(key))
    return true;
  XLog::Error(routine, "Unsafe package name refused", 0, key);
  return false;
}

}  // namespace

std::string PackageStatusPath(std::string_view key) {
  return GetFolders().core_work + std::string(key) + std::string(kExtension);
}

TPackageStatus ReadPackageStatus(std::string_view status_path,
                                 std::string_view key,
                                 std::string_view routine) {
  const TMemIniFile status{std::string(status_path)};
  TPackageStatus result;
  result.State = StateOf(status, key, routine);
  result.DownloadedDate =
      static_cast<DateTime>(status.ReadInteger(kSection, "Downloaded", TodayNumber()));
  // A missing "Present" counts as offered.
  result.Present = status.ReadBool(kSection, "Present", true);
  return result;
}

bool RecordDownloadedDay(std::string_view key, std::string_view routine) {
  if (!IsSafeKey(key, routine))
    return false;
  TMemIniFile status(PackageStatusPath(key));
  status.WriteInteger(kSection, "Downloaded", TodayNumber());
  if (status.UpdateFile())
    return true;
  XLog::Error(routine, "Ini.UpdateFile fail", 0, status.FileName());
  platform::Sleep(1000);
  // Unlike SaveWithRetry, this retry does not delete the old file first.
  if (status.UpdateFile())
    return true;
  XLog::Error(routine, "Ini.UpdateFile fail 2", 0, status.FileName());
  return false;
}

std::set<std::string> MarkPackagesNotPresent(std::set<std::string>* keys,
                                             bool* listed,
                                             std::string_view routine) {
  std::set<std::string> waiting;
  std::vector<platform::FindData> found;
  *listed = platform::FindFiles(PackageStatusPath("*"), &found);
  for (const platform::FindData& f : found) {
    // Strips the extension by its length, so "abc.cab.status" gives "abc.cab".
    const std::string key = f.name.substr(0, f.name.size() - kExtension.size());
    // The two sets fold case differently: keys uses FoldCase here and waiting uses ToLowerAscii
    // below, so a caller must compare each set with its own fold.
    keys->insert(FoldCase(key));
    TMemIniFile status(GetFolders().core_work + f.name);
    // A waiting package keeps its "Present" value, yet its file is still saved.
    if (status.ReadBool(kSection, "CheckAfterRestart", false)) {
      waiting.insert(ToLowerAscii(key));
    } else {
      status.WriteInteger(kSection, "Present", 0);
    }
    SaveWithRetry(status, routine, "Ini.UpdateFile fail", "Cannot delete 0",
                  "Ini.UpdateFile fail 2");
  }
  return waiting;
}

void MarkPackagePresent(std::string_view key, bool listed, std::string_view routine) {
  if (!IsSafeKey(key, routine))
    return;
  // When listed is false, SetFileName skips reading the file. An existing file is then replaced by
  // one that holds only Status=None and Present=1.
  TMemIniFile status;
  if (listed)
    status = TMemIniFile(PackageStatusPath(key));
  else
    status.SetFileName(PackageStatusPath(key));
  // An existing status such as "Installed" is left as it is.
  if (!status.ValueExists(kSection, "Status"))
    status.WriteString(kSection, "Status", "None");
  status.WriteInteger(kSection, "Present", 1);
  SaveWithRetry(status, routine, "IniStatus.UpdateFile failed", "Cannot delete 1",
                "IniStatus.UpdateFile failed");
}

void ReopenPackageStatus(std::string_view key, std::string_view routine) {
  if (!IsSafeKey(key, routine))
    return;
  const std::string path = PackageStatusPath(key);
  if (!platform::FileExists(path))
    return;
  TMemIniFile status(path);
  const std::string state = status.ReadString(kSection, "Status", "");
  if (state != "Installed" && state != "Pending")
    return;
  // The download is looked for under the bare key in the core drivers folder.
  const bool downloaded = platform::FileExists(GetFolders().core_drivers + std::string(key));
  status.WriteString(kSection, "Status", downloaded ? "Downloaded" : "New");
  if (!status.UpdateFile())
    XLog::Error(routine, "Status UpdateFile fail", 0, path);
}

}  // namespace tav
