// A device of a package as the install verification sees it: its state
// frozen at scan time (the package's ".pre" file), its current state read
// from the Plug and Play manager and the registry, and what the comparison
// found. Owned by the device list of one check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace tav {

struct HashPair {
  std::string initial, current;
};

struct TDevice {
  std::string name;
  std::string driver_hash;  // the package's MD5
  std::string base_date;
  std::string description;
  std::string hardware_id;
  std::string hardware_id_raw;
  std::string device_id;
  std::string enum_key;
  std::string vendor;
  std::string version;
  std::string date;
  std::string installer;
  std::string device_section;  // N of Devices.ini
  // Reg, Drv, Dev values at scan time, for the date, version, provider,
  // manufacturer.
  std::string reg_date, drv_date, dev_date;
  std::string reg_version, drv_version, dev_version;
  std::string reg_provider, drv_provider, dev_provider;
  std::string reg_manufacturer, drv_manufacturer, dev_manufacturer;
  HashPair date_hash, version_hash, provider_hash, manufacturer_hash;
  HashPair inf_section, inf_path, files_hash;
  DateTime install_initial = 0, install_current = 0;
  std::vector<std::string> candidate_lines;
  std::vector<std::string> report_lines;
  std::vector<std::string> after_lines;
  std::vector<std::string> files_before, files_after;
  std::vector<std::string> scan_lines;
  std::vector<std::string> dump_lines;
  std::string detected_update;
  bool full_hid = false;
  std::string driver_key;
  bool need_restart = false;
  bool is_connected_initial = false;
  bool is_connected_current = false;
  bool is_installed = false;
  bool found = false;
};

using TDeviceList = std::vector<std::unique_ptr<TDevice>>;

}  // namespace tav
