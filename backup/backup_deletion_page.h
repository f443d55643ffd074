// The deletion page (Panel3H): the backups of the catalogue, whether their
// folders exist or not, each with a check box; "Delete" removes the chosen
// backups' folders and their catalogue sections.
#pragma once

#include <vector>

#include "backup/restore_backups_page.h"

namespace tav {

class BackupPages;

class BackupDeletionPage {
 public:
  explicit BackupDeletionPage(BackupPages& pages) : pages_(pages) {}

  // Panel3HEnter: the list, once per backup name (letter case ignored).
  void Enter();
  void Select(int row) { selected_ = row; }
  void CheckAll(bool checked);
  void SetChecked(int row, bool checked);
  // "Delete" (ignored while busy): with nothing checked the selected row is
  // checked; the confirmation; each checked backup's folder deleted and
  // every section whose BackupName is exactly its name erased; the
  // catalogue saved; the list filled again; the count reported.
  void Delete();

  const std::vector<BackupListRow>& rows() const { return rows_; }
  int selected() const { return selected_; }
  bool buttons_enabled() const { return buttons_enabled_; }
  // After a deletion that left no backup, the window shows the Backup
  // drivers tab.
  bool show_backup_tab() const { return show_backup_tab_; }

 private:
  BackupPages& pages_;
  std::vector<BackupListRow> rows_;
  int selected_ = -1;
  bool buttons_enabled_ = false;
  bool show_backup_tab_ = false;
};

}  // namespace tav
