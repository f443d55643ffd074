// The setup-log excerpts of an installation record, on a virtual PC.
#include "install/setup_logs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/log_engine.h"
#include "platform/driver_setup.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// One state of the device setup log when its lines are counted and when the record is written,
// with the excerpt each should yield.
struct LogCase {
  const char* name;
  std::string before;  // the log when its lines are counted
  std::string after;   // the log when the record is written
  std::vector<std::string> expected;
};

TEST(SetupLogsTest, TheLinesTheLogGainedAreCopiedFromTheFirstNewOne) {
  const std::string kHeader = "[DevLogs]";
  const LogCase cases[] = {
      {"grew by one line", "a\r\nb\r\n", "a\r\nb\r\nc\r\n", {"", kHeader, "c"}},
      {"grew by a section",
       "old\r\n",
       "old\r\n>>>  [Device Install]\r\n\r\n<<<  [Exit status: SUCCESS]\r\n",
       {"", kHeader, ">>>  {{Device Install}}", ".", "<<<  {{Exit status: SUCCESS}}"}},
      {"rotated: now shorter", "a\r\nb\r\nc\r\n", "x\r\n", {}},
      {"unchanged", "a\r\n", "a\r\n", {}},
      {"new log", "", "first\r\n", {"", kHeader, "first"}},
  };
  testing::TempMachine pc;
  testing::StartProgramCore();
  // Each case deletes the log first, so a case with an empty before has no log file at all when
  // the lines are counted.
  for (const LogCase& c : cases) {
    const std::string path = DevSetupLogPath();
    platform::DeleteFile(path);
    if (!c.before.empty())
      pc.WriteFile(path, c.before);
    // The counts are taken before the log is rewritten, as they would be before an installation.
    const SetupLogCounts counts = PrepareSystemLogs();
    pc.WriteFile(path, c.after);
    std::vector<std::string> target;
    // Copying starts after the counted lines: "a, b" counted as 2 and then grown to "a, b, c"
    // yields a blank line, the header and "c". Square brackets come out as double braces and an
    // empty line as ".". A log that is now shorter than its count, or unchanged, yields nothing.
    AddSetupAPIlogs(kHeader, path, counts.dev, &target);
    EXPECT_EQ(target, c.expected) << c.name;
  }
  XLog::Stop();
}

// XP keeps one device log, "setupapi.log" in the Windows folder, in its own
// format; an installation's excerpt comes from there.
TEST(SetupLogsTest, OnXpTheExcerptComesFromSetupapiLogInTheWindowsFolder) {
  // An XP profile whose Windows folder is C:\WINDOWS, which puts the device log at
  // C:\WINDOWS\setupapi.log.
  testing::TempMachine pc({{"os",
                            {{"name", "Microsoft Windows XP"},
                             {"major", 5},
                             {"minor", 1},
                             {"build", 2600},
                             {"64bit", false},
                             {"windows_dir", "C:\\WINDOWS"}}}});
  testing::StartProgramCore();
  EXPECT_EQ(DevSetupLogPath(), "C:\\WINDOWS\\setupapi.log");
  // Counted before the driver install, so that the install's own lines are the ones the log gains.
  const SetupLogCounts counts = PrepareSystemLogs();
  const std::string inf =
      pc.WriteFile("C:\\pkg\\timer.inf",
                   "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
                   "ClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\nProvider=Contoso\r\n"
                   "DriverVer=03/04/2021,5.6.7.8\r\n[Manufacturer]\r\nContoso=Models\r\n"
                   "[Models]\r\n\"Contoso Timer\"=Install,ACPI\\PNP0100\r\n[Install]\r\n");
  bool reboot = false;
  int32_t error = 0;
  // Installing the driver on the virtual PC adds lines to setupapi.log, the same lines the excerpt
  // is expected to hold.
  ASSERT_TRUE(platform::UpdateDriverForPlugAndPlayDevices(
      "ACPI\\PNP0100", inf, platform::kInstallFlagForce, &reboot, &error))
      << error;
  std::vector<std::string> target;
  AddSetupAPIlogs("[DevLogs]", DevSetupLogPath(), counts.dev, &target);
  // The excerpt is a blank line, the header, and then the copied lines; the first of these is a
  // bracketed line rewritten with double braces.
  ASSERT_GE(target.size(), 4u);
  EXPECT_EQ(target[1], "[DevLogs]");
  EXPECT_EQ(target[2].rfind("{{", 0), 0u) << target[2];
  EXPECT_NE(std::find(target.begin(), target.end(), "#I121 Finished successfully."), target.end());
  XLog::Stop();
}

}  // namespace
}  // namespace tav
