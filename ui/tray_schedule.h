// When the tray helper starts a scan: the timed scan at its time of day
// (once, or weekly on the weekday of its date) and the idle-time check
// after its period, from the schedule values of the settings key that the
// Schedule page writes.
#pragma once

#include "core/date_time.h"

namespace tav {

struct TraySchedule {
  bool timed = false;       // s_Enable
  DateTime time = 0;        // s_Time: its time of day, and its weekday for weekly
  int mode = 0;             // s_Mode: 0 once, 1 weekly
  bool executed = false;    // s_Exec: the once-only scan has run
  bool smart = false;       // s_SmartScan
  int smart_mode = 0;       // s_SmartMode: every day, 2 days, week, month
  DateTime smart_date = 0;  // s_SmartDate: the last idle-time check
  bool start_with_windows = false;
};

TraySchedule ReadTraySchedule();

// The next moment at or after now that the timed scan is due; 0 for never.
DateTime NextTimedScan(const TraySchedule& s, DateTime now);
// When the idle-time check is due (now when it is overdue); 0 for never.
DateTime NextSmartScan(const TraySchedule& s, DateTime now);
// The days between idle-time checks for a mode (1, 2, 7, 30).
int SmartScanDays(int smart_mode);

// The scan that was due has been started: the once-only scan is marked run
// (s_Exec), the idle-time check's date is moved on (s_SmartDate).
void MarkTimedScanRun(TraySchedule* s);
void MarkSmartScanRun(TraySchedule* s, DateTime now);

}  // namespace tav
