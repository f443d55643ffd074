// CollectInfFiles: copies a driver's INF and every file it names that the
// system file index knows into the driver folder, and records the source
// path of each in the driver log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_drive.h"

namespace tav {

class BackupPages;

// The driver folder is backup folder + backup_name + "\" + driver_name.
// 1. The folder is made with its parents (nothing else happens when that
//    fails).
// 2. The INF is copied from the Windows "inf" folder unless the driver
//    folder holds it already (never overwriting), with the archive
//    attribute only.
// 3. Each line of the copy names files (VisitInfLineFileNames); a name the
//    driver folder already holds ends the line; any other is looked up in
//    the system file index (built on the first need) and, when found,
//    copied (never overwriting) and its source path added to the log,
//    whether the copy succeeded or not.
// A write that fails because the backup drive does not take it goes to
// *failure (the caller stops the run); other failed copies are passed over.
void CollectInfFiles(BackupPages& pages,
                     std::string_view backup_name,
                     std::string_view driver_name,
                     std::string_view inf_name,
                     std::vector<std::string>* driver_log,
                     BackupDriveFailure* failure);

}  // namespace tav
