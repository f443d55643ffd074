/*
 * Builds a case-insensitive map from file name to the first folder it was seen in, covering the
 * whole Windows tree. Build resets the index and fills it, through IndexSystemFiles, before
 * FolderOf can answer anything.
 */
#include "backup/system_file_index.h"

#include "backup/inf_line_files.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

void SystemFileIndex::Build(std::string_view windows_folder,
                            bool wow64,
                            const ProcessMessagesHook& pump) {
  built_ = false;
  files_ = 0;
  folders_.clear();
  first_.clear();
  const std::string windows(windows_folder);
  // Indexing Sysnative first lets its entries win, because later duplicates never replace an
  // earlier name.
  if (wow64)
    IndexSystemFiles(windows + "Sysnative\\", pump);
  IndexSystemFiles(windows, pump);
  built_ = true;
}

void SystemFileIndex::IndexSystemFiles(const std::string& folder, const ProcessMessagesHook& pump) {
  // Names and kinds are all the index needs: no file's details are read.
  std::vector<platform::FoundName> entries;
  platform::FindFileNames(folder + "*.*", &entries);
  // A folder is stored only once it holds an indexed file, so folders with no driver-like files
  // take no slot.
  size_t folder_index = static_cast<size_t>(-1);
  for (const platform::FoundName& entry : entries) {
    if (pump)
      pump();
    if (entry.is_directory) {
      // Subfolders are indexed as soon as they are met, before the remaining files of this folder.
      if (entry.name != "." && entry.name != "..")
        IndexSystemFiles(folder + entry.name + "\\", pump);
      continue;
    }
    if (!IsIndexedFileName(entry.name))
      continue;
    if (folder_index == static_cast<size_t>(-1)) {
      folder_index = folders_.size();
      folders_.push_back(folder);
    }
    ++files_;
    // emplace keeps an existing entry, so the first folder wins, while files_ still counts each
    // duplicate.
    first_.emplace(FoldCase(entry.name), folder_index);
  }
}

const std::string* SystemFileIndex::FolderOf(std::string_view name) const {
  const auto it = first_.find(FoldCase(name));
  // The returned pointer points into folders_ and stays valid only until the next Build clears it.
  return it == first_.end() ? nullptr : &folders_[it->second];
}

}  // namespace tav
