/*
 * Derives a transfer's byte cap and total time from its expected size. A known size caps the bytes
 * exactly and adds the time those bytes need at the slowest speed to the allowance.
 */
#include "net/transfer_limits.h"

#include <algorithm>

namespace tav {

int64_t TransferByteCap(int64_t expected_size, bool package) {
  if (expected_size > 0)
    return expected_size;
  return package ? kMaxUnknownSizeBytes : kMaxPageBytes;
}

int32_t TransferTotalMs(int64_t expected_size, bool package) {
  if (expected_size <= 0)
    return package ? kUnknownSizeTotalMs : kTransferAllowanceMs;
  // For 10 MiB: 60000 + 10485760 * 1000 / 2048 = 60000 + 5120000 = 5180000 ms. A huge size is
  // clamped to INT32_MAX.
  const int64_t ms = kTransferAllowanceMs + expected_size * 1000 / kSlowestBytesPerSecond;
  return static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
}

}  // namespace tav
