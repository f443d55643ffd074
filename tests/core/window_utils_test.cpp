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
  void TearDown() override {
    while (XVclUtils::LockCount() > 0)
      XVclUtils::UnlockWindowUpdate();
  }

  testing::ProgramMachine machine_;
  platform::MessageWindow window_;
};

TEST_F(WindowUtilsTest, NestedLocksHoldTheFirstWindowUntilTheLastUnlock) {
  XVclUtils::LockWindowUpdate(window_.Handle());
  XVclUtils::LockWindowUpdate(window_.Handle() + 1);
  EXPECT_EQ(XVclUtils::LockedWindow(), window_.Handle());
  XVclUtils::UnlockWindowUpdate();
  EXPECT_EQ(XVclUtils::LockedWindow(), window_.Handle());
  XVclUtils::UnlockWindowUpdate();
  EXPECT_EQ(XVclUtils::LockedWindow(), 0u);
  EXPECT_EQ(XVclUtils::LockCount(), 0);
  EXPECT_EQ(testing::ProgramMachine::CountLines("XVclUtils"), 0u);
}

TEST_F(WindowUtilsTest, UnbalancedCallsAreLogged) {
  XVclUtils::LockWindowUpdate(0);
  EXPECT_EQ(
      testing::ProgramMachine::CountLines("ERROR (): XVclUtils.LockWindowUpdate MESS: Handle = 0"),
      1u);
  XVclUtils::UnlockWindowUpdate();
  EXPECT_EQ(testing::ProgramMachine::CountLines(
                "ERROR (): XVclUtils.UnlockWindowUpdate MESS: FLockedWindow = 0"),
            1u);
  XVclUtils::UnlockWindowUpdate();
  EXPECT_EQ(testing::ProgramMachine::CountLines(
                "ERROR (): XVclUtils.UnlockWindowUpdate MESS: FLockCount < 0"),
            1u);
  // A stray unlock does not swallow the next lock.
  XVclUtils::LockWindowUpdate(window_.Handle());
  EXPECT_EQ(XVclUtils::LockedWindow(), window_.Handle());
  XVclUtils::UnlockWindowUpdate();
  EXPECT_EQ(XVclUtils::LockedWindow(), 0u);
}

}  // namespace
}  // namespace tav
