// Zip and 7z archives: extraction of driver packages, the driver database
// and backups; zip writing for debug archives, backups and the work-file
// archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// Called once with is_total true and the total size in bytes, then with the
// bytes done so far; returning false stops the extraction (which then fails).
using ArchiveProgress = std::function<bool(bool is_total, uint64_t value)>;

// Extracts every item of a ".zip" or ".7z" archive (extension compared
// without regard to case) under dest, creating dest (one level). Another
// extension extracts nothing and succeeds. A failed extraction is retried
// once, after deleting dest unless the archive lies directly in it; when the
// retry fails too, the failure is logged and std::runtime_error is thrown.
// Items that would land outside dest (absolute paths, "..", names Windows
// would turn into another place, links) are refused and fail the
// extraction, as does an archive beyond the limits below; a failed
// extraction removes every file and folder it made. A successful extraction waits
// settle_ms before it returns (readers such as antivirus programs often
// hold fresh files for a moment); a caller that waits on its own passes 0.
inline constexpr uint32_t kUnZipSettleMs = 1000;

// Limits of one extraction. Driver packages and the driver database stay far
// below them; an archive that breaks one is hostile or broken (a "bomb"
// unpacks gigabytes from kilobytes) and is refused before or as it writes.
//
// Entries: the largest driver packages hold a few thousand files.
inline constexpr uint64_t kMaxArchiveEntries = 100000;
// Components of an item's path: packages nest a handful of folders; a
// 260-character Windows path holds at most about 130.
inline constexpr size_t kMaxEntryDepth = 32;
// All items together may unpack to the archive's size times this: 7z packs
// the text-heavy database about 10:1 and installers hardly at all, so 100 is
// a wide margin that still bounds the disk an archive can fill.
inline constexpr uint64_t kMaxExpansionRatio = 100;
// ... but never less than this, so that a small archive of very
// compressible files (a zeroed firmware image) still unpacks.
inline constexpr uint64_t kMinExpansionAllowance = 64ull << 20;
// Each item may write no more bytes than its header declares: an item that
// writes more lies about its size (the check above counts declared sizes).
bool UnZipFile(std::string_view archive,
               std::string_view dest,
               const ArchiveProgress& progress,
               bool is_retry = false,
               uint32_t settle_ms = kUnZipSettleMs);

// Zips the listed files that exist, each under its bare name, at compression
// level 5. False, leaving an existing archive alone, when none exists.
bool ZipFile(const std::vector<std::string>& files, std::string_view archive);

// Zips a folder with everything in it under a top folder named as its last
// component. False when the folder does not exist.
bool ZipDirectory(std::string_view folder, std::string_view archive);

}  // namespace tav
