/*
 * Supplies the Schedule settings page with its texts, its starting values and its Apply step.
 * Enter splits the stored s_Time into hour and minute and maps list indexes outside their lists to
 * 0. Apply sets the running settings first, clamping indexes, writes those same values to the
 * settings key, clears s_Exec, has SynchroniseTrayHelper bring the tray helper in line (recording
 * started processes in the host) and shows the saved message. Apply has no check to fail, so it
 * returns true.
 */
#include "ui/settings_schedule_page.h"

#include <algorithm>

#include "core/language_text.h"
#include "core/settings_access.h"

namespace tav {

namespace {

// Entry counts of the frequency and idle-scan lists; they must match the lists built in Texts.
constexpr int kModes = 2;
constexpr int kSmartModes = 4;

// The time picker keeps the date it was given and changes the time of day.
DateTime WithTimeOfDay(DateTime value, int hour, int minute) {
  // A zero or negative value, meaning no date stored, takes today's date instead. Out-of-range
  // parts are clamped: hour 25 becomes 23, minute -3 becomes 0.
  DateParts parts = DecodeDateTime(value > 0 ? value : Today());
  parts.hour = std::clamp(hour, 0, 23);
  parts.minute = std::clamp(minute, 0, 59);
  parts.second = 0;
  parts.millisecond = 0;
  DateTime result = 0;
  // If encoding fails, the old value is returned unchanged, even when it is zero.
  return TryEncodeDateTime(parts, &result) ? result : value;
}

}  // namespace

SchedulePageTexts SettingsSchedulePage::Texts() {
  SchedulePageTexts t;
  t.scan_at_startup = Panel5Text("ScanAtStartup", "Automatically run scan at startup");
  t.select_time = Panel5Text("SelectTime", "Select time");
  t.frequency = Panel5Text("Frequency", "Frequency");
  t.smart_mode = Panel5Text(
      "SmartMode",
      "Your computer will be automatically checked for driver updates while in idle mode");
  t.apply = ReadString("Buttons", "Apply", "Apply");
  t.modes = {Panel5Text("Once", "Once"), Panel5Text("Weekly", "Weekly")};
  t.smart_modes = {Panel5Text("EveryDay", "Every day"), Panel5Text("Every2Day", "Every 2 days"),
                   Panel5Text("OnceAWeek", "Once a week"),
                   Panel5Text("OnceAMonth", "Once a month")};
  return t;
}

SchedulePageValues SettingsSchedulePage::Enter() const {
  const RunningSettings& s = GetRunningSettings();
  SchedulePageValues v;
  v.start_with_windows = s.start_with_windows;
  v.timed_scan = s.s_enable;
  const DateParts time = DecodeDateTime(s.s_time);
  v.hour = time.hour;
  v.minute = time.minute;
  // Indexes outside the lists (values the key should not hold) show the
  // first entry.
  v.mode = s.s_mode >= 0 && s.s_mode < kModes ? s.s_mode : 0;
  v.smart_scan = s.s_smart_scan;
  v.smart_mode = s.s_smart_mode >= 0 && s.s_smart_mode < kSmartModes ? s.s_smart_mode : 0;
  return v;
}

bool SettingsSchedulePage::Apply(const SchedulePageValues& v) {
  RunningSettings& s = GetRunningSettings();
  s.start_with_windows = v.start_with_windows;
  s.s_enable = v.timed_scan;
  // Only the time of day comes from the page; the date in s_Time stays, so picking 14:30 on a
  // stored date gives that date at 14:30:00.
  s.s_time = WithTimeOfDay(s.s_time, v.hour, v.minute);
  s.s_mode = std::clamp(v.mode, 0, kModes - 1);
  s.s_smart_scan = v.smart_scan;
  s.s_smart_mode = std::clamp(v.smart_mode, 0, kSmartModes - 1);
  // The key is written from the running copies just set, so both hold the same clamped values.
  RegWriteBool(kSettingsRoot, kSettingsKey, "StartWithWindows", s.start_with_windows);
  RegWriteBool(kSettingsRoot, kSettingsKey, "s_Enable", s.s_enable);
  RegWriteDate(kSettingsRoot, kSettingsKey, "s_Time", s.s_time);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "s_Mode", s.s_mode);
  RegWriteBool(kSettingsRoot, kSettingsKey, "s_SmartScan", s.s_smart_scan);
  RegWriteInteger(kSettingsRoot, kSettingsKey, "s_SmartMode", s.s_smart_mode);
  RegWriteBool(kSettingsRoot, kSettingsKey, "s_Exec", false);
  // Runs after the running settings are updated, since it is given them to bring the tray helper
  // in step.
  SynchroniseTrayHelper(s, &host_.started);
  ConfirmSettingsSaved(host_);
  return true;
}

}  // namespace tav
