// A driver package's ".status" file: core work folder + package key +
// ".status", one [Settings] section with "Status" (None, New, Downloaded,
// Pending, Installed), "CheckAfterRestart", "Present" (offered by the latest
// scan) and "Downloaded" (the day of the download, days since 30 December
// 1899). The scan, the package download and the installation write it; the
// driver list model reads it. Every reader and writer goes through here.
//
// Failures are logged under the routine the caller names.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "matching/package_state.h"

namespace tav {

std::string PackageStatusPath(std::string_view key);

struct TPackageStatus {
  TPackageState State = psNone;
  DateTime DownloadedDate = 0;  // whole days; today when not recorded
  bool Present = true;
};

// Reads the file at status_path (a package's status file wherever its
// records lie). A file without a "Status" value is logged ("Status file not
// found") and reads as psNone.
TPackageStatus ReadPackageStatus(std::string_view status_path,
                                 std::string_view key,
                                 std::string_view routine);

// A download's success: today as the day of the download. Creates the file
// when missing and keeps its other values. A failed save is logged and tried
// once more after 1000 ms; false when that fails too.
bool RecordDownloadedDay(std::string_view key, std::string_view routine);

// The scan, before it offers packages: every status file of the work folder
// is marked as not offered ("Present"=0), except those of packages waiting
// for their check after a restart. Returns the keys of those (lower-cased);
// *keys gets the folded key of every status file, and *listed whether the
// folder could be listed at all.
std::set<std::string> MarkPackagesNotPresent(std::set<std::string>* keys,
                                             bool* listed,
                                             std::string_view routine);

// The scan offers the package: "Present"=1, and "Status"=None when the file
// has no status yet. A file the folder's listing did not show (listed false)
// is made anew without looking for it.
void MarkPackagePresent(std::string_view key, bool listed, std::string_view routine);

// The scan offers again a package that was installed before (or is
// pending): it goes back to "Downloaded" when its file is still in the core
// drivers folder, else to "New". Other states, and a missing file, stay.
void ReopenPackageStatus(std::string_view key, std::string_view routine);

}  // namespace tav
