/*
 * Opens a real Win32 window of a private class for tests. The visible, topmost and layered flags
 * become window styles, and the HWND comes back as a WindowHandle, or 0 when the class or window
 * cannot be made.
 */
#include <windows.h>

#include "tests/platform/shown_window.h"

namespace tav::testing {

platform::WindowHandle ShowTestWindow(const std::string& title,
                                      const platform::WindowRect& rect,
                                      const ShownWindowStyle& style) {
  static const wchar_t* const kClass = L"TavrolinShownTestWindow";
  // The class is registered once per process, and the result is remembered, so after a failed
  // registration every call returns 0.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    return ::RegisterClassW(&wc) != 0;
  }();
  if (!registered)
    return 0;
  const std::wstring wide(title.begin(), title.end());
  DWORD ex_style = 0;
  if (style.topmost)
    ex_style |= WS_EX_TOPMOST;
  if (style.layered)
    ex_style |= WS_EX_LAYERED;
  // Right and bottom are turned into width and height: left 200 and right 600 give width 400.
  HWND window = ::CreateWindowExW(ex_style, kClass, wide.c_str(),
                                  WS_OVERLAPPEDWINDOW | (style.visible ? WS_VISIBLE : 0), rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (window && style.layered)
    ::SetLayeredWindowAttributes(window, 0, 128, LWA_ALPHA);
  return static_cast<platform::WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace tav::testing
