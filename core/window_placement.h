// The normal position of another program's top-level window, for the
// installer wait logic: GetWindowPlacement with the log line that tells a
// failure from a window that has just gone.
#pragma once

#include "platform/top_level_windows.h"

namespace tav {

class XWindow {
 public:
  // False, with "GetWindowPlacement fail" as an error while the window
  // exists, or as an information line "(no window)" once it is gone.
  static bool GetWindowPlacementEvg(platform::WindowHandle window, platform::WindowRect* normal);
};

}  // namespace tav
