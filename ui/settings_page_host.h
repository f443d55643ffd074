// What the three settings pages need from the window that shows them: its
// dialogs, the way back to the Scan tab after Apply, and the processes that
// keeping the tray helper in step started (for whoever waits for them).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/user_dialogs.h"
#include "ui/schedule_task.h"

namespace tav {

struct SettingsPageHost {
  UserDialogs& dialogs;
  std::function<void()> select_scan_tab;
  TraySyncProcesses started;
};

// "New settings have been successfully saved!", then the Scan tab.
void ConfirmSettingsSaved(SettingsPageHost& host);

// A text of the Panel5 section.
std::string Panel5Text(std::string_view key, std::string_view english);

}  // namespace tav
