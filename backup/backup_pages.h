// What the backup, restore and deletion pages share, as the main window
// keeps it for them: the window-busy flag, the device list file, the backup
// folder, the selected device, the system file index; and the services
// they call: the dialogs, the language texts, the "process pending
// messages" step of their loops and the waits of their runs.
//
// One object per window (or command); every page model holds a reference
// to it. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backup/system_file_index.h"
#include "core/ini_file.h"
#include "core/language_file.h"
#include "core/process_messages.h"
#include "core/user_dialogs.h"

namespace tav {

// The machine and program facts the pages read (the window's copies).
struct BackupEnvironment {
  std::string backup_folder;   // ends with "\"
  std::string windows_folder;  // ends with "\"
  std::string work_folder;     // holds "Devices.ini"; ends with "\"
  int os_number = 7;           // 5, 6, 7, 8, 81 or 10
  bool wow64 = false;          // the 32-bit program on 64-bit Windows
  bool show_alert_messages = true;
  bool show_reboot_message = true;
};

// The program's: its folders, OS code and running settings.
BackupEnvironment ProgramBackupEnvironment();

struct BackupServices {
  UserDialogs* dialogs = nullptr;
  const LanguageFile* language = nullptr;  // none: the English texts
  ProcessMessagesHook process_messages;    // none: nothing to process
  // The runs' fixed waits (after each registry export and import, before
  // the result page); none: the thread sleeps.
  std::function<void(uint32_t milliseconds)> pause;
  // Regenerates "Devices.ini" in the work folder (GetDeviceList); none: the
  // device list generation of the program.
  std::function<void()> generate_device_list;
};

// The device a click in the step-1 list chose; a backup run overwrites it
// with each driver it saves.
struct SelectedDevice {
  std::string name;
  std::string driver_date;
  std::string driver_version;
  std::string vendor;
  std::string inf_path;
  std::string enum_key_path;   // "SYSTEM\CurrentControlSet\Enum\" + EnumKey
  std::string class_key_path;  // "SYSTEM\CurrentControlSet\Control\Class\" + ClassKey
};

inline constexpr std::string_view kDevicesFileName = "Devices.ini";
inline constexpr std::string_view kEnumKeyPrefix = "SYSTEM\\CurrentControlSet\\Enum\\";
inline constexpr std::string_view kClassKeyPrefix = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

class BackupPages {
 public:
  BackupPages(BackupServices services, BackupEnvironment environment);
  ~BackupPages();
  BackupPages(const BackupPages&) = delete;
  BackupPages& operator=(const BackupPages&) = delete;

  UserDialogs& dialogs() { return *services_.dialogs; }
  std::string Text(const LanguageText& text) const;
  void ProcessMessages() const;
  void Pause(uint32_t milliseconds) const;
  const std::function<void(uint32_t)>& pause_hook() const { return pause_; }
  const ProcessMessagesHook& process_messages_hook() const { return services_.process_messages; }

  // The window-busy flag: set while a list is filled, a check-all is
  // handled, and during a run or deletion; clearing it during a run
  // cancels the run. The window ignores tab clicks and Close while set.
  bool busy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }

  const BackupEnvironment& environment() const { return environment_; }
  const std::string& backup_folder() const { return environment_.backup_folder; }
  // The backup folder chosen on step 2 ("\" added when missing): it becomes
  // the program's backup folder and the setting BackupPath.
  void SetBackupFolder(std::string_view folder);

  // "Devices.ini" of the work folder, opened when not open yet.
  TMemIniFile& DeviceList();
  bool DeviceListFileExists() const;
  // GetDeviceList: regenerates the file and opens it again.
  void GetDeviceList();
  bool SaveDeviceList();

  SelectedDevice& selected_device() { return selected_; }

  // The system file index, built the first time a backup needs it (on
  // Vista and later behind the please-wait dialog).
  SystemFileIndex& EnsureSystemFileIndex();
  const SystemFileIndex& system_file_index() const { return index_; }

 private:
  BackupServices services_;
  std::function<void(uint32_t)> pause_;
  BackupEnvironment environment_;
  bool busy_ = false;
  std::unique_ptr<TMemIniFile> device_list_;
  SelectedDevice selected_;
  SystemFileIndex index_;
};

// Fills "%s" placeholders in order (the messages of the pages).
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tav
