/*
 * Decides whether this process sees the PC through WOW64, and rewrites full Windows paths for a
 * redirected thread.
 */
#include "vpc/processes/wow64_view.h"

#include <cstdlib>

#include "platform/text.h"
#include "vpc/current_pc.h"
#include "vpc/processes/wow64_state.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// Folders below System32 that WOW64 leaves alone.
constexpr std::string_view kExempt[] = {"CATROOT",      "CATROOT2", "DRIVERSTORE",
                                        "DRIVERS\\ETC", "LOGFILES", "SPOOL"};

}  // namespace

bool ProcessUnderWow64() {
  if (Wow64State::ProcessIsNative())
    return false;
  // A TAVROLIN_NATIVE_PROCESS value starting with '1' also counts as native, alongside the
  // declared flag.
  if (const char* env = std::getenv("TAVROLIN_NATIVE_PROCESS"); env && *env == '1')
    return false;
  return CurrentPc::Get().facts().is_64bit;
}

std::string ApplyRedirection(std::string_view path) {
  std::string result(path);
  if (Wow64State::ThreadRedirectionDisabled() || !ProcessUnderWow64())
    return result;
  const std::string windows = CurrentPc::Get().facts().windows_dir;
  // Only paths strictly below the Windows folder, with a backslash right after it, are candidates;
  // C:\WindowsX and C:\Windows itself come back unchanged.
  if (!StartsWithIgnoreCase(path, windows) || path.size() <= windows.size() ||
      path[windows.size()] != '\\') {
    return result;
  }
  const std::string_view rest = path.substr(windows.size() + 1);
  auto component_is = [&](std::string_view name) {
    return StartsWithIgnoreCase(rest, name) &&
           (rest.size() == name.size() || rest[name.size()] == '\\');
  };
  if (component_is("Sysnative")) {
    // 9 is the length of "Sysnative": C:\Windows\Sysnative\drivers becomes
    // C:\Windows\System32\drivers.
    return windows + "\\System32" + std::string(rest.substr(9));
  }
  if (!component_is("System32"))
    return result;
  // Skips "System32\" (9 characters) to test the exempt folders.
  // C:\Windows\System32\drivers\etc\hosts stays, while C:\Windows\System32\kernel32.dll becomes
  // C:\Windows\SysWOW64\kernel32.dll, since substr(8) keeps the backslash.
  const std::string_view below = rest.size() > 9 ? rest.substr(9) : std::string_view();
  for (std::string_view exempt : kExempt) {
    if (StartsWithIgnoreCase(below, exempt) &&
        (below.size() == exempt.size() || below[exempt.size()] == '\\')) {
      return result;
    }
  }
  return windows + "\\SysWOW64" + std::string(rest.substr(8));
}

}  // namespace tav::vpc
