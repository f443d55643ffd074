// The PC information of the status pages: the Windows name, the system type,
// the memory and the computer's maker and model.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

struct PcInfo {
  int os_number = 7;        // stays 7 when the version is unknown
  std::string os_name;      // empty for versions without a name
  std::string system_type;  // "64-bit" or "32-bit"
  int os_bits = 32;
  std::string memory;    // "3.90 GB"
  std::string computer;  // GetPCName
};

// 5 → "Windows XP" … 10 → "Windows 10"; the number stays 7 when available
// is false.
void OsNameFromVersion(bool available,
                       uint32_t major,
                       uint32_t minor,
                       uint32_t build,
                       int* os_number,
                       std::string* os_name);
// The total memory in GB rounded to one decimal, shown with two: "3.90 GB".
std::string MemoryText(uint64_t bytes);

PcInfo GetPCInfo();

}  // namespace tav
