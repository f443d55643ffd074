/*
 * Holds one set of installer wait times, created on first use from the environment's divisor
 * variable, which tests may replace or shorten.
 */
#include "install/installer_wait_times.h"

#include <cstdlib>

namespace tav {

namespace {

// A program started by a test takes the shortening from its environment.
InstallerWaitTimes FromEnvironment() {
  const char* divisor = std::getenv(kInstallerWaitDivisorVariable);
  // A value that atoi cannot read gives 0, which, like 1, keeps the program's times.
  return divisor ? ShortenedInstallerWaitTimes(static_cast<uint32_t>(std::atoi(divisor)))
                 : InstallerWaitTimes{};
}

InstallerWaitTimes& Times() {
  static InstallerWaitTimes times = FromEnvironment();
  return times;
}

}  // namespace

const InstallerWaitTimes& GetInstallerWaitTimes() {
  return Times();
}

void SetInstallerWaitTimes(const InstallerWaitTimes& times) {
  Times() = times;
}

InstallerWaitTimes ShortenedInstallerWaitTimes(uint32_t divisor) {
  InstallerWaitTimes t;
  if (divisor <= 1)
    return t;
  // Only the millisecond fields shrink. Example with divisor 10: poll 50 ms, calm 1000 ms, child
  // limit 90000 ms.
  t.poll_ms /= divisor;
  t.calm_ms /= divisor;
  t.child_no_window_ms /= divisor;
  t.child_limit_ms /= divisor;
  return t;
}

}  // namespace tav
