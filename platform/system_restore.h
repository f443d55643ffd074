// System Restore: SrClient's SRSetRestorePoint, and the rows of a WMI
// query (the "SystemRestore" class of root\default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav::platform {

struct RestorePointRequest {
  uint32_t event_type = 100;  // 100 begin, 101 end of a system change
  uint32_t point_type = 0;    // 0 application install
  uint64_t sequence = 0;
  std::string description;  // at most 63 single-byte characters are used
};

struct RestorePointStatus {
  uint32_t status = 0;  // 0 or the error
  uint64_t sequence = 0;
};

// False when the call failed (*error, as GetLastError); kNotSupported when
// this Windows has no SrClient.
bool SetRestorePoint(const RestorePointRequest& request,
                     RestorePointStatus* status,
                     int32_t* error);

// One instance: its properties in the class's order, as text.
using WmiInstance = std::vector<std::pair<std::string, std::string>>;

// A WQL query ("SELECT ...") or a class name in a namespace of the local
// computer; false with the reason's text.
bool QueryWmi(std::string_view name_space,
              std::string_view query,
              std::vector<WmiInstance>* instances,
              std::string* error_text);

}  // namespace tav::platform
