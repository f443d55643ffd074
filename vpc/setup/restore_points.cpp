/*
 * Answers SRSetRestorePoint and WMI listing for the virtual PC. Points from the profile are only
 * read. Points made at run time live as a JSON array in the machine state "restore_points", and a
 * begin call appends to that array under a transaction. Listing merges both sources, with profile
 * points first.
 */
#include "vpc/setup/restore_points.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "vpc/devices/profile_dates.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

constexpr std::string_view kState = "restore_points";
constexpr uint32_t kErrorServiceDisabled = 1058;
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

// Milliseconds times 10000 gives 100-nanosecond units, and the offset moves the count from 1970 to
// FILETIME's 1601 origin; 1000 ms after 1970 gives 116444736010000000.
uint64_t NowFileTime() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return static_cast<uint64_t>(ms) * 10000 + kUnixEpochFileTime;
}

// A missing key or a missing DisableSR value means restore is enabled; only a nonzero value
// disables it.
bool RestoreDisabled(VirtualPc& pc) {
  RegistryStore store(pc);
  int64_t key = 0;
  if (store.FindKey(RegistryStore::RootId(platform::RegRoot::kLocalMachine),
                    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", &key) != 0) {
    return false;
  }
  platform::RegValue value;
  return store.GetValue(key, "DisableSR", &value) == 0 && value.AsDword() != 0;
}

// Empty or broken state parses as discarded rather than throwing, and anything that is not an
// array yields an empty list.
nlohmann::json Made(VirtualPc& pc) {
  nlohmann::json made = nlohmann::json::parse(pc.State(kState), nullptr, false);
  return made.is_array() ? made : nlohmann::json::array();
}

}  // namespace

std::vector<RestorePoint> ListRestorePoints(VirtualPc& pc) {
  std::vector<RestorePoint> points;
  if (const auto it = pc.profile().find("restore_points");
      it != pc.profile().end() && it->is_array()) {
    for (const nlohmann::json& p : *it) {
      RestorePoint point;
      // A profile point without a sequence gets its 1-based position, so the third unnumbered
      // point becomes 3.
      point.sequence = p.value("sequence", uint64_t{points.size() + 1});
      point.type = p.value("type", 0u);
      point.description = p.value("description", "");
      ParseLocalDate(pc, p.value("time", ""), &point.creation_time);
      points.push_back(point);
    }
  }
  for (const nlohmann::json& p : Made(pc)) {
    points.push_back({p.value("sequence", uint64_t{0}), p.value("type", 0u),
                      p.value("description", ""), p.value("time", uint64_t{0})});
  }
  return points;
}

bool SetRestorePoint(VirtualPc& pc,
                     uint32_t event_type,
                     uint32_t point_type,
                     uint64_t sequence,
                     std::string_view description,
                     uint64_t* out_sequence,
                     uint32_t* error) {
  *error = 0;
  if (RestoreDisabled(pc)) {
    *error = kErrorServiceDisabled;
    return false;
  }
  MachineTransaction transaction(pc);
  nlohmann::json made = Made(pc);
  // Only points made at run time can be ended. No state is written here, and the transaction is
  // left uncommitted.
  if (event_type == kEndSystemChange) {
    *out_sequence = sequence;
    for (const nlohmann::json& p : made) {
      if (p.value("sequence", uint64_t{0}) == sequence)
        return true;
    }
    *error = 87;  // ERROR_INVALID_PARAMETER: no such point
    return false;
  }
  // Any event type other than 101 makes a point. The new sequence follows the highest of both
  // sources: profile points 1 and 2 with a made point 5 give 6.
  uint64_t highest = 0;
  for (const RestorePoint& p : ListRestorePoints(pc))
    highest = std::max(highest, p.sequence);
  *out_sequence = highest + 1;
  made.push_back({{"sequence", *out_sequence},
                  {"type", point_type},
                  {"description", std::string(description.substr(0, 63))},
                  {"time", NowFileTime()}});
  pc.SetState(kState, made.dump());
  transaction.Commit();
  return true;
}

std::string WmiDateTime(uint64_t file_time) {
  // Subtracting the offset and dividing by ten million turns 100-nanosecond FILETIME units into
  // Unix seconds.
  const std::time_t seconds =
      static_cast<std::time_t>((file_time - kUnixEpochFileTime) / 10000000ull);
  std::tm tm = {};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.000000-000", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace tav::vpc
