/*
 * Reads the backup catalogue into list rows and turns a chosen row back into a backup name. Enter
 * fills the rows that Next later indexes, so Next relies on Enter having run first.
 */
#include "backup/restore_backups_page.h"

#include "backup/backup_catalogue.h"
#include "backup/backup_names.h"
#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tav {

std::vector<BackupListRow> ListCatalogueBackups(BackupPages& pages, bool existing_only) {
  std::vector<BackupListRow> rows;
  const BackupCatalogue catalogue(pages.backup_folder());
  const TMemIniFile& ini = catalogue.ini();
  std::vector<std::string> listed;
  for (const std::string& section : ini.ReadSections()) {
    // Pending messages are processed once per section, so a long catalogue does not freeze the
    // window.
    pages.ProcessMessages();
    const std::string name = Trim(ini.ReadString(section, "BackupName", ""));
    if (name.empty())
      continue;
    // Unsafe names are dropped before being joined to the backup folder.
    if (!IsSafeStoredName(name)) {
      XLog::Error("ListCatalogueBackups", "Backup name refused: " + name, 0, catalogue.path());
      continue;
    }
    const std::string caption = pages.backup_folder() + name;
    if (existing_only && !platform::DirectoryExists(caption))
      continue;
    // A linear, case-insensitive search over the names kept so far. With "Old" then "OLD", only
    // "Old" is listed.
    bool seen = false;
    for (const std::string& other : listed)
      seen = seen || EqualsFolded(other, name);
    if (seen)
      continue;
    listed.push_back(name);
    rows.push_back({caption, ini.ReadString(section, "BackupDate", ""), false});
  }
  return rows;
}

void RestoreBackupsPage::Enter() {
  pages_.SetBusy(true);
  rows_ = ListCatalogueBackups(pages_, true);
  pages_.SetBusy(false);
}

std::string RestoreBackupsPage::Next(int selected) {
  // This also covers the -1 that means no row is selected.
  if (selected < 0 || selected >= static_cast<int>(rows_.size())) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSelectRestore));
    return {};
  }
  const std::string& caption = rows_[selected].caption;
  if (!platform::DirectoryExists(caption)) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kFolderNotFound));
    return {};
  }
  // Because the caption is backup folder plus name, the text after its last backslash is the name.
  return caption.substr(caption.rfind('\\') + 1);
}

}  // namespace tav
