/*
 * Wraps the placement query so that a failure is logged in one of two ways, depending on whether
 * the window still exists.
 */
#include "core/window_placement.h"

#include "core/log_engine.h"

namespace tav {

bool XWindow::GetWindowPlacementEvg(platform::WindowHandle window, platform::WindowRect* normal) {
  int32_t error = 0;
  if (platform::GetWindowPlacement(window, normal, &error))
    return true;
  // IsWindow separates a real error, logged with its code, from a window that has closed in the
  // meantime.
  if (platform::IsWindow(window)) {
    XLog::Error("XWindow.GetWindowPlacementEvg", "GetWindowPlacement fail", error);
  } else {
    XLog::Log("XWindow.GetWindowPlacementEvg", "GetWindowPlacement fail (no window)");
  }
  return false;
}

}  // namespace tav
