// Internal to vpc/devices/: the dates of a profile ("yyyy-mm-dd" and
// "yyyy-mm-dd hh:mm:ss", the PC's local time) and the FILETIMEs (UTC) the
// registry keeps them as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tav::vpc {

class VirtualPc;

// Profile dates are the PC's local time, as Windows shows them; FILETIMEs
// are UTC. The PC's own time zone counts, not the current one's.
bool ParseLocalDate(const VirtualPc& pc, const std::string& text, uint64_t* file_time);
// "yyyy-mm-dd", with " hh:mm:ss" when the time is not midnight.
std::string LocalDateText(const VirtualPc& pc, uint64_t file_time);

// A FILETIME as eight bytes of registry data, and back (0 when shorter).
platform::RegValue FileTimeValue(uint64_t file_time, platform::RegType type);
uint64_t FileTimeOf(const std::vector<uint8_t>& data);

}  // namespace tav::vpc
