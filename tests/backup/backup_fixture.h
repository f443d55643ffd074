// A virtual PC with the program's core started and the backup pages of one
// window on it: scripted dialogs, a counting "process pending messages"
// step that a test can hook (to press Cancel at step n), and the runs'
// fixed waits recorded instead of slept.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup/backup_pages.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_machine.h"

namespace tav::testing {

// A device section of a hand-made "Devices.ini".
struct ListedDevice {
  std::string caption;     // DeviceDesc
  std::string class_name;  // ClassName
  std::string enum_key;    // EnumKey
  std::string class_key;   // ClassKey
  std::string inf_path;    // InfPath
  std::string driver_date = "06-21-2006";
  std::string driver_version = "1.0.0.0";
  std::string vendor = "ACME";
  std::string extra;  // further lines, "key=value\r\n" each
};

// Devices of the default PC whose keys the registry editor can export.
ListedDevice PcDevice(const std::string& caption, int number);

class BackupFixture : public ::testing::Test {
 protected:
  explicit BackupFixture(const nlohmann::json& overrides = nlohmann::json::object());
  ~BackupFixture() override;

  BackupPages& pages() { return *pages_; }
  // New pages (another window, or the program started again): the system
  // file index and the busy flag start afresh.
  void OpenPages(const std::function<void(BackupEnvironment*)>& change = {});

  // "C:\Windows\", the backup folder and the work folder, with "\".
  std::string windows() const;
  std::string backup_folder() const { return pages_->backup_folder(); }
  std::string work_folder() const;

  // Writes "Devices.ini" with these devices (sections "0", "1", ...) and
  // [ClassNames] in the order the classes are met (or as given).
  void WriteDeviceList(const std::vector<ListedDevice>& devices,
                       std::vector<std::string> class_names = {});
  // A file of the PC as the machine holds it (System32 is the native one).
  void WriteMachineFile(const std::string& windows_path, const std::string& content);
  std::string ReadMachineFile(const std::string& windows_path) const;
  bool MachineFileExists(const std::string& windows_path) const;
  // An INF in the Windows "inf" folder.
  void WriteInf(const std::string& name, const std::string& text);

  TempMachine pc_;
  ScriptedDialogs dialogs_;
  int pumps_ = 0;
  // Called at every "process pending messages" step with its number.
  std::function<void(int)> on_pump_;
  std::vector<uint32_t> pauses_;
  std::unique_ptr<BackupPages> pages_;
};

// The host path of a Windows path of the PC without the 32-bit program's
// view (System32 is System32; Sysnative, the program's name for it, too).
std::string MachineHostPath(const TempMachine& pc, const std::string& windows_path);

// Every file below a host folder: relative path → content.
std::map<std::string, std::string> FilesBelow(const std::string& host_folder);

}  // namespace tav::testing
