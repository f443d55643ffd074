/*
 * Derives a package's key from its file name and checks that both the name and the key are safe
 * file names.
 */
#include "matching/package_key.h"

#include "core/utf8_prefix.h"
#include "platform/file_names.h"

namespace tav {

std::string PackageKey(std::string_view file_name) {
  const size_t underscore = file_name.find('_');
  if (underscore == std::string_view::npos)
    return std::string(file_name);
  // Only the first underscore splits, so "a_b_c" gives "b_c".
  return Utf8Prefix(file_name.substr(underscore + 1), 250);
}

bool IsSafePackageName(std::string_view file_name) {
  return platform::IsSafeFileName(file_name) && platform::IsSafeFileName(PackageKey(file_name));
}

}  // namespace tav
