// The setup-log excerpts of an installation record, on a virtual PC.
#include "install/setup_logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_engine.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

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
  for (const LogCase& c : cases) {
    const std::string path = DevSetupLogPath();
    platform::DeleteFile(path);
    if (!c.before.empty())
      pc.WriteFile(path, c.before);
    const SetupLogCounts counts = PrepareSystemLogs();
    pc.WriteFile(path, c.after);
    std::vector<std::string> target;
    AddSetupAPIlogs(kHeader, path, counts.dev, &target);
    EXPECT_EQ(target, c.expected) << c.name;
  }
  XLog::Stop();
}

}  // namespace
}  // namespace tav
