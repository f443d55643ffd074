// The tray helper "TavTray.exe" as Windows runs it: one instance owns the
// window "TavTray", a second start ends at once, and "TavTrayC" closes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/inter_process_names.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "platform/process.h"
#include "platform/window_messages.h"

namespace tav {
namespace {

constexpr uint32_t kLimitMs = 20000;

bool StartTray(platform::Process* tray) {
  const char* path = std::getenv("TAVROLIN_TRAY");
  if (!path)
    return false;
  return tray->Create(path, "\"" + std::string(path) + "\"", "", platform::ShowWindow::kNormal);
}

// A window of another process appears without any event to wait on, so
// its creation is looked for between short sleeps, up to a generous limit;
// the helper's end, in contrast, is waited for on its process.
platform::WindowHandle WaitForTrayWindow(platform::Process& tray) {
  for (uint32_t waited = 0; waited < kLimitMs; waited += 50) {
    const platform::WindowHandle window = platform::FindWindow(kTrayWindowClass, kTrayWindowTitle);
    if (window != 0 || tray.Wait(50))
      return window;
  }
  return 0;
}

void Post(platform::WindowHandle window, const RegisteredMessage& message) {
  ASSERT_TRUE(platform::PostMessage(window, platform::RegisterWindowMessage(message.name),
                                    message.wparam, 0));
}

TEST(TrayProgramTest, OneHelperOwnsTheWindowAndClosesWhenTold) {
  // No scan may be due: the helper would start the program, which would
  // outlive the test. Earlier programs of the run may have written the
  // first-run defaults, which make the idle-time scan due at once.
  for (const char* name : {"s_Enable", "s_SmartScan", "StartWithWindows"})
    RegWriteBool(kSettingsRoot, kSettingsKey, name, false);
  platform::Process tray;
  ASSERT_TRUE(StartTray(&tray)) << "TAVROLIN_TRAY names the helper";
  const platform::WindowHandle window = WaitForTrayWindow(tray);
  ASSERT_NE(window, 0u) << "no window \"TavTray\" of class \"TForm1\"";

  platform::Process second;
  ASSERT_TRUE(StartTray(&second));
  EXPECT_TRUE(second.Wait(kLimitMs)) << "a second helper stays";
  EXPECT_EQ(platform::FindWindow(kTrayWindowClass, kTrayWindowTitle), window);

  Post(window, kMsgTrayClose);
  EXPECT_TRUE(tray.Wait(kLimitMs)) << "\"TavTrayC\" did not close the helper";
  EXPECT_EQ(platform::FindWindow(kTrayWindowClass, kTrayWindowTitle), 0u);
}

}  // namespace
}  // namespace tav
