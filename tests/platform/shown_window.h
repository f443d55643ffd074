// A top-level window that a test's child process shows, with a given
// position, size and style, as a vendor installer's dialog or overlay:
// through the virtual PC's window table on Linux, CreateWindowEx on
// Windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/top_level_windows.h"

namespace tav::testing {

struct ShownWindowStyle {
  bool visible = true;
  bool topmost = false;
  bool layered = false;
};

// The handle of the new window of this process, 0 on failure. It lasts
// until the process ends.
platform::WindowHandle ShowTestWindow(const std::string& title,
                                      const platform::WindowRect& rect,
                                      const ShownWindowStyle& style);

}  // namespace tav::testing
