// Step 1 of the backup (page Panel3A): the devices of the device list,
// grouped by setup class, each with a check box, and the details of the
// clicked one. Only the rows' check marks count; a group's mark has no
// meaning of its own.
//
// A row is tied to its device section by the keys nGroup and nItem that
// filling the list writes into "Devices.ini" (0-based group index, index
// within the group); values already there are kept.
#pragma once

#include <string>
#include <vector>

namespace tav {

class BackupPages;

struct DeviceRow {
  std::string caption;  // DeviceDesc
  int image_index = 17;
  bool checked = false;
};

struct DeviceGroup {
  std::string caption;  // the setup class name
  bool checked = false;
  std::vector<DeviceRow> rows;
};

struct RowPosition {
  int group = 0;
  int item = 0;
};

class BackupDevicesPage {
 public:
  explicit BackupDevicesPage(BackupPages& pages) : pages_(pages) {}

  // Panel3AEnter: fills the list (regenerating "Devices.ini" when the work
  // folder has none) and saves the nGroup/nItem keys.
  void Enter();

  // Panel3AInfoListItemClick: shows the row's device (ignored while busy).
  void ClickRow(RowPosition row);
  // "More info": the details dialog for the selected device's Enum key.
  void MoreInfo();
  // "Ask Google": a web search for the selected device's name; the address
  // opened, empty when nothing was opened.
  std::string AskGoogle();
  // "Check all" / "Uncheck all" (ignored while busy or with an empty list).
  void CheckAll(bool checked);
  void SetChecked(RowPosition row, bool checked);
  // "Next": true when step 2 comes next (with CheckedCount rows).
  bool Next();

  const std::vector<DeviceGroup>& groups() const { return groups_; }
  int RowCount() const;
  int CheckedCount() const;
  // Every row in list order (group by group).
  std::vector<RowPosition> Rows() const;
  const DeviceRow& row(RowPosition position) const;
  // The device section of a row: the first section, in file order, with
  // that nGroup and nItem; empty when there is none.
  std::string RowSection(RowPosition row);

  // "Total drivers found: N".
  const std::string& found_text() const { return found_text_; }
  // The details shown: Device, Driver date, Driver version, Producer.
  struct Details {
    std::string device, driver_date, driver_version, producer;
  };
  const Details& details() const { return details_; }
  bool links_enabled() const { return links_enabled_; }

 private:
  BackupPages& pages_;
  std::vector<DeviceGroup> groups_;
  std::string found_text_;
  Details details_;
  bool links_enabled_ = false;
};

// The address "Ask Google" opens for a device name (the name as it stands,
// not encoded).
std::string GoogleSearchAddress(const std::string& device_name);

}  // namespace tav
