// The package key of a package file name: what names the package's download
// file and its ".pre" and ".status" records. The scan writes it into
// Scan.ini ("PackageName"); the driver list model groups devices by it.
#pragma once

#include <string>
#include <string_view>

namespace tav {

// The text after the first "_" (at most 250 characters), or the whole name
// when it has none.
std::string PackageKey(std::string_view file_name);

// A package file name comes from the driver database (or a work file that
// copied it) and names files in the download and work folders: true only
// when the name and its key are each one safe Windows file name.
bool IsSafePackageName(std::string_view file_name);

}  // namespace tav
