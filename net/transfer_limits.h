// The limits of one transfer from the service, so that no answer can hold
// the program longer, or make it keep more in memory or on disk, than the
// answer it asked for needs: a byte cap and a total time derived from the
// expected size. The low-speed limit itself is every request's
// (platform/http_request.h).
#pragma once

#include <cstdint>

namespace tav {

// A service page (the update check, the database address) is a line of a
// few hundred bytes; 1 MiB is far beyond any, and bounds the memory an
// endless page can take.
inline constexpr int64_t kMaxPageBytes = 1 << 20;
// A package whose size the service does not tell: the largest driver
// packages are a few hundred megabytes, and progress positions are signed
// 32-bit, so nothing larger than this can be taken anyway.
inline constexpr int64_t kMaxUnknownSizeBytes = 0x7FFFFFFF;
// Every transfer may take this long besides the time its bytes need at the
// lowest speed below: connecting, a slow start, the answer's headers.
inline constexpr int32_t kTransferAllowanceMs = 60000;
// The speed the total time is counted at: a quarter of a 56 kbit/s modem's,
// so that only an answer far slower than any real link runs out of time.
inline constexpr int64_t kSlowestBytesPerSecond = 2048;
// A transfer of unknown size (a page, or a package without a size) may take
// no longer than this in all.
inline constexpr int32_t kUnknownSizeTotalMs = 30 * 60 * 1000;

// The byte cap of a transfer: the expected size when one is known, else
// the page or unknown-package cap.
int64_t TransferByteCap(int64_t expected_size, bool package);
// The total time a transfer of expected_size bytes (0 or less: unknown) may
// take.
int32_t TransferTotalMs(int64_t expected_size, bool package);

}  // namespace tav
