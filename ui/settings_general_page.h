// The General settings page: the backup and download folders and the
// message switches. Apply checks a folder the user changed (it must exist
// and take files), stores the values in the settings key and the running
// copies, and keeps the tray helper in step.
#pragma once

#include <string>

#include "ui/settings_page_host.h"

namespace tav {

struct GeneralPageValues {
  std::string backup_folder;
  std::string download_folder;
  bool alert_messages = true;
  bool reboot_message = true;
  bool feedback_message = false;   // its check box is hidden
  bool notifications_off = false;  // TrayNotification is its negation
};

struct GeneralPageTexts {
  std::string backup_folder, download_folder, browse, alert_messages, reboot_message,
      feedback_message, notifications_off, apply;
};

class SettingsGeneralPage {
 public:
  explicit SettingsGeneralPage(SettingsPageHost& host) : host_(host) {}

  static GeneralPageTexts Texts();
  // The controls' values from the running copies.
  GeneralPageValues Enter() const;
  // The folder chooser on current; the result (current when cancelled)
  // ends with "\".
  std::string Browse(const std::string& current) const;
  // False (nothing stored) after a failed check, which has shown its
  // message.
  bool Apply(const GeneralPageValues& values);

 private:
  bool CheckFolder(const std::string& folder, const std::string& before) const;
  SettingsPageHost& host_;
};

// Empty when the folder exists and a file can be made in it; else the
// message to show ("Folder not found!" or that it cannot be written).
std::string FolderProblem(const std::string& folder);

}  // namespace tav
