// The statuses an installation reports to the result list, and the callback
// that receives them on the main thread.
#pragma once

#include <cstdint>
#include <functional>

namespace tav {

enum TInstallStatus : uint8_t {
  isPreparing = 0,
  isNetworkDisable = 1,
  isRestorePoint = 2,
  isExtracting = 3,
  isInstalling = 4,
  isChecking = 5,
  isSuccess = 6,
  isSuccessRestart = 7,
  isManualSuccess = 8,
  isCheckAfterRestart = 9,
  isFailed = 10,
  isCancelled = 11,
};

// user data, code, the answer byte (cancel; for status 8 the manual
// success), total and done of the report.
using TInstallCallback = std::function<
    void(void* user_data, uint8_t code, uint8_t* answer, uint64_t total, uint64_t done)>;

}  // namespace tav
