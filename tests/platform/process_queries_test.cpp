// The process queries on a second process of the test program: the
// snapshot with its parent, its command line, its start time, and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "tests/platform/child_process.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

// Says it is there, then waits for the test to close its input.
int WaitForParent(const std::vector<std::string>&) {
  testing::TellParent("ready");
  return testing::ParentClosedInput(20000) ? 0 : 1;
}
const bool kRegistered = testing::RegisterChildRoutine("wait-for-parent", &WaitForParent);

TEST(ProcessQueriesTest, AChildIsSeenWhileItRunsAndNotOnceItEnded) {
  ASSERT_TRUE(kRegistered);
  testing::TempMachine pc;
  constexpr uint64_t kSecond = 10000000;  // in FILETIME units
  const uint64_t before = GetSystemTimeAsFileTime();
  testing::ChildProcess child;
  ASSERT_TRUE(child.Start("wait-for-parent"));
  std::string line;
  ASSERT_TRUE(child.ReadLine(&line));
  EXPECT_EQ(line, "ready");
  const uint32_t pid = static_cast<uint32_t>(child.pid());
  EXPECT_TRUE(IsProcessRunning(pid));

  std::vector<ProcessEntry> snapshot;
  ASSERT_TRUE(GetProcessSnapshot(&snapshot));
  const auto entry = std::find_if(snapshot.begin(), snapshot.end(),
                                  [&](const ProcessEntry& e) { return e.id == pid; });
  ASSERT_NE(entry, snapshot.end());
  EXPECT_EQ(entry->parent_id, GetCurrentProcessId());
  EXPECT_FALSE(entry->exe_name.empty());

  // The child's own memory holds its command line.
  std::string command_line;
  ASSERT_TRUE(GetProcessCommandLine(pid, &command_line));
  EXPECT_NE(command_line.find("--child wait-for-parent"), std::string::npos) << command_line;

  uint64_t started = 0;
  ASSERT_TRUE(GetProcessCreationTime(pid, &started));
  EXPECT_GE(started + kSecond, before);
  EXPECT_LE(started, GetSystemTimeAsFileTime() + kSecond);

  child.CloseInput();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_FALSE(IsProcessRunning(pid));
}

}  // namespace
}  // namespace tav::platform
