// The system file index: every driver-like file under the Windows folder
// (IsIndexedFileName), as name and folder, so that the backup finds the
// files an INF names wherever Windows put them. Built at most once per
// program run, the first time a backup needs it, and reused afterwards
// even when the Windows folder has changed since. Lookups answer the first
// entry of that name, ignoring letter case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/process_messages.h"

namespace tav {

class SystemFileIndex {
 public:
  bool IsBuilt() const { return built_; }

  // Empties the index and indexes the Windows folder (ending with "\"),
  // then marks it built. On 64-bit Windows (wow64) the 32-bit program sees
  // SysWOW64 where System32 is; the native System32 is indexed first, as
  // "Sysnative", so that a 64-bit driver's own files are found and are
  // written back there.
  void Build(std::string_view windows_folder, bool wow64, const ProcessMessagesHook& pump);

  // IndexSystemFiles: adds the driver-like files of the folder tree (folder
  // ending with "\"), depth first in listing order, processing pending
  // messages before each entry.
  void IndexSystemFiles(const std::string& folder, const ProcessMessagesHook& pump);

  // The folder (ending with "\") of the first file of that name; nullptr
  // when there is none.
  const std::string* FolderOf(std::string_view name) const;
  // The number of files indexed (names met twice count twice).
  size_t size() const { return files_; }

 private:
  bool built_ = false;
  size_t files_ = 0;
  std::vector<std::string> folders_;
  std::unordered_map<std::string, size_t> first_;  // folded name → its first folder
};

}  // namespace tav
