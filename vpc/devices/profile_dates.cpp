/*
 * Converts a profile's local date texts to UTC FILETIMEs and back using the PC's own
 * time_zone_bias, and packs a FILETIME into or out of eight bytes of registry data. ParseLocalDate
 * adds the bias and LocalDateText subtracts it, so a date parsed and printed again comes back as
 * the same text.
 */
#include "vpc/devices/profile_dates.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

using platform::FileTimeToSystemTime;
using platform::RegType;
using platform::RegValue;
using platform::SystemTime;
using platform::SystemTimeToFileTime;

bool ParseLocalDate(const VirtualPc& pc, const std::string& text, uint64_t* file_time) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int used = 0;
  // %n stores how many characters the date used; when that is the whole text, the time stays
  // 00:00:00.
  if (std::sscanf(text.c_str(), "%4u-%2u-%2u%n", &y, &mo, &d, &used) != 3)
    return false;
  if (static_cast<size_t>(used) != text.size()) {
    int more = 0;
    if (std::sscanf(text.c_str() + used, " %2u:%2u:%2u%n", &h, &mi, &s, &more) != 3 ||
        static_cast<size_t>(used + more) != text.size()) {
      return false;
    }
  }
  SystemTime t;
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(mo);
  t.day = static_cast<uint16_t>(d);
  t.hour = static_cast<uint16_t>(h);
  t.minute = static_cast<uint16_t>(mi);
  t.second = static_cast<uint16_t>(s);
  // The bias counts minutes, and times 60 and 10^7 it becomes 100-ns ticks: a bias of 300 adds
  // 180,000,000,000 ticks, so local 2020-01-01 00:00 becomes 05:00 UTC; a negative bias wraps in
  // the cast and so subtracts.
  uint64_t local = 0;
  if (!SystemTimeToFileTime(t, &local))
    return false;
  *file_time = local + static_cast<uint64_t>(static_cast<int64_t>(pc.facts().time_zone_bias) * 60 *
                                             10000000LL);
  return true;
}

std::string LocalDateText(const VirtualPc& pc, uint64_t file_time) {
  const uint64_t local =
      file_time -
      static_cast<uint64_t>(static_cast<int64_t>(pc.facts().time_zone_bias) * 60 * 10000000LL);
  SystemTime t;
  if (!FileTimeToSystemTime(local, &t))
    return "";
  char text[64];
  if (t.hour == 0 && t.minute == 0 && t.second == 0) {
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.year, t.month, t.day);
  } else {
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
  }
  return text;
}

RegValue FileTimeValue(uint64_t file_time, RegType type) {
  RegValue v;
  v.type = type;
  v.data.resize(8);
  // The bytes are in host order, the same order FileTimeOf reads them back in.
  std::memcpy(v.data.data(), &file_time, 8);
  return v;
}

uint64_t FileTimeOf(const std::vector<uint8_t>& data) {
  uint64_t ft = 0;
  if (data.size() >= 8)
    std::memcpy(&ft, data.data(), 8);
  return ft;
}

}  // namespace tav::vpc
