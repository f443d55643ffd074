// The Schedule settings page: scan at log-on, the timed scan (time and
// frequency) and the idle-time scan. Apply stores the six values with
// s_Exec off (the timed scan is due again) and keeps the log-on task and
// the tray helper in step.
#pragma once

#include <string>
#include <vector>

#include "core/date_time.h"
#include "ui/settings_page_host.h"

namespace tav {

struct SchedulePageValues {
  bool start_with_windows = false;
  bool timed_scan = false;   // s_Enable
  int hour = 0, minute = 0;  // s_Time's time of day
  int mode = 0;              // s_Mode: 0 once, 1 weekly
  bool smart_scan = true;    // s_SmartScan
  int smart_mode = 0;        // s_SmartMode: every day, 2 days, week, month
};

struct SchedulePageTexts {
  std::string scan_at_startup, select_time, frequency, smart_mode, apply;
  std::vector<std::string> modes;        // "Once", "Weekly"
  std::vector<std::string> smart_modes;  // "Every day" .. "Once a month"
};

class SettingsSchedulePage {
 public:
  explicit SettingsSchedulePage(SettingsPageHost& host) : host_(host) {}

  static SchedulePageTexts Texts();
  SchedulePageValues Enter() const;
  bool Apply(const SchedulePageValues& values);

 private:
  SettingsPageHost& host_;
};

}  // namespace tav
