// Another program's top-level windows as the installer wait reads them:
// found among all windows with their owner, shown or not, top-most and
// layered styles, normal position, and whether a monitor shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/top_level_windows.h"
#include "platform/win_errors.h"
#include "tests/platform/child_process.h"
#include "tests/platform/shown_window.h"
#include "tests/support/temp_machine.h"

namespace tav::platform {
namespace {

// Shows the windows its arguments describe ("title left top width height
// visible topmost layered" each), says their handles, and waits for the
// test's end.
int WindowShower(const std::vector<std::string>& args) {
  std::string handles;
  for (const std::string& arg : args) {
    std::istringstream in(arg);
    std::string title;
    int left, top, width, height, visible, topmost, layered;
    in >> title >> left >> top >> width >> height >> visible >> topmost >> layered;
    const WindowHandle handle = testing::ShowTestWindow(
        title, {left, top, left + width, top + height}, {visible != 0, topmost != 0, layered != 0});
    if (handle == 0)
      return 1;
    handles += " " + std::to_string(handle);
  }
  testing::TellParent("ready" + handles);
  return testing::ParentClosedInput(20000) ? 0 : 1;
}
const bool kRegistered = testing::RegisterChildRoutine("window-shower", &WindowShower);

TEST(TopLevelWindowsTest, AnotherProgramsWindowsShowTheirOwnerStyleAndPlace) {
  ASSERT_TRUE(kRegistered);
  testing::TempMachine pc;
  testing::ChildProcess child;
  ASSERT_TRUE(child.Start(
      "window-shower",
      {"Dialog 200 150 400 300 1 0 0", "Overlay 0 0 600 500 1 1 1", "Hidden 10 10 300 200 0 0 0"}));
  std::string line;
  ASSERT_TRUE(child.ReadLine(&line));
  std::istringstream in(line);
  std::string ready;
  WindowHandle dialog = 0, overlay = 0, hidden = 0;
  in >> ready >> dialog >> overlay >> hidden;
  ASSERT_EQ(ready, "ready");
  const uint32_t pid = static_cast<uint32_t>(child.pid());

  const std::vector<WindowHandle> all = EnumTopLevelWindows();
  for (WindowHandle w : {dialog, overlay, hidden}) {
    EXPECT_NE(std::find(all.begin(), all.end(), w), all.end());
    EXPECT_EQ(GetWindowProcessId(w), pid);
  }
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_EQ(GetWindowCaption(dialog), "Dialog");
  EXPECT_EQ(GetWindowExStyle(dialog) & (kExStyleTopMost | kExStyleLayered), 0u);
  EXPECT_EQ(GetWindowExStyle(overlay) & (kExStyleTopMost | kExStyleLayered),
            kExStyleTopMost | kExStyleLayered);

  WindowRect rect;
  ASSERT_TRUE(GetWindowPlacement(dialog, &rect));
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 150);
  EXPECT_EQ(rect.Width(), 400);
  EXPECT_EQ(rect.Height(), 300);
  EXPECT_TRUE(MonitorFromRect(rect));
  EXPECT_FALSE(MonitorFromRect({20000, 20000, 20400, 20300}));

  child.CloseInput();
  EXPECT_EQ(child.Wait(), 0);
  // The windows went with their program.
  int32_t error = 0;
  EXPECT_FALSE(GetWindowPlacement(dialog, &rect, &error));
  EXPECT_EQ(error, win_error::kInvalidWindowHandle);
  EXPECT_EQ(GetWindowProcessId(dialog), 0u);
}

}  // namespace
}  // namespace tav::platform
