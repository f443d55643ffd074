// Drives of the PC that do not take every change, as its profile describes
// them (data/machines/README.md, `drives`): a write-protected medium refuses
// every change with ERROR_WRITE_PROTECT; a drive of a fixed size refuses a
// write that would make its files larger than the drive with
// ERROR_DISK_FULL, as a full disk does. The Linux file calls and the PC's
// own programs ask here before they change anything below a drive folder.
#pragma once

#include <cstdint>
#include <string_view>

namespace tav::vpc {

// Whether any drive of the current PC is write-protected or of a fixed size:
// callers that must first find a path (an open file's) ask this first.
bool AnyDriveLimited();

// 0 when the drive that holds the host path takes a change that makes its
// files grow by growth bytes (0: a new name, attribute or time, a new empty
// file or folder, a deletion); else the Windows error code. Paths outside
// the PC's drives are taken.
int32_t DriveRefusal(std::string_view native_path, uint64_t growth = 0);

// Whether two host paths lie on the same drive of the PC (or both outside).
bool OnSameDrive(std::string_view native_a, std::string_view native_b);

}  // namespace tav::vpc
