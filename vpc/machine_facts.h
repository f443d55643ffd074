// The facts of a virtual PC that its profile (machine.json) states or
// implies: the Windows version, folders, drives, locale and user. Read once
// when the PC is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tav::vpc {

struct Drive {
  char letter = 'C';
  std::string device;  // "\Device\HarddiskVolume2"
  // A write-protected medium (a locked memory card, a finalised disc).
  bool read_only = false;
  // The drive's size in bytes, its files counting against it; 0: as large
  // as the host's disk.
  uint64_t size = 0;
};

// The profile facts the platform needs, read once from machine.json.
struct MachineFacts {
  std::string os_name;
  uint32_t major = 6, minor = 1, build = 7601;
  uint16_t service_pack = 1;
  bool version_available = true;
  bool is_64bit = true;        // the Windows is 64-bit; the program then runs under WOW64
  bool has_wow64_call = true;  // IsWow64Process exists (not on XP before SP2)
  std::string ui_language = "English (United States)";
  uint32_t ansi_code_page = 1252;
  std::string computer_name = "TAVROLIN-PC";
  std::string user_name = "User";
  uint64_t total_memory = 8ull << 30;
  int32_t time_zone_bias = 0;
  bool is_admin = true;
  std::string manufacturer, model;
  std::string windows_dir = "C:\\Windows";
  std::string profile_dir;   // C:\Users\<user>
  std::string app_data_dir;  // roaming
  std::string local_app_data_dir;
  std::string documents_dir;
  std::string program_files_dir;      // native program files
  std::string program_files_x86_dir;  // empty on 32-bit Windows
  std::string common_app_data_dir;
  std::string program_path;  // the Windows path of the product's executable
  std::vector<Drive> drives;
  // Locale, in Windows pattern syntax.
  std::string short_date = "M/d/yyyy", time_format = "h:mm:ss tt", long_date;
  std::string date_separator = "/", time_separator = ":", decimal_separator = ".",
              thousand_separator = ",", am = "AM", pm = "PM";
};

// The facts of a profile, its defaults filled in; false with a reason for a
// profile that cannot describe a PC (a Windows folder that is no full path,
// a drive letter that is no letter).
bool ParseMachineFacts(const nlohmann::json& profile, MachineFacts* facts, std::string* error);

}  // namespace tav::vpc
