// What the PC's top-level windows show of themselves, for a caller that
// watches another program's windows: EnumWindows, GetWindowThreadProcessId,
// IsWindowVisible, the extended style (top-most, layered, transparent),
// GetWindowText, GetWindowPlacement and MonitorFromRect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_messages.h"

namespace tav::platform {

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// EnumWindows: every top-level window of every process.
std::vector<WindowHandle> EnumTopLevelWindows();
// GetWindowThreadProcessId: 0 when the window is gone.
uint32_t GetWindowProcessId(WindowHandle window);
bool IsWindowVisible(WindowHandle window);

// GetWindowLong(GWL_EXSTYLE): these bits of it.
inline constexpr uint32_t kExStyleTopMost = 0x00000008;
inline constexpr uint32_t kExStyleTransparent = 0x00000020;
inline constexpr uint32_t kExStyleLayered = 0x00080000;
uint32_t GetWindowExStyle(WindowHandle window);

// GetWindowText (named apart from the system header's macro of that name).
std::string GetWindowCaption(WindowHandle window);
// GetWindowPlacement: the normal (restored) position; false with
// kInvalidWindowHandle for a window that is gone.
bool GetWindowPlacement(WindowHandle window, WindowRect* normal, int32_t* error = nullptr);
// MonitorFromRect with MONITOR_DEFAULTTONULL: whether a monitor shows any
// part of the rectangle.
bool MonitorFromRect(const WindowRect& rect);

}  // namespace tav::platform
