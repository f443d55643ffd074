// Step 2 of the backup (page Panel3B): the backup's name, the backup folder
// and the backup type, and the checks of "Create backup".
#pragma once

#include <string>
#include <string_view>

namespace tav {

class BackupPages;

enum class BackupType { kFolders = 0, kZipArchives = 1 };

class BackupOptionsPage {
 public:
  explicit BackupOptionsPage(BackupPages& pages) : pages_(pages) {}

  // Panel3BEnter, after step 1's "Next" with selected_count checked rows:
  // the default name, the backup folder, type 0.
  void Enter(int selected_count);

  // The name box (editable) and the type box.
  const std::string& name() const { return name_; }
  void SetName(std::string_view name) { name_ = name; }
  BackupType type() const { return type_; }
  void SetType(BackupType type) { type_ = type; }
  // The type box's text: "Files" or "Zip-archives".
  std::string TypeText() const;
  // The folder box (read-only): the backup folder.
  const std::string& folder() const;
  // "Total drivers selected for backup: N".
  const std::string& selected_text() const { return selected_text_; }

  // "...": the folder browser; the folder chosen becomes the backup folder
  // of the program (and the setting BackupPath).
  void ChooseFolder();

  // "Create backup": the checks in order — an empty name, a name that
  // cannot be a folder's, the backup folder made, an existing backup of
  // that name rewritten only after Yes (its folder deleted). True when the
  // run comes next.
  bool CreateBackup();

 private:
  BackupPages& pages_;
  std::string name_;
  BackupType type_ = BackupType::kFolders;
  std::string selected_text_;
};

}  // namespace tav
