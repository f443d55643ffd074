/*
 * Shows the saved message after an Apply and reads texts of the Panel5 language section.
 */
#include "ui/settings_page_host.h"

#include "core/language_text.h"

namespace tav {

void ConfirmSettingsSaved(SettingsPageHost& host) {
  host.dialogs.ShowInformation(
      Panel5Text("SettingsSaved", "New settings have been successfully saved!"));
  // An empty callback is skipped, so the message still shows when there is no way back to the Scan
  // tab.
  if (host.select_scan_tab)
    host.select_scan_tab();
}

std::string Panel5Text(std::string_view key, std::string_view english) {
  return ReadString("Panel5", key, english);
}

}  // namespace tav
