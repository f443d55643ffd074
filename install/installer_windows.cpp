// IsThereVisibleWindows: whether an installer process shows a window that
// a user can see and answer.
#include <cstdio>

#include "core/log_engine.h"
#include "core/process_utils.h"
#include "core/text_utils.h"
#include "core/window_placement.h"
#include "install/installer_wait.h"
#include "platform/top_level_windows.h"

namespace tav {

namespace {

// A window narrower or lower than this many pixels does not count.
constexpr int32_t kMinWindowSize = 100;
constexpr std::string_view kRoutine = "IsThereVisibleWindows";

// Prints the handle zero-padded to at least eight upper-case hex digits for the log lines.
std::string Hex8(platform::WindowHandle handle) {
  char text[24];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(handle));
  return text;
}

// The checks of one visible window of the process; true when it counts.
bool Counts(platform::WindowHandle window, const std::string& pid) {
  const uint32_t style = platform::GetWindowExStyle(window);
  const bool topmost = style & platform::kExStyleTopMost;
  // A top-most window that is layered or transparent is refused outright; a transparent window
  // that is not top-most still counts and is only logged below.
  const bool transparent = style & (platform::kExStyleLayered | platform::kExStyleTransparent);
  if (topmost && transparent) {
    XLog::Error(kRoutine, "Transparent topmost window", 0,
                "PID=" + pid + ", Handle=" + Hex8(window));
    return false;
  }
  platform::WindowRect rect;
  if (!XWindow::GetWindowPlacementEvg(window, &rect)) {
    XLog::Error(kRoutine, "GetWindowPlacementEvg fail", 0, "PID=" + pid);
    return false;
  }
  const std::string width = std::to_string(rect.Width()), height = std::to_string(rect.Height());
  if (rect.Width() < kMinWindowSize || rect.Height() < kMinWindowSize) {
    XLog::Log(kRoutine, "Small window: PID=" + pid + " Width=" + width + " Height=" + height);
    return false;
  }
  const std::string left = std::to_string(rect.left), top = std::to_string(rect.top);
  // A rectangle that lies on no monitor, such as one placed off screen, does not count.
  if (!platform::MonitorFromRect(rect)) {
    XLog::Log(kRoutine, "No monitor assigned: PID=" + pid + " Left=" + left + " Top=" + top);
    return false;
  }
  if (transparent)
    XLog::Error(kRoutine, "Transparent", 0, "Handle=" + Hex8(window));
  XLog::Log(kRoutine, "Found window, Handle=" + Hex8(window) + ", Caption=" +
                          platform::GetWindowCaption(window) + ", PID=" + pid + " Width=" + width +
                          " Height=" + height + ", Left=" + left + " Top=" + top);
  return true;
}

}  // namespace

bool IsThereVisibleWindows(uint32_t pid) {
  const std::string id = std::to_string(pid);
  const std::string path = GetPathFromPID(pid);
  // Processes in the Windows folder are refused before their windows are looked at, except
  // msiexec, so its dialogs can still count as visible.
  if (InWindowsFolder(path) && !EqualsIgnoreCase(ExtractFileName(path), "msiexec.exe")) {
    XLog::Log(kRoutine, "System process: Path=" + path + ", PID=" + id);
    return false;
  }
  // Returns at the first visible window of the process that passes every check; hidden windows are
  // neither checked nor logged.
  for (platform::WindowHandle window : platform::EnumTopLevelWindows()) {
    if (platform::GetWindowProcessId(window) != pid || !platform::IsWindowVisible(window))
      continue;
    if (Counts(window, id))
      return true;
  }
  return false;
}

}  // namespace tav
