#include "ui/settings_general_page.h"

#include "core/folders.h"
#include "core/language_text.h"
#include "core/settings_access.h"
#include "core/text_utils.h"
#include "platform/file_system.h"

namespace tav {

GeneralPageTexts SettingsGeneralPage::Texts() {
  GeneralPageTexts t;
  t.backup_folder = Panel5Text("BackupPath", "Folder for backup/restore drivers");
  t.download_folder = Panel5Text("DownloadPath", "Save downloded drivers to this folder");
  t.browse = ReadString("Panel3", "Browse", "Browse");
  t.alert_messages = Panel5Text("ShowAlertMessage", "Show alert messages when restoring drivers");
  t.reboot_message =
      Panel5Text("ShowRebootMessage", "Show reboot message after drivers restoration");
  t.feedback_message = Panel5Text("ShowFeedbackMessage", "Show feedback message");
  t.notifications_off =
      ReadString("Tray", "TrayNotification",
                 "Turn off notifications regarding new devices or outdated drivers.");
  t.apply = ReadString("Buttons", "Apply", "Apply");
  return t;
}

GeneralPageValues SettingsGeneralPage::Enter() const {
  const RunningSettings& s = GetRunningSettings();
  GeneralPageValues v;
  v.backup_folder = GetFolders().backup;
  v.download_folder = GetFolders().download;
  v.alert_messages = s.show_alert_messages;
  v.reboot_message = s.show_reboot_message;
  v.feedback_message = RegReadBool(kSettingsRoot, kSettingsKey, "ShowFeedbackMessage");
  v.notifications_off = !s.tray_notification;
  return v;
}

std::string SettingsGeneralPage::Browse(const std::string& current) const {
  const std::string chosen =
      host_.dialogs.BrowseForFolder(ReadString("Panel3", "ChooseFolder", "Choose folder"), current);
  return IncludeTrailingBackslash(chosen.empty() ? current : chosen);
}

std::string FolderProblem(const std::string& folder) {
  const std::string path = IncludeTrailingBackslash(folder);
  if (Trim(folder).empty() || !platform::DirectoryExists(path))
    return ReadString("Panel3", "FolderNotFound", "Folder not found!") + "\n" + folder;
  // A file that only this check makes and removes again.
  const std::string probe = path + "~tavrolin-write-check.tmp";
  platform::File file;
  if (!file.Open(probe, platform::File::kWrite, 0, platform::File::kCreateNew)) {
    return Panel5Text("FolderNotWritable",
                      "This folder cannot be written to. Please choose another folder!") +
           "\n" + folder;
  }
  file.Close();
  platform::DeleteFile(probe);
  return {};
}

// Only a folder the user changed is checked: the defaults are the program's
// own and are made when first used.
bool SettingsGeneralPage::CheckFolder(const std::string& folder, const std::string& before) const {
  if (folder == before)
    return true;
  const std::string problem = FolderProblem(folder);
  if (problem.empty())
    return true;
  host_.dialogs.ShowInformation(problem);
  return false;
}

bool SettingsGeneralPage::Apply(const GeneralPageValues& v) {
  if (!CheckFolder(v.backup_folder, GetFolders().backup) ||
      !CheckFolder(v.download_folder, GetFolders().download)) {
    return false;
  }
  RegWriteString(kSettingsRoot, kSettingsKey, "BackupPath", v.backup_folder);
  RegWriteString(kSettingsRoot, kSettingsKey, "DownloadPath", v.download_folder);
  RegWriteBool(kSettingsRoot, kSettingsKey, "ShowAlertMessages", v.alert_messages);
  RegWriteBool(kSettingsRoot, kSettingsKey, "ShowRebootMessage", v.reboot_message);
  RegWriteBool(kSettingsRoot, kSettingsKey, "ShowFeedbackMessage", v.feedback_message);
  RegWriteBool(kSettingsRoot, kSettingsKey, "TrayNotification", !v.notifications_off);
  WritableFolders().backup = v.backup_folder;
  WritableFolders().download = v.download_folder;
  RunningSettings& s = GetRunningSettings();
  s.show_alert_messages = v.alert_messages;
  s.show_reboot_message = v.reboot_message;
  s.tray_notification = !v.notifications_off;
  SynchroniseTrayHelper(s, &host_.started);
  ConfirmSettingsSaved(host_);
  return true;
}

}  // namespace tav
