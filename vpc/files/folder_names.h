// The names in the host folders that paths are resolved in, kept current by
// inotify. Windows finds a name in a folder without regard to letter case at
// the cost of one lookup; on the host that means reading the whole folder,
// which for a folder of a few hundred files costs more than all else a file
// operation does. A folder is read once; the kernel then reports every name
// made, removed or renamed in it, by this process or any other, and those
// reports are applied before each lookup. A folder that cannot be watched is
// read on every lookup, as before.
//
// The cache is a state home: process-wide, as the kernel's reports are (one
// inotify instance per process). FindFolderEntry alone writes and reads it,
// for the path mapping (path_map.h).
#pragma once

#include <string>
#include <string_view>

namespace tav::vpc {

enum class FolderLookup {
  kFound,       // *entry is the name as the folder holds it
  kNotThere,    // the folder exists and holds no such name
  kUnreadable,  // the folder does not exist or cannot be read
};

// An entry of the host folder whose name equals name without regard to case.
FolderLookup FindFolderEntry(const std::string& folder, std::string_view name, std::string* entry);

}  // namespace tav::vpc
