// The times of the installer wait logic, and their state home: the
// program's own values unless a test shortens them. Read by the waits on the
// install thread; set before an installation starts.
#pragma once

#include <cstdint>

namespace tav {

struct InstallerWaitTimes {
  uint32_t poll_ms = 500;                 // every wait polls at this interval
  uint32_t min_rounds_tracking = 20;      // after the main process ended, tracking children
  uint32_t min_rounds = 2;                // the same without tracking
  uint32_t main_limit_rounds = 1800;      // 15 minutes of main-process wait
  uint32_t no_window_check_rounds = 600;  // "no window" checks start after 5 minutes
  uint32_t no_window_rounds = 60;         // rounds without a visible window that end it
  uint32_t calm_ms = 10000;               // no tracked process running ends the child wait
  uint32_t child_no_window_ms = 30000;    // no visible window ends the child wait
  uint32_t child_limit_ms = 900000;       // the child wait's limit
};

const InstallerWaitTimes& GetInstallerWaitTimes();

// Tests only. A program whose environment sets this variable to a number
// starts with ShortenedInstallerWaitTimes(that number).
inline constexpr const char* kInstallerWaitDivisorVariable = "TAVROLIN_INSTALLER_WAIT_DIVISOR";
// Tests only: every time divided by divisor (rounds stay rounds, at the
// shorter poll interval); SetInstallerWaitTimes({}) restores the program's.
void SetInstallerWaitTimes(const InstallerWaitTimes& times);
InstallerWaitTimes ShortenedInstallerWaitTimes(uint32_t divisor);

}  // namespace tav
