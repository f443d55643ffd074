/*
 * Removes the program's traces in uninstall mode. RunUninstallMode holds a named mutex so that
 * only one uninstaller runs, then calls UninstallCleanup. UninstallCleanup does nothing unless the
 * settings key exists. It deletes the Run autostart value, deletes the scheduled task when the
 * major version is above 5, asks the tray program and the main window to close, and deletes the
 * settings tree and the work folder under application data. Last, it removes the backup folder
 * whose path it read from settings before the tree was deleted.
 */
#include "core/uninstall_cleanup.h"

#include "core/core_params.h"
#include "core/file_utils.h"
#include "core/inter_process_names.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/system_info.h"
#include "platform/window_messages.h"

namespace tav {

namespace {

// The search stops at the first plain file found.
bool HoldsFiles(const std::string& folder) {
  // Searches the folder itself and its Backup and Drivers subfolders; deeper subfolders are not
  // searched.
  for (const char* sub : {"", "Backup\\", "Drivers\\"}) {
    std::vector<platform::FindData> entries;
    platform::FindFiles(folder + sub + "*.*", &entries);
    for (const platform::FindData& e : entries) {
      // Only entries without the directory attribute count, so a folder holding only subfolders
      // reports no files.
      if (!(e.attributes & platform::file_attr::kDirectory))
        return true;
    }
  }
  return false;
}

void CloseTrayProgram() {
  const platform::WindowHandle tray = platform::FindWindow(kTrayWindowClass, kTrayWindowTitle);
  if (tray == 0)
    return;
  platform::PostMessage(tray, platform::RegisterWindowMessage(kMsgTrayClose.name),
                        kMsgTrayClose.wparam, 0);
  // Polls every 100 ms for at most 5000 ms and stops as soon as the tray window is gone; after
  // that, cleanup goes on either way.
  for (int waited = 0; waited < 5000 && platform::IsWindow(tray); waited += 100) {
    platform::Sleep(100);
  }
}

void CloseRunningInstance() {
  const platform::WindowHandle main = platform::FindWindow("", kMainWindowTitle);
  if (main == 0)
    return;
  platform::PostMessage(main, platform::RegisterWindowMessage(kMsgUninstall.name),
                        kMsgUninstall.wparam, 0);
  // A fixed 500 ms pause follows the message, and nothing checks that the window actually closed.
  platform::Sleep(500);
}

void RemoveBackupFolder(const std::string& backup_path) {
  // Only a path that contains the product's name text is ever deleted.
  if (backup_path.find("Tavrolin") == std::string::npos)
    return;
  const std::string folder = IncludeTrailingBackslash(backup_path);
  if (!platform::DirectoryExists(folder))
    return;
  // The question is asked only when files are present, so an empty folder tree is removed without
  // asking; answering No keeps everything.
  if (HoldsFiles(folder) &&
      platform::MessageBox("Are you sure you wish to delete all backups?", "Confirmation",
                           platform::mb::kIconQuestion | platform::mb::kYesNo) ==
          platform::mb_result::kNo) {
    return;
  }
  DeleteFolderRecursive(folder);
}

}  // namespace

void UninstallCleanup() {
  if (!RegKeyExists(kSettingsRoot, kSettingsKey))
    return;
  RegDeleteValue(platform::RegRoot::kCurrentUser,
                 "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Tavrolin");
  // Read here because the settings tree is deleted further down, and the value is gone after that.
  const std::string backup_path = RegReadString(kSettingsRoot, kSettingsKey, "BackupPath");
  platform::OsVersionInfo version;
  if (platform::GetVersionInfo(&version) && version.major > 5) {
    platform::ShellExecute("open", "Schtasks", " /Delete /TN \"Tavrolin Schedule\" /F", "",
                           platform::ShowWindow::kHidden);
  }
  CloseTrayProgram();
  CloseRunningInstance();
  platform::RegistryKey software;
  // Opening SOFTWARE under the settings root with full access and deleting the subtree removes all
  // saved settings at once.
  if (software.Open(kSettingsRoot, "SOFTWARE", platform::RegAccess::kAll) == 0) {
    software.DeleteTree("Tavrolin");
  }
  std::string app_data;
  if (platform::GetShellFolder(platform::csidl::kAppData | platform::csidl::kFlagDontVerify,
                               &app_data)) {
    const std::string work = IncludeTrailingBackslash(app_data) + std::string(kProductName) + "\\";
    if (platform::DirectoryExists(work))
      DeleteFolderRecursive(work);
  }
  if (!backup_path.empty())
    RemoveBackupFolder(backup_path);
}

void RunUninstallMode() {
  // If another process already holds the mutex, this one returns without cleaning anything.
  if (platform::NamedMutex::Exists(kUninstallMutex))
    return;
  // Held until the process ends.
  static platform::NamedMutex mutex;
  mutex.Create(kUninstallMutex);
  UninstallCleanup();
}

}  // namespace tav
