// What the scan window, the result list and the history ask of the main
// window around them: the grey blocked state, the status page, the Scan
// tab's Start Scan, and restarting Windows. The main window view fills it
// in; tests record the calls.
#pragma once

#include <functional>

namespace tav {

struct ScanWindowHost {
  std::function<void()> block_window;
  std::function<void()> unblock_window;
  std::function<void()> show_status_page;
  // Selects the Scan tab and presses Start Scan.
  std::function<void()> start_scan;
  // Windows asked to end the session during an installation.
  std::function<bool()> restart_during_install;
  std::function<void()> set_restart_during_install;
  std::function<void()> restart_windows;

  void BlockWindow() const {
    if (block_window)
      block_window();
  }
  void UnblockWindow() const {
    if (unblock_window)
      unblock_window();
  }
  void ShowStatusPage() const {
    if (show_status_page)
      show_status_page();
  }
};

}  // namespace tav
