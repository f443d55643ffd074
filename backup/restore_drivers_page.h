// Restore step 2 (page Panel3F): the drivers saved in the chosen backup,
// each with a check box, and the details of the selected one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tav {

class BackupPages;

struct RestoreDriverRow {
  std::string driver;       // DriverName
  std::string backup_date;  // BackupDate
  std::string type_text;    // "Folder", "Zip arc", or empty for another type
  bool checked = false;
};

class RestoreDriversPage {
 public:
  explicit RestoreDriversPage(BackupPages& pages) : pages_(pages) {}

  // Panel3FEnter (ignored while busy): the sections whose BackupName is
  // exactly the backup's name; a folder driver only when its folder
  // exists, a zip driver only when its archive exists, another type
  // without a check.
  void Enter(std::string_view backup_name);
  // Panel3FInfoListChange: shows the selected row's driver (-1: none).
  void Select(int row);
  void CheckAll(bool checked);
  void SetChecked(int row, bool checked);
  // "Restore drivers": with nothing checked the selected row is checked;
  // then the confirmation. True when the run comes next.
  bool RestoreDrivers();

  const std::string& backup_name() const { return backup_name_; }
  const std::vector<RestoreDriverRow>& rows() const { return rows_; }
  int selected() const { return selected_; }
  bool buttons_enabled() const { return !rows_.empty(); }
  // Device, Driver date, Driver version, Producer.
  struct Details {
    std::string device, driver_date, driver_version, producer;
  };
  const Details& details() const { return details_; }

 private:
  BackupPages& pages_;
  std::string backup_name_;
  std::vector<RestoreDriverRow> rows_;
  int selected_ = -1;
  Details details_;
};

}  // namespace tav
