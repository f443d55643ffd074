// The drive map of the native-path translation (XFile.ExpandRawPath): each
// drive ("C:") with its device path in lower case and a trailing "\", at
// most 34 entries, built from the system's drive strings. Kept for the run,
// rebuilt when the drive strings change or a path does not translate.
// Written and read by XFile's path helpers, on any thread.
#pragma once

#include <string>
#include <vector>

namespace tav {

struct DriveMapEntry {
  std::string drive;
  std::string device_path;
};

class DriveMap {
 public:
  // Built from exactly these drive strings.
  static bool IsBuiltFrom(const std::vector<std::string>& drives);
  static void Store(std::vector<std::string> drives, std::vector<DriveMapEntry> entries);
  // The entry count, -1 until built.
  static int Count();
  static std::vector<DriveMapEntry> Entries();
  // Built again at the next translation.
  static void Invalidate();
};

}  // namespace tav
