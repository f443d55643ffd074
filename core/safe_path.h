// Paths built from names that come from outside the program: a relative path
// is joined under a folder only when every component is a safe Windows file
// name (platform/file_names.h) and the system's own normalisation of the
// result still lies inside the folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tav {

// folder + relative with "\" separators (a trailing separator is kept), or
// empty when the relative path is unsafe or would land outside the folder.
// max_depth limits the number of components (0: no limit).
std::string JoinUnderFolder(std::string_view folder,
                            std::string_view relative,
                            size_t max_depth = 0);

// JoinUnderFolder for one file name; empty when it is not a safe file name.
std::string FileUnderFolder(std::string_view folder, std::string_view name);

}  // namespace tav
