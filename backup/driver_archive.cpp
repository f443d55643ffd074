/*
 * Unpacks a zip-type driver into its driver folder in three steps: into a new staging folder
 * inside the backup folder, a check that the staging folder holds only the driver's top folder,
 * and a move of that folder into place. The staging folder is always deleted afterwards. For a
 * driver "A/B", the archive read is backup_dir\A/B.zip, the target is backup_dir\A\B and the top
 * folder is "B".
 */
#include "backup/driver_archive.h"

#include <exception>
#include <vector>

#include "core/archive.h"
#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

namespace {

std::string FreshFolder(const std::string& base) {
  std::string folder = base;
  // Tries base, then base.1, base.2 and so on, until a name with no file or folder; if "~unzip-7"
  // and "~unzip-7.1" both exist, the result is "~unzip-7.2".
  for (int k = 1; platform::GetFileAttributes(folder) != platform::file_attr::kInvalid; ++k)
    folder = base + "." + std::to_string(k);
  return folder;
}

// The one entry of the extraction folder, when it is the top folder.
bool HoldsOnlyFolder(const std::string& folder, const std::string& top) {
  std::vector<platform::FindData> entries;
  platform::FindFiles(folder + "\\*", &entries);
  int others = 0;
  bool found = false;
  for (const platform::FindData& e : entries) {
    if (e.name == "." || e.name == "..")
      continue;
    // A directory whose name matches top, ignoring case, is the one allowed entry; each other file
    // or folder counts against it.
    if ((e.attributes & platform::file_attr::kDirectory) && EqualsFolded(e.name, top))
      found = true;
    else
      ++others;
  }
  // An empty extraction, or any extra item beside the top folder, is refused.
  return found && others == 0;
}

}  // namespace

bool ExtractDriverArchive(std::string_view backup_dir_view,
                          std::string_view driver_view,
                          const std::function<void(uint32_t)>& pause,
                          uint32_t settle_ms) {
  // The trailing backslash is dropped, so that each join below adds exactly one separator.
  const std::string backup_dir = ExcludeTrailingBackslash(backup_dir_view);
  std::string driver(driver_view);
  const std::string archive = backup_dir + "\\" + driver + ".zip";
  // Older backups made nested folders of names with "/": the archive's top
  // folder is the name's last part.
  for (char& c : driver) {
    if (c == '/')
      c = '\\';
  }
  const std::string target = backup_dir + "\\" + driver;
  const std::string top = ExtractFileName(driver);
  // The tick count keeps the staging name apart from earlier runs, and FreshFolder still steps
  // past any name that exists.
  const std::string staging =
      FreshFolder(backup_dir + "\\~unzip-" + std::to_string(platform::GetTickCount64()));
  bool ok = false;
  try {
    ok = UnZipFile(archive, staging, nullptr, false, 0);
  } catch (const std::exception& e) {
    XLog::Error("ExtractDriverArchive", std::string("Extraction failed: ") + e.what(), 0, archive);
  }
  if (ok && !HoldsOnlyFolder(staging, top)) {
    XLog::Error("ExtractDriverArchive", "Items outside the driver folder", 0, archive);
    ok = false;
  }
  if (ok) {
    XFile::ForceDirectories(ExtractFilePath(target));
    int32_t error = 0;
    // Only the top folder is moved; the staging folder left behind is removed below.
    ok = platform::MoveFile(staging + "\\" + top, target, false, &error);
    if (!ok)
      XLog::Error("ExtractDriverArchive", "MoveFile fail", error, target);
  }
  // Runs on every path, so a refused or failed extraction leaves nothing in the backup folder.
  DeleteFolderRecursive(staging);
  if (ok && pause)
    pause(settle_ms);
  return ok;
}

}  // namespace tav
