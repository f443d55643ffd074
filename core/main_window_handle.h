// The program's main window as other threads and layers address it: the
// window registers its message window here while it exists, and the
// installation posts it a close request when Windows ends the session, as
// any program posts WM_CLOSE to a window. Process-wide; any thread.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace tav {

inline constexpr uint32_t kCloseWindowMessage = 0x0010;  // WM_CLOSE

// 0 when there is no main window (the command line, after destruction).
void SetMainWindowHandle(platform::WindowHandle window);
platform::WindowHandle MainWindowHandle();

// Posts WM_CLOSE to the main window; false when there is none.
bool PostMainWindowClose();

}  // namespace tav
