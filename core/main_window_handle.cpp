/*
 * Keeps the main window in one atomic, which any thread may read or write.
 */
#include "core/main_window_handle.h"

#include <atomic>

namespace tav {

namespace {

std::atomic<platform::WindowHandle> main_window{0};

}  // namespace

void SetMainWindowHandle(platform::WindowHandle window) {
  main_window = window;
}

platform::WindowHandle MainWindowHandle() {
  return main_window;
}

bool PostMainWindowClose() {
  // A single read, so the zero check and the post use the same handle.
  const platform::WindowHandle window = main_window;
  return window != 0 && platform::PostMessage(window, kCloseWindowMessage, 0, 0);
}

}  // namespace tav
