// The tray helper: when its scans are due, and the program "TavTray.exe"
// on a virtual PC with its window, its messages and the scans it starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/inter_process_names.h"
#include "core/log_engine.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/support/program_core.h"
#include "tests/ui/tray_process.h"
#include "ui/tray_schedule.h"

namespace tav::testing {
namespace {

using ::testing::ElementsAre;

// Builds a DateTime from calendar fields with zero seconds and milliseconds; if the encoding fails
// the test is marked failed and 0 comes back, the value the schedule tests also expect when no
// scan is due.
DateTime At(int year, int month, int day, int hour, int minute) {
  DateTime value = 0;
  EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, 0, 0}, &value));
  return value;
}

// Only the time of day of a once-only schedule counts, so its 2026-03-02 date is ignored: 18:30
// still lies ahead of 12:00 today, while 09:15 has passed and moves to 2026-03-05.
TEST(TrayScheduleTest, TheTimedScanIsDueAtItsTimeOnceOrWeekly) {
  // 2026-03-04 is a Wednesday; 2026-03-02 a Monday.
  const DateTime now = At(2026, 3, 4, 12, 0);
  // Each row gives the schedule as enabled flag, time, mode (0 once, 1 weekly) and, where set, the
  // already-run flag.
  struct Row {
    const char* name;
    TraySchedule schedule;
    DateTime expected;
  };
  // The weekly rows take their weekday from the schedule's date: 2026-03-02 is a Monday, so the
  // next one is 03-09; 2026-02-25 is a Wednesday like now, so 18:30 is today and 09:00 a week on.
  // The "next Monday" row shows that the already-run flag stops only once-only scans.
  const Row rows[] = {
      {"off", {false, At(2026, 3, 2, 18, 30), 0}, 0},
      {"once, later today", {true, At(2026, 3, 2, 18, 30), 0}, At(2026, 3, 4, 18, 30)},
      {"once, passed today", {true, At(2026, 3, 2, 9, 15), 0}, At(2026, 3, 5, 9, 15)},
      {"once, already run", {true, At(2026, 3, 2, 18, 30), 0, true}, 0},
      {"weekly, next Monday", {true, At(2026, 3, 2, 18, 30), 1, true}, At(2026, 3, 9, 18, 30)},
      {"weekly, today later", {true, At(2026, 2, 25, 18, 30), 1}, At(2026, 3, 4, 18, 30)},
      {"weekly, today passed", {true, At(2026, 2, 25, 9, 0), 1}, At(2026, 3, 11, 9, 0)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Compared within 1e-6 rather than exactly, since the due time is computed arithmetic on
    // DateTime.
    EXPECT_NEAR(NextTimedScan(r.schedule, now), r.expected, 1e-6);
  }
}

// With the default mode the check falls due one day after smart_date (03-03 18:00 gives 03-04
// 18:00); mode 2 gives seven days (03-10).
TEST(TrayScheduleTest, TheIdleTimeCheckIsDueAfterItsPeriod) {
  const DateTime now = At(2026, 3, 4, 12, 0);
  TraySchedule s;
  s.smart = true;
  s.smart_date = At(2026, 3, 3, 18, 0);
  EXPECT_NEAR(NextSmartScan(s, now), At(2026, 3, 4, 18, 0), 1e-6);
  s.smart_mode = 2;
  EXPECT_NEAR(NextSmartScan(s, now), At(2026, 3, 10, 18, 0), 1e-6);
  // A check overdue by months is due at once, that is at now, not at some later multiple of the
  // period.
  s.smart_date = At(2026, 1, 1, 0, 0);
  EXPECT_EQ(NextSmartScan(s, now), now);
  s.smart = false;
  EXPECT_EQ(NextSmartScan(s, now), 0);
  // SmartScanDays maps a mode to its period; a mode out of the tested range, such as 9, gives one
  // day.
  EXPECT_EQ(SmartScanDays(3), 30);
  EXPECT_EQ(SmartScanDays(9), 1);
}

// Runs the real tray helper on a virtual PC whose main program is the recording script.
class TrayHelperTest : public ::testing::Test {
 protected:
  // All three triggers (timed scan, idle check, start with Windows) are written off, so the helper
  // starts the program only when a test turns one on.
  TrayHelperTest() {
    StartProgramCore();
    record_ = RecordProgramStarts(pc_);
    Write("s_Enable", false);
    Write("s_SmartScan", false);
    Write("StartWithWindows", false);
  }
  // Closing the helper before stopping the log keeps a helper from outliving its test;
  // CloseTrayHelper returns true at once when tray_ was never started.
  ~TrayHelperTest() override {
    EXPECT_TRUE(CloseTrayHelper(tray_));
    XLog::Stop();
  }
  void Write(const char* name, bool value) {
    RegWriteBool(kSettingsRoot, kSettingsKey, name, value);
  }
  // Starts TavTray.exe from the program folder without taking focus, storing the process in
  // process.
  void StartTray(platform::Process* process) {
    ASSERT_TRUE(platform::ShellExecute("open", GetFolders().program + "TavTray.exe", "",
                                       GetFolders().program, platform::ShowWindow::kNoActivate,
                                       process));
  }
  // A once-only timed scan a moment from now.
  void ScheduleSoon() {
    Write("s_Enable", true);
    Write("s_Exec", false);
    RegWriteInteger(kSettingsRoot, kSettingsKey, "s_Mode", 0);
    // DateTime counts days, so one second is 1000 milliseconds divided by the milliseconds in a
    // day.
    RegWriteDate(kSettingsRoot, kSettingsKey, "s_Time", Now() + 1000 / kMillisecondsPerDay);
  }

  TempMachine pc_;
  std::string record_;
  platform::Process tray_;
};

// A second helper must end by itself within 20 s while the first still runs, and neither may start
// the program.
TEST_F(TrayHelperTest, OneHelperOwnsTheWindowAndClosesWhenTold) {
  StartTray(&tray_);
  ASSERT_NE(WaitForTrayWindow(), 0u);
  platform::Process second;
  StartTray(&second);
  EXPECT_TRUE(second.Wait(20000));
  EXPECT_FALSE(tray_.Wait(0));
  EXPECT_TRUE(CloseTrayHelper(tray_));
  EXPECT_TRUE(ProgramStarts(record_, 0, 0).empty());
}

TEST_F(TrayHelperTest, TheTimedScanStartsTheProgramOnceAtItsTime) {
  ScheduleSoon();
  StartTray(&tray_);
  // Exactly one recorded start with "/START" within 20 s, and the helper marks the once-only scan
  // as run.
  EXPECT_THAT(ProgramStarts(record_, 1, 20000), ElementsAre("/START"));
  EXPECT_TRUE(RegReadBool(kSettingsRoot, kSettingsKey, "s_Exec"));
}

TEST_F(TrayHelperTest, ReloadedSettingsTakeEffect) {
  StartTray(&tray_);
  const platform::WindowHandle window = WaitForTrayWindow();
  ASSERT_NE(window, 0u);
  ScheduleSoon();
  // The scan is scheduled after the helper read its settings, so only the refresh message can make
  // it start the program.
  platform::PostMessage(window, platform::RegisterWindowMessage(kMsgTrayRefresh.name),
                        kMsgTrayRefresh.wparam, 0);
  EXPECT_THAT(ProgramStarts(record_, 1, 20000), ElementsAre("/START"));
}

// Both start with Windows and the idle check two days overdue start the program, one "/START"
// each, and the check's date moves forward to within the last day.
TEST_F(TrayHelperTest, AtLogOnTheProgramStartsWithWindowsAndTheDueIdleCheckRuns) {
  Write("StartWithWindows", true);
  Write("s_SmartScan", true);
  RegWriteDate(kSettingsRoot, kSettingsKey, "s_SmartDate", Now() - 2);
  StartTray(&tray_);
  EXPECT_THAT(ProgramStarts(record_, 2, 20000), ElementsAre("/START", "/START"));
  EXPECT_GT(RegReadDate(kSettingsRoot, kSettingsKey, "s_SmartDate"), Now() - 1);
}

}  // namespace
}  // namespace tav::testing
