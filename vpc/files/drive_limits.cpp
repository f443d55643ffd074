/*
 * Decides whether a change below one of the current PC's drive folders may go ahead, from each
 * drive's read_only flag and size in the PC's facts. DriveOf maps a host path to its drive by the
 * letter that follows the root plus "/drives/", and BytesUsed walks that drive's folder to sum its
 * file sizes. DriveRefusal asks AnyDriveLimited first, so a PC without limited drives skips both
 * the path parsing and the walk.
 */
#include "vpc/files/drive_limits.h"

#include <filesystem>
#include <string>

#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// The drive whose folder holds the host path; nullptr outside the drives.
const Drive* DriveOf(const VirtualPc& pc, std::string_view native) {
  const std::string drives = pc.root() + "/drives/";
  if (!native.starts_with(drives) || native.size() <= drives.size())
    return nullptr;
  // The letter must be the whole component: "<root>/drives/c" and "<root>/drives/c/x" match, but
  // "<root>/drives/cd/x" does not.
  if (native.size() > drives.size() + 1 && native[drives.size() + 1] != '/')
    return nullptr;
  // The folder may be named in either case, while the profile stores letters upper-case.
  const char letter = AsciiUpper(native[drives.size()]);
  for (const Drive& d : pc.facts().drives) {
    if (d.letter == letter)
      return &d;
  }
  return nullptr;
}

// What the drive's files take; links are not followed.
uint64_t BytesUsed(const std::string& drive_root) {
  namespace fs = std::filesystem;
  uint64_t used = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator
           it(drive_root, fs::directory_options::skip_permission_denied, ec),
       end;
       it != end; it.increment(ec)) {
    // After an error, the sum reached so far is returned.
    if (ec)
      break;
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      used += it->file_size(ec);
  }
  return used;
}

}  // namespace

bool AnyDriveLimited() {
  for (const Drive& d : CurrentPc::Get().facts().drives) {
    if (d.read_only || d.size != 0)
      return true;
  }
  return false;
}

int32_t DriveRefusal(std::string_view native_path, uint64_t growth) {
  if (!AnyDriveLimited())
    return win_error::kSuccess;
  const VirtualPc& pc = CurrentPc::Get();
  const Drive* drive = DriveOf(pc, native_path);
  if (!drive)
    return win_error::kSuccess;
  if (drive->read_only)
    return win_error::kWriteProtect;
  // The walk runs only for growth. For example, with a size of 100, 90 bytes used and a growth of
  // 20, the total is 110, which is more than 100, so the result is kDiskFull.
  if (drive->size != 0 && growth > 0 &&
      BytesUsed(pc.DriveRoot(drive->letter)) + growth > drive->size)
    return win_error::kDiskFull;
  return win_error::kSuccess;
}

bool OnSameDrive(std::string_view native_a, std::string_view native_b) {
  const VirtualPc& pc = CurrentPc::Get();
  // Two paths outside the drives both give nullptr and so count as the same drive.
  return DriveOf(pc, native_a) == DriveOf(pc, native_b);
}

}  // namespace tav::vpc
