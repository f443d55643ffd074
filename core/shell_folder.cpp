/*
 * Asks the platform for a shell folder without checking that it exists, and appends a backslash to
 * any non-empty result.
 */
#include "core/shell_folder.h"

#include "core/text_utils.h"
#include "platform/shell_folders.h"

namespace tav {

std::string ShellFolder(int csidl) {
  std::string path;
  platform::GetShellFolder(csidl | platform::csidl::kFlagDontVerify, &path);
  return path.empty() ? std::string() : IncludeTrailingBackslash(path);
}

}  // namespace tav
