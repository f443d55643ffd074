/*
 * Tests the nested window-update lock of XVclUtils: while locks are nested only the first handle
 * is held and the last unlock clears it, and a zero handle or an unlock with nothing locked writes
 * one error line to the log, which ProgramMachine::CountLines counts.
 */
#include "core/window_utils.h"

#include <gtest/gtest.h>

#include "tests/core/program_machine.h"

namespace tav {
namespace {

class WindowUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Create("TTavrolinMain", "Tavrolin", [](uint32_t, uint64_t, int64_t) {}));
  }
  // Declared first, so it is built before window_ and utils_ and destroyed after them.
  testing::ProgramMachine machine_;
  platform::MessageWindow window_;
  XVclUtils utils_;
};

TEST_F(WindowUtilsTest, NestedLocksHoldTheFirstWindowUntilTheLastUnlock) {
  utils_.LockWindowUpdate(window_.Handle());
  // A second handle while one is locked only raises the count; it is not taken.
  utils_.LockWindowUpdate(window_.Handle() + 1);
  EXPECT_EQ(utils_.LockedWindow(), window_.Handle());
  utils_.UnlockWindowUpdate();
  EXPECT_EQ(utils_.LockedWindow(), window_.Handle());
  utils_.UnlockWindowUpdate();
  EXPECT_EQ(utils_.LockedWindow(), 0u);
  EXPECT_EQ(utils_.LockCount(), 0);
  EXPECT_EQ(testing::ProgramMachine::CountLines("XVclUtils"), 0u);
}

TEST_F(WindowUtilsTest, UnbalancedCallsAreLogged) {
  utils_.LockWindowUpdate(0);
  EXPECT_EQ(
      testing::ProgramMachine::CountLines("ERROR (): XVclUtils.LockWindowUpdate MESS: Handle = 0"),
      1u);
  utils_.UnlockWindowUpdate();
  EXPECT_EQ(testing::ProgramMachine::CountLines(
                "ERROR (): XVclUtils.UnlockWindowUpdate MESS: FLockedWindow = 0"),
            1u);
  // A second stray unlock drives the count below zero, which is logged on its own.
  utils_.UnlockWindowUpdate();
  EXPECT_EQ(testing::ProgramMachine::CountLines(
                "ERROR (): XVclUtils.UnlockWindowUpdate MESS: FLockCount < 0"),
            1u);
  // A stray unlock does not swallow the next lock.
  utils_.LockWindowUpdate(window_.Handle());
  EXPECT_EQ(utils_.LockedWindow(), window_.Handle());
  utils_.UnlockWindowUpdate();
  EXPECT_EQ(utils_.LockedWindow(), 0u);
}

}  // namespace
}  // namespace tav
