// Windows' rules for file names, applied to names that come from outside the
// program (archives, the driver database, the service, work files, profiles,
// the command line) before they become part of a path. A name passes only
// when Windows would take it as written: its own path normalisation (which
// strips trailing dots and blanks, so that "... " climbs a folder like ".."),
// device names, streams and code-page conversion all leave it one name in
// the folder it is put in.
#pragma once

#include <cstddef>
#include <string_view>

namespace tav::platform {

// Why a name was refused; kSafe when it was not.
enum class NameFault {
  kSafe,
  kEmpty,
  kTooLong,             // more than kMaxFileNameUnits UTF-16 units
  kInvalidUtf8,         // bytes that are no text: their conversion is a guess
  kControlCharacter,    // 0x00-0x1F
  kForbiddenCharacter,  // < > : " / \ | ? * (":" also opens a data stream)
  kLookAlike,           // a character the ANSI conversion turns into one of those, or a dot
  kTrailingDotOrBlank,  // stripped by Windows: "a." is "a", "..." is ".."
  kLeadingBlank,        // lost or kept depending on the API that sees it
  kDeviceName,          // CON, NUL, COM1, LPT1 ... with or without an extension
};

// NTFS and FAT limit a component to 255 UTF-16 units.
inline constexpr size_t kMaxFileNameUnits = 255;

// The fault of one file-name component, judged as Windows would see it.
NameFault FileNameFault(std::string_view name);
inline bool IsSafeFileName(std::string_view name) {
  return FileNameFault(name) == NameFault::kSafe;
}

// A relative path whose every component (separated by "\" or "/") is a safe
// file name; one trailing separator (a folder) is allowed, empty components
// elsewhere (an absolute path, "a\\b") are not. max_depth limits the number
// of components (0: no limit).
bool IsSafeRelativePath(std::string_view path, size_t max_depth = 0);

const char* NameFaultText(NameFault fault);

}  // namespace tav::platform
