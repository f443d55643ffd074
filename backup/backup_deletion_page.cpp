/*
 * Lists the catalogue's backups and deletes the chosen ones. Enter rebuilds the rows from the
 * catalogue; Delete removes each checked backup's folder from disk and its sections from a freshly
 * read catalogue, saves it once, then calls Enter again so that the rows are rebuilt.
 */
#include "backup/backup_deletion_page.h"

#include "backup/backup_catalogue.h"
#include "backup/backup_drive.h"
#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "core/file_utils.h"
#include "core/log_engine.h"
#include "platform/file_system.h"

namespace tav {

void BackupDeletionPage::Enter() {
  pages_.SetBusy(true);
  rows_ = ListCatalogueBackups(pages_, false);
  selected_ = -1;
  pages_.SetBusy(false);
  // The buttons are enabled only when there is at least one backup.
  buttons_enabled_ = !rows_.empty();
}

void BackupDeletionPage::CheckAll(bool checked) {
  if (pages_.busy() || rows_.empty())
    return;
  pages_.SetBusy(true);
  for (BackupListRow& row : rows_)
    row.checked = checked;
  pages_.SetBusy(false);
}

void BackupDeletionPage::SetChecked(int row, bool checked) {
  rows_.at(row).checked = checked;
}

void BackupDeletionPage::Delete() {
  if (pages_.busy())
    return;
  show_backup_tab_ = false;
  int checked = 0;
  for (const BackupListRow& row : rows_)
    checked += row.checked ? 1 : 0;
  // With no box checked, the highlighted row counts as the only choice: selected 2 checks row 2
  // and sets the count to 1.
  if (checked == 0 && selected_ >= 0 && selected_ < static_cast<int>(rows_.size())) {
    rows_[selected_].checked = true;
    checked = 1;
  }
  if (checked == 0) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSpecifyName));
    return;
  }
  if (!pages_.dialogs().AskYesNo(pages_.Text(backup_text::kDeleteQuestion)))
    return;
  BackupCatalogue catalogue(pages_.backup_folder());
  // Erasing sections means saving the file: one that could not be read
  // would be rewritten without what could not be read.
  if (!catalogue.CanSave()) {
    pages_.dialogs().ShowInformation(
        FormatText(pages_.Text(backup_text::kCatalogueNotText), {catalogue.path()}));
    return;
  }
  buttons_enabled_ = false;
  pages_.SetBusy(true);
  for (const BackupListRow& row : rows_) {
    pages_.ProcessMessages();
    if (!row.checked)
      continue;
    const std::string& folder = row.caption;
    if (platform::DirectoryExists(folder)) {
      std::vector<platform::FindData> entries;
      // Subfolders are deleted one by one first, then the folder itself.
      platform::FindFiles(folder + "\\*.*", &entries);
      for (const platform::FindData& entry : entries) {
        if ((entry.attributes & platform::file_attr::kDirectory) && entry.name != "." &&
            entry.name != "..") {
          DeleteFolderRecursive(folder + "\\" + entry.name, pages_.process_messages_hook());
        }
      }
      DeleteFolderRecursive(folder, pages_.process_messages_hook());
    }
    // The backup name is the last part of the folder path; with no backslash, rfind gives npos and
    // npos + 1 wraps to 0, so the whole caption is used.
    catalogue.EraseBackup(folder.substr(folder.rfind('\\') + 1));
  }
  int32_t error = 0;
  const bool saved = catalogue.Save(pages_.pause_hook(), &error);
  pages_.SetBusy(false);
  Enter();
  if (!saved) {
    pages_.dialogs().ShowInformation(FormatText(pages_.Text(backup_text::kCatalogueNotSaved),
                                                {catalogue.path(), DriveErrorText(error)}));
  }
  // The reported count is of checked rows, whether or not their folders existed or the save
  // worked.
  pages_.dialogs().ShowInformation(std::to_string(checked) + " " +
                                   pages_.Text(backup_text::kDeleteResult));
  show_backup_tab_ = rows_.empty();
}

}  // namespace tav
