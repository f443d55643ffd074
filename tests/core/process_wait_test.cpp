// The wait for a program of the installation: a real process on the PC, the
// program's stopping flag and ForceStopWaiting, set from another thread.
#include "core/process_wait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core/install_state.h"
#include "core/program_stop.h"
#include "platform/waitable_event.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

// Runs until the test writes "go" beside it (ending by itself after half a
// minute), then ends with exit code 3.
constexpr const char* kWaiter =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "i=0\n"
    "while [ ! -e \"$dir/go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
    "exit 3\n";
// The script is written to this virtual path. TearDown and the tests create the "go" file in the
// same C:\Setup folder, which is the folder the script polls.
constexpr const char* kProgram = "C:\\Setup\\setup.exe";

class ProcessWaitTest : public ::testing::Test {
 protected:
  // The stop flags and install state are reset before launching, so a flag left over from an
  // earlier test cannot end a wait at once. chmod makes the written script executable on the host,
  // or Create could not run it.
  void SetUp() override {
    ResetProgramStop();
    ResetInstallState();
    pc_.WriteFile(kProgram, kWaiter);
    chmod(pc_.Host(kProgram).c_str(), 0755);
    ASSERT_TRUE(process_.Create(kProgram, "", "", platform::ShowWindow::kHidden));
  }
  // Writing "go" lets the script exit at once. Without it, the unbounded Wait would last until the
  // script's own limit of 600 polls of 0.05 s, about 30 s.
  void TearDown() override {
    pc_.WriteFile("C:\\Setup\\go", "");
    EXPECT_TRUE(process_.Wait(platform::kWaitForever));
    ResetProgramStop();
    ResetInstallState();
  }
  // True only when the exit code can be read and equals kStillActive. A failed GetExitCode counts
  // as not running.
  bool StillRuns() {
    uint32_t code = 0;
    return process_.GetExitCode(&code) && code == platform::Process::kStillActive;
  }

  testing::TempMachine pc_;
  platform::Process process_;
};

TEST_F(ProcessWaitTest, TheEndOfTheProcessEndsTheWait) {
  // The writer thread may finish before or after the wait begins. Either way the process ends, so
  // the wait returns kEnded and the exit code is the script's 3.
  std::thread go([&] { pc_.WriteFile("C:\\Setup\\go", ""); });
  EXPECT_EQ(WaitForProcessOrStop(process_, platform::kWaitForever), ProcessWaitEnd::kEnded);
  go.join();
  uint32_t code = 0;
  ASSERT_TRUE(process_.GetExitCode(&code));
  EXPECT_EQ(code, 3u);
}

TEST_F(ProcessWaitTest, ForceStopWaitingOrTheStoppingFlagEndsItWhileTheProcessRuns) {
  struct Row {
    const char* name;
    void (*set)();
    ProcessWaitEnd expected;
  };
  const Row rows[] = {
      {"ForceStopWaiting", [] { SetForceStopWaiting(true); }, ProcessWaitEnd::kForceStopWaiting},
      {"stopping flag", [] { SetStopping(); }, ProcessWaitEnd::kStopping},
      {"application terminated", [] { SetApplicationTerminated(); }, ProcessWaitEnd::kStopping},
  };
  // Each row raises its flag from another thread during an unbounded wait. The script never gets
  // "go", so it must still be running afterwards. The flags are reset before the next row so it
  // starts clean.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::thread setter(row.set);
    EXPECT_EQ(WaitForProcessOrStop(process_, platform::kWaitForever), row.expected);
    setter.join();
    EXPECT_TRUE(StillRuns());
    ResetProgramStop();
    ResetInstallState();
  }
}

TEST_F(ProcessWaitTest, TheFirstThingInOrderWinsAndNothingMeansTimeout) {
  // With no flag set and the script still polling, a 20 ms wait returns kTimeout.
  EXPECT_EQ(WaitForProcessOrStop(process_, 20), ProcessWaitEnd::kTimeout);
  SetStopping();
  SetForceStopWaiting(true);
  // Both flags are set, and ForceStopWaiting is reported ahead of the stopping flag. After it is
  // cleared, the stopping flag is reported.
  EXPECT_EQ(WaitForProcessOrStop(process_, 0), ProcessWaitEnd::kForceStopWaiting);
  SetForceStopWaiting(false);
  EXPECT_EQ(WaitForProcessOrStop(process_, 0), ProcessWaitEnd::kStopping);
  pc_.WriteFile("C:\\Setup\\go", "");
  ASSERT_TRUE(process_.Wait(platform::kWaitForever));
  EXPECT_EQ(WaitForProcessOrStop(process_, 0), ProcessWaitEnd::kEnded)
      << "an ended process counts first";
}

// WaitForAnyEvent returns the index of a set event, or -1 when the time runs out. Setting b from
// another thread gives 1. An event stays set after being waited on, and with both set the lower
// index 0 is returned.
TEST(WaitableEventTest, AnEventStaysSetUntilResetAndTheLowestSetOneCounts) {
  platform::WaitableEvent a, b;
  const platform::WaitableEvent* both[] = {&a, &b};
  EXPECT_EQ(platform::WaitForAnyEvent(both, 0), -1);
  std::thread setter([&] { b.Set(); });
  EXPECT_EQ(platform::WaitForAnyEvent(both, platform::kWaitForever), 1);
  setter.join();
  EXPECT_TRUE(b.Wait(0)) << "still set";
  a.Set();
  EXPECT_EQ(platform::WaitForAnyEvent(both, 0), 0);
  a.Reset();
  b.Reset();
  EXPECT_FALSE(a.IsSet());
  EXPECT_FALSE(b.Wait(10));
}

}  // namespace
}  // namespace tav
