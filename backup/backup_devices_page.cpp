/*
 * Builds the grouped device list of the backup pages from the shared device-list ini and handles
 * clicks, checks and Next on it. Enter makes one group for each name in [ClassNames] and one row
 * for each section whose ClassName equals the group's caption. It stores each section's group and
 * row index as nGroup and nItem, then saves the list. ClickRow finds the section again through
 * those two values and fills the pages' selected device, which MoreInfo and AskGoogle then read.
 */
#include "backup/backup_devices_page.h"

#include "backup/backup_pages.h"
#include "backup/backup_texts.h"
#include "backup/device_class_icons.h"
#include "platform/process.h"

namespace tav {

namespace {

constexpr std::string_view kClassNamesSection = "ClassNames";

}  // namespace

std::string GoogleSearchAddress(const std::string& device_name) {
  return "https://www.google.com/search?hl=en&q=" + device_name;
}

void BackupDevicesPage::Enter() {
  pages_.SetBusy(true);
  details_ = {};
  groups_.clear();
  // The device list is made only when no file holds one yet.
  if (!pages_.DeviceListFileExists())
    pages_.GetDeviceList();
  TMemIniFile& list = pages_.DeviceList();
  for (const std::string& name : list.ReadSection(kClassNamesSection))
    groups_.push_back({name, false, {}});
  std::vector<std::string> sections = list.ReadSections();
  if (!sections.empty())
    sections.pop_back();  // [ClassNames], the last one
  int count = 0;
  // Each group scans all sections, so a section whose ClassName matches no group gets no row, and
  // rows keep the order of the sections.
  for (size_t g = 0; g < groups_.size(); ++g) {
    DeviceGroup& group = groups_[g];
    for (const std::string& section : sections) {
      const std::string class_name = list.ReadString(section, "ClassName", "");
      if (class_name.empty() || class_name != group.caption)
        continue;
      // The setup class names the icon; the section's "Class" is the class's
      // description, which no icon is listed under.
      group.rows.push_back(
          {list.ReadString(section, "DeviceDesc", ""), DeviceClassImageIndex(class_name), false});
      ++count;
      // Only a missing index (read as -1) is written; a stored one is kept as it is.
      if (list.ReadInteger(section, "nGroup", -1) == -1)
        list.WriteInteger(section, "nGroup", static_cast<int64_t>(g));
      if (list.ReadInteger(section, "nItem", -1) == -1)
        list.WriteInteger(section, "nItem", static_cast<int64_t>(group.rows.size() - 1));
    }
  }
  // Saved so that the nGroup and nItem values just written are kept in the file.
  pages_.SaveDeviceList();
  found_text_ = pages_.Text(backup_text::kDriversFound) + ": " + std::to_string(count);
  pages_.SetBusy(false);
}

int BackupDevicesPage::RowCount() const {
  int count = 0;
  for (const DeviceGroup& group : groups_)
    count += static_cast<int>(group.rows.size());
  return count;
}

int BackupDevicesPage::CheckedCount() const {
  int count = 0;
  for (const DeviceGroup& group : groups_) {
    for (const DeviceRow& row : group.rows)
      count += row.checked ? 1 : 0;
  }
  return count;
}

// Positions in display order, group by group and row by row: groups of 2 and 1 rows give (0,0),
// (0,1), (1,0).
std::vector<RowPosition> BackupDevicesPage::Rows() const {
  std::vector<RowPosition> rows;
  for (size_t g = 0; g < groups_.size(); ++g) {
    for (size_t i = 0; i < groups_[g].rows.size(); ++i)
      rows.push_back({static_cast<int>(g), static_cast<int>(i)});
  }
  return rows;
}

const DeviceRow& BackupDevicesPage::row(RowPosition position) const {
  return groups_.at(position.group).rows.at(position.item);
}

// Returns the first section whose stored nGroup and nItem equal the position, or an empty name
// when none does.
std::string BackupDevicesPage::RowSection(RowPosition row) {
  TMemIniFile& list = pages_.DeviceList();
  for (const std::string& section : list.ReadSections()) {
    if (list.ReadInteger(section, "nGroup", -1) == row.group &&
        list.ReadInteger(section, "nItem", -1) == row.item) {
      return section;
    }
  }
  return {};
}

void BackupDevicesPage::ClickRow(RowPosition position) {
  if (pages_.busy())
    return;
  details_ = {};
  links_enabled_ = false;
  // With no rows at all, a click only clears the details.
  if (RowCount() == 0)
    return;
  pages_.SetBusy(true);
  const std::string section = RowSection(position);
  if (!section.empty()) {
    const TMemIniFile& list = pages_.DeviceList();
    SelectedDevice& device = pages_.selected_device();
    device.name = row(position).caption;
    device.driver_date = list.ReadString(section, "DriverDate", "");
    device.driver_version = list.ReadString(section, "DriverVersion", "");
    device.vendor = list.ReadString(section, "Vendor", "");
    device.inf_path = list.ReadString(section, "InfPath", "");
    // The stored EnumKey and ClassKey values are joined to fixed prefixes to give the key paths
    // that MoreInfo passes on.
    device.enum_key_path = std::string(kEnumKeyPrefix) + list.ReadString(section, "EnumKey", "");
    device.class_key_path = std::string(kClassKeyPrefix) + list.ReadString(section, "ClassKey", "");
    details_ = {device.name, device.driver_date, device.driver_version, device.vendor};
    links_enabled_ = true;
  }
  pages_.SetBusy(false);
}

void BackupDevicesPage::MoreInfo() {
  if (pages_.busy())
    return;
  const SelectedDevice& device = pages_.selected_device();
  // An empty name means that no device has been chosen yet.
  if (device.name.empty()) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSelectDevice));
    return;
  }
  pages_.dialogs().ShowKeyDetails(device.enum_key_path);
}

std::string BackupDevicesPage::AskGoogle() {
  if (pages_.busy())
    return {};
  const SelectedDevice& device = pages_.selected_device();
  if (device.name.empty()) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSelectDevice));
    return {};
  }
  const std::string address = GoogleSearchAddress(device.name);
  platform::ShellExecute("open", address, "", "", platform::ShowWindow::kNormal);
  // Returns the address that was opened, or an empty string when nothing was opened.
  return address;
}

void BackupDevicesPage::CheckAll(bool checked) {
  if (pages_.busy() || RowCount() == 0)
    return;
  pages_.SetBusy(true);
  for (DeviceGroup& group : groups_) {
    // The group's own check box is set along with its rows.
    group.checked = checked;
    for (DeviceRow& row : group.rows)
      row.checked = checked;
  }
  pages_.SetBusy(false);
}

void BackupDevicesPage::SetChecked(RowPosition position, bool checked) {
  groups_.at(position.group).rows.at(position.item).checked = checked;
}

bool BackupDevicesPage::Next() {
  if (pages_.busy())
    return false;
  // Next goes on only when at least one row is checked; group check boxes do not count.
  if (CheckedCount() == 0) {
    pages_.dialogs().ShowInformation(pages_.Text(backup_text::kSelectDevice));
    return false;
  }
  return true;
}

}  // namespace tav
