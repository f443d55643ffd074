// State home of this process's current directory on the virtual PC: a
// Windows path, without a trailing "\" except for a drive root. It is
// process-wide, as on Windows. It starts as TAVROLIN_CWD when the parent
// that started this process set it, else "C:\". Written by
// SetCurrentDirectory (platform/linux/file_system_linux.cpp); read by the
// path normalisation (files/path_map.h) and the process start.
#pragma once

#include <string>
#include <string_view>

namespace tav::vpc {

class CurrentDirectory {
 public:
  CurrentDirectory() = delete;

  static std::string Get();
  // full_path: a full Windows path; a trailing "\" is dropped.
  static void Set(std::string_view full_path);
};

}  // namespace tav::vpc
