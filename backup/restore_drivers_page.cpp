/*
 * Lists the drivers of one backup from the catalogue, tracks the selected row's details and check
 * marks, and confirms the restore. Enter resets the rows, selection and details, and Select and
 * RestoreDrivers index the rows it built.
 */
#include "backup/restore_drivers_page.h"

#include "backup/backup_catalogue.h"
#include "backup/backup_names.h"
#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "core/log_engine.h"
#include "platform/file_system.h"

namespace tav {

void RestoreDriversPage::Enter(std::string_view backup_name) {
  // A second Enter while busy leaves the earlier list and name untouched.
  if (pages_.busy())
    return;
  backup_name_ = backup_name;
  pages_.SetBusy(true);
  rows_.clear();
  selected_ = -1;
  details_ = {};
  const BackupCatalogue catalogue(pages_.backup_folder());
  const TMemIniFile& ini = catalogue.ini();
  const std::string backup_dir = pages_.backup_folder() + backup_name_ + "\\";
  for (const std::string& section : ini.ReadSections()) {
    pages_.ProcessMessages();
    // This comparison is case-sensitive, unlike the case-insensitive listing in step 1.
    if (ini.ReadString(section, "BackupName", "") != backup_name_)
      continue;
    const int64_t type = ini.ReadInteger(section, "BackupType", 0);
    // Without a DriverName value, the section's own name is used.
    const std::string driver = ini.ReadString(section, "DriverName", section);
    if (!IsSafeStoredName(driver)) {
      XLog::Error("TForm1a.Panel3FEnter", "Driver name refused: " + driver, 0, catalogue.path());
      continue;
    }
    // Type 0 needs the driver's folder and type 1 its ".zip". Any other type is listed without
    // checking the disk.
    if (type == 0 && !platform::DirectoryExists(backup_dir + driver))
      continue;
    if (type == 1 && !platform::FileExists(backup_dir + driver + ".zip"))
      continue;
    const std::string type_text = type == 0   ? pages_.Text(backup_text::kTypeFolder)
                                  : type == 1 ? pages_.Text(backup_text::kTypeZip)
                                              : std::string();
    rows_.push_back({driver, ini.ReadString(section, "BackupDate", ""), type_text, false});
  }
  pages_.SetBusy(false);
}

void RestoreDriversPage::Select(int row) {
  if (pages_.busy() || rows_.empty())
    return;
  details_ = {};
  // An out-of-range row clears the selection and leaves the details empty.
  selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
  if (selected_ < 0)
    return;
  const BackupCatalogue catalogue(pages_.backup_folder());
  const std::string& driver = rows_[selected_].driver;
  // The details are looked up by backup name and driver rather than by section, so they come from
  // whatever entry the catalogue's lookup returns.
  details_ = {driver, catalogue.LookupString(backup_name_, driver, "DriverDate", ""),
              catalogue.LookupString(backup_name_, driver, "DriverVersion", ""),
              catalogue.LookupString(backup_name_, driver, "DriverProducer", "")};
}

void RestoreDriversPage::CheckAll(bool checked) {
  if (pages_.busy() || rows_.empty())
    return;
  pages_.SetBusy(true);
  for (RestoreDriverRow& row : rows_)
    row.checked = checked;
  pages_.SetBusy(false);
}

void RestoreDriversPage::SetChecked(int row, bool checked) {
  // at() throws for a row outside the list.
  rows_.at(row).checked = checked;
}

bool RestoreDriversPage::RestoreDrivers() {
  int checked = 0;
  for (const RestoreDriverRow& row : rows_)
    checked += row.checked ? 1 : 0;
  // If nothing is checked, the selected row is checked here, so the run that follows restores it.
  if (checked == 0 && selected_ >= 0) {
    rows_[selected_].checked = true;
    checked = 1;
  }
  if (checked == 0) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSelectDevice));
    return false;
  }
  // A No answer leaves the check marks set here in place.
  return pages_.dialogs().AskYesNo(pages_.Text(backup_text::kRestoreQuestion));
}

}  // namespace tav
