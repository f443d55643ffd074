/*
 * Gathers the PC's details, as held in PcInfo: the Windows name and number from the version, 32-
 * or 64-bit from the WOW64 query, the memory as text, and the computer name. GetPCInfo asks the
 * platform layer for each item once and fills one PcInfo.
 */
#include "ui/pc_info.h"

#include <cmath>
#include <cstdio>

#include "platform/system_info.h"
#include "ui/pc_name.h"

namespace tav {

// The checks run in order, and later matches override earlier ones. 6.1 build 7601 ends as 7
// "Windows 7", while 6.1 build 7000 stays 6 "Windows Vista".
void OsNameFromVersion(bool available,
                       uint32_t major,
                       uint32_t minor,
                       uint32_t build,
                       int* os_number,
                       std::string* os_name) {
  *os_number = 7;
  // When the version is unavailable, the result is number 7 with an empty name; any unmatched
  // major other than 5 and 6 gets the same.
  os_name->clear();
  if (!available)
    return;
  if (major == 5)
    *os_number = 5, *os_name = "Windows XP";
  if (major == 6)
    *os_number = 6, *os_name = "Windows Vista";
  // Release candidates of Windows 7 carried lower build numbers.
  if (major == 6 && minor == 1 && build > 7599)
    *os_number = 7, *os_name = "Windows 7";
  if (major == 6 && minor == 2)
    *os_number = 8, *os_name = "Windows 8";
  if (major == 6 && minor == 3)
    *os_number = 81, *os_name = "Windows 8.1";
  if ((major == 6 && minor == 4) || (major == 10 && minor == 0))
    *os_number = 10, *os_name = "Windows 10";
}

std::string MemoryText(uint64_t bytes) {
  // Rounded to one decimal, then printed with two. 4,000,000,000 bytes is 3.725 GiB; round(37.25)
  // is 37, which prints as "3.70 GB".
  const double gb = std::round(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0) * 10) / 10;
  char text[32];
  std::snprintf(text, sizeof text, "%1.2f GB", gb);
  return text;
}

PcInfo GetPCInfo() {
  PcInfo info;
  platform::OsVersionInfo version;
  const bool available = platform::GetVersionInfo(&version);
  OsNameFromVersion(available, version.major, version.minor, version.build, &info.os_number,
                    &info.os_name);
  bool wow64 = false;
  // Reads as 64-bit only when the WOW64 call exists, succeeds and reports true; any failure reads
  // as 32-bit.
  const bool is_wow64 =
      platform::IsWow64ProcessAvailable() && platform::IsWow64Process(&wow64) && wow64;
  info.system_type = is_wow64 ? "64-bit" : "32-bit";
  info.os_bits = is_wow64 ? 64 : 32;
  info.memory = MemoryText(platform::GetTotalPhysicalMemory());
  info.computer = GetPCName();
  return info;
}

}  // namespace tav
