// Finding a device of an information set by its instance ID.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/device_manager.h"

namespace tav {

struct FoundDevice {
  platform::DeviceInfoData element;
  uint32_t index = 0;
};

// Compares the instance IDs lower-cased from element 0 on; enumeration and
// ID errors are logged and the search goes on; "Not found" is logged at the end.
bool FindDevice(const platform::DeviceInfoSet& set,
                std::string_view instance_id,
                FoundDevice* found);

// FindDevice for callers that look up many devices of one set (a scan looks
// up each of its devices): the set's instance IDs are read once, on the
// first lookup, and a lookup then reads only the element it names. A set
// whose reading met an error is not indexed: its lookups walk and log as
// FindDevice does. The set must outlive the index.
class DeviceSetIndex {
 public:
  explicit DeviceSetIndex(const platform::DeviceInfoSet& set) : set_(set) {}
  // The same answer as FindDevice(set, instance_id, found).
  bool Find(std::string_view instance_id, FoundDevice* found);

 private:
  void Build();

  const platform::DeviceInfoSet& set_;
  bool built_ = false;
  bool usable_ = false;
  std::unordered_map<std::string, uint32_t> first_index_;  // lower-cased ID → first element
};

// The instance ID without its last "\" component
// (USB\VID_046D&PID_C52B\6&1A2B&0&1 → USB\VID_046D&PID_C52B).
std::string_view InstanceIdWithoutLastPart(std::string_view instance_id);

}  // namespace tav
