/*
 * Provides the fixture and helpers that the backup tests share: Windows paths of the virtual PC
 * mapped to host paths, snapshots of host folders, device entries and a written Devices.ini.
 * Construction creates the PC from the overrides, starts the program core and opens the pages.
 * OpenPages wires the pages to the scripted dialogs, to a step counter that calls the test's hook
 * and to a recorder of fixed waits. MachineHostPath is the single route every machine-file helper
 * takes, so Sysnative and case differences are resolved in one place.
 */
#include "tests/backup/backup_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/folders.h"
#include "core/log_engine.h"
#include "core/text_utils.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"

namespace tav::testing {

namespace fs = std::filesystem;

std::string MachineHostPath(const TempMachine& pc, const std::string& windows_path) {
  // The PC's drive C is drives/C; its Windows paths map case-insensitively,
  // so the path is found component by component.
  std::string host = pc.root() + "/drives/" + windows_path.substr(0, 1);
  // The first three characters, such as "C:\", are consumed by the drive letter.
  for (std::string part : Split(windows_path.substr(3), '\\')) {
    // Empty parts, from doubled or trailing backslashes, add nothing.
    if (part.empty())
      continue;
    // The 32-bit program's name of the native System32.
    if (EqualsIgnoreCase(part, "Sysnative"))
      part = "System32";
    // A part not yet on disk keeps the spelling it was given, so a write can create it.
    std::string next = host + "/" + part;
    std::error_code ec;
    // Example: "C:\Windows\Sysnative\drivers\x.sys" becomes
    // root/drives/C/Windows/System32/drivers/x.sys, with each existing folder spelled as it is on
    // disk; the first entry that matches case-insensitively wins.
    if (fs::is_directory(host, ec)) {
      for (const auto& entry : fs::directory_iterator(host, ec)) {
        if (EqualsIgnoreCase(entry.path().filename().string(), part)) {
          next = entry.path().string();
          break;
        }
      }
    }
    host = next;
  }
  return host;
}

// Returns an empty map for a missing folder and ignores iteration errors. Only regular files
// count, keyed by paths relative to the folder, so comparing two snapshots exposes any file that
// was added, removed or changed.
std::map<std::string, std::string> FilesBelow(const std::string& host_folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::exists(host_folder, ec))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(host_folder, ec)) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), host_folder).string()] = text.str();
  }
  return files;
}

// Indexes the table modulo its 11 entries: number 13 gives entry 2 and class key "…\0002", so
// numbers 11 apart share their keys.
ListedDevice PcDevice(const std::string& caption, int number) {
  // System devices of the default profile, in the order of their driver keys.
  static const char* kEnumKeys[] = {"ACPI\\PNP0A08\\0",
                                    "ACPI\\PNP0000\\4&1d401fb5&0",
                                    "ACPI\\PNP0100\\4&1d401fb5&0",
                                    "ACPI\\PNP0200\\4&1d401fb5&0",
                                    "ACPI\\PNP0B00\\4&1d401fb5&0",
                                    "ACPI\\PNP0800\\4&1d401fb5&0",
                                    "ACPI\\PNP0C04\\4&1d401fb5&0",
                                    "ACPI\\PNP0103\\0",
                                    "ACPI\\INT0800\\4&1d401fb5&0",
                                    "ACPI\\PNP0C01\\1",
                                    "ACPI\\PNP0C02\\1"};
  const int at = number % static_cast<int>(std::size(kEnumKeys));
  char class_key[64];
  std::snprintf(class_key, sizeof class_key, "{4D36E97D-E325-11CE-BFC1-08002BE10318}\\%04d", at);
  ListedDevice device;
  device.caption = caption;
  device.class_name = "System";
  device.enum_key = kEnumKeys[at];
  device.class_key = class_key;
  device.inf_path = "machine.inf";
  return device;
}

// The core is started before the pages are opened, since opening them reads the program's backup
// environment.
BackupFixture::BackupFixture(const nlohmann::json& overrides) : pc_(overrides) {
  StartProgramCore();
  OpenPages();
}

// The pages are destroyed while the program's log is still running; the other members are
// destroyed after this body.
BackupFixture::~BackupFixture() {
  pages_.reset();
  XLog::Stop();
}

// Replacing pages_ destroys the previous pages. Each message pump increments pumps_ before calling
// on_pump_, so the hook first sees 1. Fixed waits are recorded in pauses_ instead of slept.
void BackupFixture::OpenPages(const std::function<void(BackupEnvironment*)>& change) {
  BackupEnvironment environment = ProgramBackupEnvironment();
  if (change)
    change(&environment);
  BackupServices services;
  services.dialogs = &dialogs_;
  services.process_messages = [this] {
    ++pumps_;
    if (on_pump_)
      on_pump_(pumps_);
  };
  services.pause = [this](uint32_t ms) { pauses_.push_back(ms); };
  pages_ = std::make_unique<BackupPages>(services, environment);
}

std::string BackupFixture::windows() const {
  return IncludeTrailingBackslash(GetFolders().windows);
}

std::string BackupFixture::work_folder() const {
  return GetFolders().core_work;
}

// When no class names are given, [ClassNames] lists each non-empty class once, in the order first
// met; for example, System, System, Net gives "System=" and "Net=". Names that are given are
// written as they stand.
void BackupFixture::WriteDeviceList(const std::vector<ListedDevice>& devices,
                                    std::vector<std::string> class_names) {
  const bool collect_classes = class_names.empty();
  std::string text = "[Settings]\r\nTotalDevices=" + std::to_string(devices.size()) + "\r\n\r\n";
  for (size_t i = 0; i < devices.size(); ++i) {
    const ListedDevice& d = devices[i];
    // Section i holds device i, with extra appended before the blank line that ends the section.
    text += "[" + std::to_string(i) + "]\r\nDeviceDesc=" + d.caption +
            "\r\nClassName=" + d.class_name + "\r\nClass=" + d.class_name + " devices" +
            "\r\nEnumKey=" + d.enum_key + "\r\nClassKey=" + d.class_key +
            "\r\nDriverDate=" + d.driver_date + "\r\nDriverVersion=" + d.driver_version +
            "\r\nVendor=" + d.vendor + "\r\nInfPath=" + d.inf_path + "\r\n" + d.extra + "\r\n";
    bool known = false;
    for (const std::string& name : class_names)
      known = known || name == d.class_name;
    if (collect_classes && !known && !d.class_name.empty())
      class_names.push_back(d.class_name);
  }
  text += "[ClassNames]\r\n";
  for (const std::string& name : class_names)
    text += name + "=\r\n";
  pc_.WriteFile(work_folder() + "Devices.ini", text);
}

void BackupFixture::WriteMachineFile(const std::string& windows_path, const std::string& content) {
  const fs::path host = MachineHostPath(pc_, windows_path);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << content;
}

// A missing file reads as an empty string.
std::string BackupFixture::ReadMachineFile(const std::string& windows_path) const {
  std::ifstream in(MachineHostPath(pc_, windows_path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// False for folders and for any error.
bool BackupFixture::MachineFileExists(const std::string& windows_path) const {
  std::error_code ec;
  return fs::is_regular_file(MachineHostPath(pc_, windows_path), ec);
}

void BackupFixture::WriteInf(const std::string& name, const std::string& text) {
  WriteMachineFile(windows() + "inf\\" + name, text);
}

}  // namespace tav::testing
