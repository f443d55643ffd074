/*
 * Checks a downloaded package file against its expected MD5 and deletes the file when they differ.
 */
#include "drivers/package_md5_check.h"

#include <string>

#include "core/file_utils.h"
#include "core/log_engine.h"
#include "core/md5.h"
#include "platform/clock.h"

namespace tav {

namespace {

constexpr std::string_view kRoutine = "TDownloadThread.CheckMD5";

// A fresh file is often held for a moment by a virus scanner.
bool DigestWithRetries(std::string_view file, Md5Digest* digest) {
  // Up to three reads with pauses of 1000 and 2000 ms between them, so a file that stays
  // unreadable costs about three seconds before kUnreadable.
  for (const uint32_t pause : {1000u, 2000u}) {
    if (MD5File(file, digest))
      return true;
    platform::Sleep(pause);
  }
  return MD5File(file, digest);
}

}  // namespace

Md5Check CheckPackageMd5(std::string_view file, std::string_view key, std::string_view expected) {
  // No expected MD5 passes without touching the file.
  if (expected.empty())
    return Md5Check::kPassed;
  Md5Digest digest;
  if (!DigestWithRetries(file, &digest))
    return Md5Check::kUnreadable;
  return CheckPackageDigest(file, key, expected, digest);
}

Md5Check CheckPackageDigest(std::string_view file,
                            std::string_view key,
                            std::string_view expected,
                            const Md5Digest& digest) {
  if (expected.empty() || MD5DigestToHex(digest) == expected)
    return Md5Check::kPassed;
  XLog::Error(kRoutine, "MD5 fail: " + std::string(expected), 0, key);
  // A failed deletion is only logged; the result is still kMismatch.
  if (!XFile::DeleteFile(file))
    XLog::Error(kRoutine, "Delete fail", 0, key);
  return Md5Check::kMismatch;
}

}  // namespace tav
