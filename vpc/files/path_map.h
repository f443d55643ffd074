// Windows paths on the virtual PC: normalisation as GetFullPathName does it,
// and the mapping between a Windows path and the host path inside the PC's
// drive folders, with components matched without regard to letter case.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace tav::vpc {

// "C:\a\..\b" → "C:\b"; relative paths against the current directory
// (processes/current_directory.h); "/" accepted as separator; "\\?\"
// dropped. Empty for what is not a drive path (UNC shares, "NUL:").
std::string FullWindowsPath(std::string_view path);

// What the mapping learnt of the path's last component on the way, so that
// the caller need not ask the file system again.
struct MappedPath {
  enum Last { kUnknown, kExists, kMissing };
  Last last = kUnknown;
  struct stat st = {};  // kExists: lstat of the host path
};

// The host path of a Windows path. Existing components are matched without
// regard to case; the rest are kept as written. Empty when the drive does not
// exist on the PC. kMissing means no entry of that name, in any letter case,
// in a folder that exists.
std::string NativeFromWindows(std::string_view path, MappedPath* mapped = nullptr);
// The Windows path of a host path inside a drive folder; empty otherwise.
std::string WindowsFromNative(std::string_view native);

}  // namespace tav::vpc
