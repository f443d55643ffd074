/*
 * Holds what the backup pages share and supplies defaults for the hooks left empty. The device
 * list file is opened on first use and opened again after each regeneration. The system file index
 * is built on first need. ProgramBackupEnvironment copies the program's folders, OS code and
 * settings into one environment. SetBackupFolder writes a new folder back to the program and the
 * registry. FormatText fills in the pages' messages.
 */
#include "backup/backup_pages.h"

#include <stdexcept>

#include "backup/backup_texts.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// Vista and later show the please-wait dialog while the index is built.
constexpr int kFirstOsWithPleaseWait = 6;

void GenerateProgramDeviceList() {
  // Errors from generation are logged and swallowed, so GetDeviceList goes on to open whatever
  // file is there.
  try {
    GenerateDevicesList(kDevicesFileName);
  } catch (const std::exception& e) {
    XLog::Error("GetDeviceList", std::string("Common error: ") + e.what());
  }
}

}  // namespace

BackupEnvironment ProgramBackupEnvironment() {
  const Folders& folders = GetFolders();
  const RunningSettings& settings = GetRunningSettings();
  BackupEnvironment environment;
  environment.backup_folder = folders.backup;
  // Only the Windows folder gets a "\" added here; the backup and work folders are copied as they
  // are.
  environment.windows_folder = IncludeTrailingBackslash(folders.windows);
  environment.work_folder = folders.core_work;
  environment.os_number = GetOsCode();
  environment.wow64 = IsWow64();
  environment.show_alert_messages = settings.show_alert_messages;
  environment.show_reboot_message = settings.show_reboot_message;
  return environment;
}

BackupPages::BackupPages(BackupServices services, BackupEnvironment environment)
    : services_(std::move(services)), environment_(std::move(environment)) {
  // Dialogs are the one required service; the other services get defaults below or are skipped
  // when empty.
  if (!services_.dialogs)
    throw std::invalid_argument("BackupPages: no dialogs");
  // Kept in a field of its own so that pause_hook always returns a callable, even when no pause
  // service was given.
  pause_ = services_.pause ? services_.pause : [](uint32_t ms) { platform::Sleep(ms); };
  if (!services_.generate_device_list)
    services_.generate_device_list = GenerateProgramDeviceList;
}

BackupPages::~BackupPages() = default;

std::string BackupPages::Text(const LanguageText& text) const {
  // With no language file, the entry's English text is used.
  return services_.language ? services_.language->Text(text) : std::string(text.english);
}

void BackupPages::ProcessMessages() const {
  if (services_.process_messages)
    services_.process_messages();
}

void BackupPages::Pause(uint32_t milliseconds) const {
  pause_(milliseconds);
}

void BackupPages::SetBackupFolder(std::string_view folder) {
  environment_.backup_folder = IncludeTrailingBackslash(folder);
  // Three copies are kept in step: the environment's, the program's folders and the BackupPath
  // registry value.
  WritableFolders().backup = environment_.backup_folder;
  RegWriteString(kSettingsRoot, kSettingsKey, "BackupPath", environment_.backup_folder);
}

TMemIniFile& BackupPages::DeviceList() {
  // Opened only when absent; GetDeviceList drops it so that this call reads the regenerated file.
  if (!device_list_) {
    device_list_ =
        std::make_unique<TMemIniFile>(environment_.work_folder + std::string(kDevicesFileName));
  }
  return *device_list_;
}

bool BackupPages::DeviceListFileExists() const {
  return platform::FileExists(environment_.work_folder + std::string(kDevicesFileName));
}

void BackupPages::GetDeviceList() {
  services_.generate_device_list();
  // Dropping the object discards any edits not yet written with SaveDeviceList.
  device_list_.reset();
  DeviceList();
}

bool BackupPages::SaveDeviceList() {
  int32_t error = 0;
  if (DeviceList().UpdateFile(&error))
    return true;
  // The failure is only logged; the caller decides what to do with false.
  XLog::Error("TForm1a.Panel3AEnter", "Cannot save the device list", error,
              DeviceList().FileName());
  return false;
}

SystemFileIndex& BackupPages::EnsureSystemFileIndex() {
  // Built once per BackupPages; later calls return the same index without rebuilding it.
  if (index_.IsBuilt())
    return index_;
  // OS codes 6 and up, including 81 and 10, show the dialog; code 5 does not.
  const bool please_wait = environment_.os_number >= kFirstOsWithPleaseWait;
  if (please_wait)
    dialogs().StartPleaseWait(Text(backup_text::kScanning));
  index_.Build(environment_.windows_folder, environment_.wow64, services_.process_messages);
  if (please_wait)
    dialogs().StopPleaseWait();
  return index_;
}

std::string FormatText(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%s" left over after the values run out stays as text, and unused values are ignored: "%s
    // of %s" with {"a"} gives "a of %s".
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && value != values.end()) {
      out += *value++;
      // Skips the 's' of the placeholder just filled.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace tav
