// Restore step 1 (page Panel3E): the backups of the catalogue whose folders
// exist, one row per backup name (letter case ignored, the first spelling
// met wins).
#pragma once

#include <string>
#include <vector>

namespace tav {

class BackupPages;

struct BackupListRow {
  std::string caption;  // backup folder + backup name
  std::string backup_date;
  bool checked = false;  // used by the deletion page
};

class RestoreBackupsPage {
 public:
  explicit RestoreBackupsPage(BackupPages& pages) : pages_(pages) {}

  // Panel3EEnter.
  void Enter();
  // "Next" with the selected row (-1: none): the chosen backup's name for
  // step 2 (the caption's text after its last "\"), or empty after a
  // message.
  std::string Next(int selected);

  const std::vector<BackupListRow>& rows() const { return rows_; }
  bool next_enabled() const { return !rows_.empty(); }

 private:
  BackupPages& pages_;
  std::vector<BackupListRow> rows_;
};

// The rows of the backup lists of restore step 1 and of the deletion page:
// each section's trimmed BackupName, once per name ignoring case, with
// the section's BackupDate; only those whose folder exists when
// existing_only. Names that would lead outside the backup folder are
// passed over (and logged).
std::vector<BackupListRow> ListCatalogueBackups(BackupPages& pages, bool existing_only);

}  // namespace tav
