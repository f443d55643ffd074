// The window's reading direction follows its language: Arabic lays the
// window out from right to left (the Scan tab at the right edge), every other language from left to
// right.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/settings_access.h"
#include "tests/ui/window_test_harness.h"

namespace tav::testing {
namespace {

class WindowDirectionTest : public WindowTest {};

TEST_F(WindowDirectionTest, ArabicIsLaidOutRightToLeft) {
  const struct {
    int language;
    bool right_to_left;
  } kCases[] = {{1, false}, {3, false}, {23, true}};
  for (const auto& c : kCases) {
    RegWriteInteger(kSettingsRoot, kSettingsKey, "Language", c.language);
    OpenWindow(DefaultMainWindowPages());
    EXPECT_EQ(window_->GetLayoutDirection() == wxLayout_RightToLeft, c.right_to_left)
        << "language " << c.language;
    const int scan = window_->Control("TabLabel1")->GetScreenPosition().x;
    const int settings = window_->Control("TabLabel4")->GetScreenPosition().x;
    EXPECT_EQ(scan > settings, c.right_to_left) << "language " << c.language;
    window_->Destroy();
    window_ = nullptr;
    ASSERT_TRUE(RunUntil([] { return wxTopLevelWindows.empty(); }));
  }
}

}  // namespace
}  // namespace tav::testing
