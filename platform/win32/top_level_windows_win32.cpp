/*
 * Lists top-level windows as integer handles and reads their owning process, visibility, extended
 * style, caption, restored position, and whether a rectangle lies on any monitor. WindowHandle
 * values are the HWNDs as integers, and Hwnd converts them back.
 */
#include "platform/top_level_windows.h"

#include <algorithm>

#include "platform/win32/windows_api.h"
#include "platform/win_errors.h"

namespace tav::platform {

namespace {

HWND Hwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  reinterpret_cast<std::vector<WindowHandle>*>(data)->push_back(
      static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window)));
  // Returning TRUE keeps EnumWindows going, so every top-level window is collected.
  return TRUE;
}

}  // namespace

std::vector<WindowHandle> EnumTopLevelWindows() {
  std::vector<WindowHandle> handles;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&handles));
  return handles;
}

uint32_t GetWindowProcessId(WindowHandle window) {
  DWORD pid = 0;
  // A zero result from the call gives a pid of 0.
  if (!::GetWindowThreadProcessId(Hwnd(window), &pid))
    return 0;
  return pid;
}

bool IsWindowVisible(WindowHandle window) {
  return ::IsWindowVisible(Hwnd(window)) != FALSE;
}

uint32_t GetWindowExStyle(WindowHandle window) {
  return static_cast<uint32_t>(::GetWindowLongW(Hwnd(window), GWL_EXSTYLE));
}

std::string GetWindowCaption(WindowHandle window) {
  wchar_t text[512];
  const int length = ::GetWindowTextW(Hwnd(window), text, static_cast<int>(std::size(text)));
  // The caption is cut at 511 characters; a failure gives length 0 and an empty string.
  return win32::Narrow(std::wstring_view(text, static_cast<size_t>(std::max(length, 0))));
}

bool GetWindowPlacement(WindowHandle window, WindowRect* normal, int32_t* error) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(Hwnd(window), &placement)) {
    if (error)
      *error = static_cast<int32_t>(::GetLastError());
    return false;
  }
  // This is the restored position, the same whether the window is minimized, maximized or normal.
  const RECT& r = placement.rcNormalPosition;
  *normal = {r.left, r.top, r.right, r.bottom};
  return true;
}

bool MonitorFromRect(const WindowRect& rect) {
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  // True when the rectangle touches some monitor; MONITOR_DEFAULTTONULL makes an off-screen
  // rectangle return null.
  return ::MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr;
}

}  // namespace tav::platform
