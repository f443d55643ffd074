/*
 * Reads the schedule values from the settings key, works out when the timed scan and the idle-time
 * check are next due, and writes back the values that change once a scan has started.
 */
#include "ui/tray_schedule.h"

#include <cmath>

#include "core/settings.h"
#include "core/settings_access.h"

namespace tav {

namespace {

double TimeOfDay(DateTime value) {
  // The fractional part is the time of day: 45000.75 gives 0.75.
  return value - std::floor(value);
}

}  // namespace

TraySchedule ReadTraySchedule() {
  TraySchedule s;
  s.timed = RegReadBool(kSettingsRoot, kSettingsKey, "s_Enable");
  s.time = RegReadDate(kSettingsRoot, kSettingsKey, "s_Time");
  s.mode = RegReadInteger(kSettingsRoot, kSettingsKey, "s_Mode");
  s.executed = RegReadBool(kSettingsRoot, kSettingsKey, "s_Exec");
  s.smart = RegReadBool(kSettingsRoot, kSettingsKey, "s_SmartScan");
  s.smart_mode = RegReadInteger(kSettingsRoot, kSettingsKey, "s_SmartMode");
  s.smart_date = RegReadDate(kSettingsRoot, kSettingsKey, "s_SmartDate");
  s.start_with_windows = RegReadBool(kSettingsRoot, kSettingsKey, "StartWithWindows");
  return s;
}

DateTime NextTimedScan(const TraySchedule& s, DateTime now) {
  // Any mode other than 1 counts as once-only, so it stops once executed.
  if (!s.timed || (s.mode != 1 && s.executed))
    return 0;
  DateTime next = std::floor(now) + TimeOfDay(s.time);
  if (s.mode == 1) {
    // Forward to the weekday of the schedule's date.
    const int days = (DayOfWeek(s.time) - DayOfWeek(next) + 7) % 7;
    next += days;
    // It is the same weekday but the time has passed, so the scan moves to next week.
    if (next < now)
      next += 7;
  } else if (next < now) {
    next += 1;
  }
  return next;
}

int SmartScanDays(int smart_mode) {
  switch (smart_mode) {
    case 1:
      return 2;
    case 2:
      return 7;
    case 3:
      return 30;
    default:
      // Mode 0 and any unknown mode mean a daily check.
      return 1;
  }
}

DateTime NextSmartScan(const TraySchedule& s, DateTime now) {
  if (!s.smart)
    return 0;
  const DateTime due = s.smart_date + SmartScanDays(s.smart_mode);
  // With smart_date 100.5 and mode 2, the check is due at 107.5; at now 109 it is overdue, and 109
  // is returned.
  return due < now ? now : due;
}

void MarkTimedScanRun(TraySchedule* s) {
  // Weekly scans repeat, so only the other modes record the run.
  if (s->mode != 1) {
    s->executed = true;
    RegWriteBool(kSettingsRoot, kSettingsKey, "s_Exec", true);
  }
}

void MarkSmartScanRun(TraySchedule* s, DateTime now) {
  s->smart_date = now;
  RegWriteDate(kSettingsRoot, kSettingsKey, "s_SmartDate", now);
}

}  // namespace tav
