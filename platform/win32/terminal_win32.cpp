/*
 * Tells whether the standard handles are consoles, which GetConsoleMode accepts only for a console
 * and not for a pipe or file, and how wide the console window is.
 */
#include "platform/terminal.h"
#include "platform/win32/windows_api.h"

namespace tav::platform {

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool IsStdoutTerminal() {
  return IsConsole(STD_OUTPUT_HANDLE);
}

bool CanAskOnTerminal() {
  return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_ERROR_HANDLE);
}

size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info))
    return 0;
  // The window bounds are inclusive: Left 0 and Right 79 give 80 columns. The result is 0 when
  // stdout is not a console.
  return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace tav::platform
