// System Restore on the virtual PC: SRSetRestorePoint's begin/end pair and
// the rows WMI's "SELECT * FROM SystemRestore" lists. The profile's
// "restore_points" list ({"description", "type", "time" as
// "yyyy-mm-dd hh:mm:ss" local, "sequence"}) stands for the points Windows
// made before; a cancelled operation has type 13.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav::vpc {

class VirtualPc;

struct RestorePoint {
  uint64_t sequence = 0;
  uint32_t type = 0;
  std::string description;
  uint64_t creation_time = 0;  // FILETIME, UTC
};

inline constexpr uint32_t kBeginSystemChange = 100;
inline constexpr uint32_t kEndSystemChange = 101;

// SRSetRestorePoint. Begin (100) makes a point and gives its sequence
// number; end (101) closes the one of sequence. With "DisableSR" set the
// call fails (ERROR_SERVICE_DISABLED). error 0 on success.
bool SetRestorePoint(VirtualPc& pc,
                     uint32_t event_type,
                     uint32_t point_type,
                     uint64_t sequence,
                     std::string_view description,
                     uint64_t* out_sequence,
                     uint32_t* error);

std::vector<RestorePoint> ListRestorePoints(VirtualPc& pc);

// CreationTime as WMI writes it: "yyyymmddHHMMSS.000000-000" (UTC).
std::string WmiDateTime(uint64_t file_time);

}  // namespace tav::vpc
