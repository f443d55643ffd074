/*
 * Holds step 2's state: the backup name, the backup type and the count text. Enter resets the name
 * to the dated default and the type to folders. ChooseFolder passes the folder the user browsed to
 * into the shared BackupPages. CreateBackup runs its checks before the run, and the first one that
 * fails shows a message and returns false.
 */
#include "backup/backup_options_page.h"

#include "backup/backup_catalogue.h"
#include "backup/backup_drive.h"
#include "backup/backup_names.h"
#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "core/file_utils.h"
#include "core/text_utils.h"
#include "platform/file_system.h"

namespace tav {

void BackupOptionsPage::Enter(int selected_count) {
  selected_text_ =
      pages_.Text(backup_text::kDriversSelected) + ": " + std::to_string(selected_count);
  // The default is checked against the backup folder at the time of Enter; ChooseFolder later
  // changes the folder but not the name.
  name_ = DefaultBackupName(pages_.backup_folder(), Today());
  type_ = BackupType::kFolders;
}

const std::string& BackupOptionsPage::folder() const {
  return pages_.backup_folder();
}

std::string BackupOptionsPage::TypeText() const {
  return pages_.Text(type_ == BackupType::kZipArchives ? backup_text::kBackup2
                                                       : backup_text::kBackup1);
}

void BackupOptionsPage::ChooseFolder() {
  const std::string chosen =
      pages_.dialogs().BrowseForFolder(pages_.Text(backup_text::kChooseFolder), folder());
  pages_.SetBackupFolder(chosen);
}

bool BackupOptionsPage::CreateBackup() {
  if (name_.empty()) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSpecifyName));
    return false;
  }
  if (!IsValidBackupName(name_)) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kValidName));
    return false;
  }
  const std::string& backup_folder = pages_.backup_folder();
  int32_t error = 0;
  // error holds the code of whichever step failed; the write probe runs only once the folder
  // exists.
  if (!ForceBackupFolder(backup_folder, &error) || !FolderTakesFiles(backup_folder, &error)) {
    pages_.dialogs().ShowInformation(FormatText(pages_.Text(backup_text::kBackupFolderRefused),
                                                {backup_folder, DriveErrorText(error)}));
    return false;
  }
  // A backup list that cannot be read back would be rewritten by the run.
  if (const BackupCatalogue catalogue(backup_folder); !catalogue.CanSave()) {
    pages_.dialogs().ShowInformation(
        FormatText(pages_.Text(backup_text::kCatalogueNotText), {catalogue.path()}));
    return false;
  }
  // backup_folder ends with "\", so appending the name gives the backup's own folder.
  if (platform::DirectoryExists(backup_folder + name_)) {
    if (!pages_.dialogs().AskYesNo(pages_.Text(backup_text::kBackupFolderExists)))
      return false;
    // The old folder is deleted now, before the run starts, so after Yes its contents are gone
    // even if the run later fails.
    DeleteFolderRecursive(backup_folder + name_, pages_.process_messages_hook());
  }
  return true;
}

}  // namespace tav
