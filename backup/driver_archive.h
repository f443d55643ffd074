// The extraction of a zip-type driver before its restore. The archive was
// written by ZipDirectory and holds the driver folder's files under one top
// folder named as the driver folder; it is unpacked into a fresh folder
// beside it first and taken only when it holds exactly that folder, so
// that a damaged archive, or one whose items lead outside its driver
// folder (into another driver's folder or beyond the backup), changes
// nothing.
#pragma once

#include <functional>
#include <string_view>

namespace tav {

// Unpacks backup_dir + "\" + driver + ".zip" into the driver folder
// backup_dir + "\" + driver, which must not exist. False, with nothing
// left behind, when the archive cannot be read or holds anything but the
// driver's own folder. Waits settle_ms through pause after a success.
bool ExtractDriverArchive(std::string_view backup_dir,
                          std::string_view driver,
                          const std::function<void(uint32_t)>& pause,
                          uint32_t settle_ms);

}  // namespace tav
