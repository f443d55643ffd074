/*
 * Joins relative paths from outside under a folder after two checks: the platform's per-component
 * test first, then a comparison of both full paths as the system normalises them.
 */
#include "core/safe_path.h"

#include "core/text_utils.h"
#include "platform/file_names.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// True when path, as the system normalises it, lies strictly below folder.
bool StaysInside(std::string_view folder, const std::string& path) {
  const std::string full_folder = IncludeTrailingBackslash(platform::GetFullPathName(folder));
  const std::string full_path = platform::GetFullPathName(path);
  // A result equal to the folder itself, or shorter, fails. For example, folder "C:\a" becomes
  // "C:\a\" (5 chars), and "C:\a\b" (6) passes the length test.
  if (full_folder.size() < 2 || full_path.size() <= full_folder.size())
    return false;
  return EqualsFolded(std::string_view(full_path).substr(0, full_folder.size()), full_folder);
}

}  // namespace

std::string JoinUnderFolder(std::string_view folder, std::string_view relative, size_t max_depth) {
  if (folder.empty() || !platform::IsSafeRelativePath(relative, max_depth))
    return {};
  std::string path = IncludeTrailingBackslash(folder);
  // Forward slashes become backslashes before the normalisation check.
  for (char c : relative)
    path += c == '/' ? '\\' : c;
  return StaysInside(folder, path) ? path : std::string();
}

std::string FileUnderFolder(std::string_view folder, std::string_view name) {
  if (!platform::IsSafeFileName(name))
    return {};
  return JoinUnderFolder(folder, name);
}

}  // namespace tav
