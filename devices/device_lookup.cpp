/*
 * Finds the element of a device information set whose instance ID matches a given one without
 * regard to case. FindDevice walks the elements from index 0. DeviceSetIndex builds a map from
 * lower-cased IDs to element indexes on its first lookup, then reads again only the element the
 * map names to confirm it. It falls back to the full FindDevice walk whenever the map is unusable,
 * has no entry, or names an element that no longer matches, so both paths give the same answer.
 */
#include "devices/device_lookup.h"

#include <string>

#include "core/log_engine.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace tav {

bool FindDevice(const platform::DeviceInfoSet& set,
                std::string_view instance_id,
                FoundDevice* found) {
  // The loop ends only on kNoMoreItems, on a match, or on a failing read past index 100000.
  for (uint32_t index = 0;; ++index) {
    platform::DeviceInfoData element;
    int32_t error = 0;
    // Built only for a failure: the walk runs once per device of a scan.
    auto params = [&] {
      return "InstanceID=" + std::string(instance_id) + ", Devn=" + std::to_string(index);
    };
    if (!set.EnumDeviceInfo(index, &element, &error)) {
      if (error == win_error::kNoMoreItems)
        break;
      XLog::Error("FindDevice", "SetupDiEnumDeviceInfo fail", error, params());
      // An element that cannot be read is skipped; a set that has no more
      // answers ends the search, so a broken set cannot loop for ever.
      if (index > 100000)
        break;
      continue;
    }
    std::string id;
    if (!set.GetDeviceInstanceId(element, &id, &error)) {
      XLog::Error("FindDevice", "SetupDiGetDeviceInstanceId fail", error, params());
      continue;
    }
    if (EqualsIgnoreCase(id, instance_id)) {
      found->element = element;
      found->index = index;
      return true;
    }
  }
  XLog::Log("FindDevice", "Not found");
  return false;
}

void DeviceSetIndex::Build() {
  built_ = true;
  for (uint32_t index = 0;; ++index) {
    platform::DeviceInfoData element;
    int32_t error = 0;
    if (!set_.EnumDeviceInfo(index, &element, &error)) {
      // Only an enumeration that ended with kNoMoreItems makes the map usable; any other error, or
      // a failed ID read, leaves lookups to the walk.
      usable_ = error == win_error::kNoMoreItems;
      return;
    }
    std::string id;
    if (!set_.GetDeviceInstanceId(element, &id, &error))
      return;
    // emplace keeps the first index for a duplicate ID, as the walk would: if elements 3 and 7
    // share an ID, the map holds 3.
    first_index_.emplace(ToLowerAscii(id), index);
  }
}

bool DeviceSetIndex::Find(std::string_view instance_id, FoundDevice* found) {
  if (!built_)
    Build();
  if (usable_) {
    const auto it = first_index_.find(ToLowerAscii(instance_id));
    platform::DeviceInfoData element;
    std::string id;
    int32_t error = 0;
    // Rereading the element and comparing its ID again means a map entry that now names another
    // device falls through to the walk.
    if (it != first_index_.end() && set_.EnumDeviceInfo(it->second, &element, &error) &&
        set_.GetDeviceInstanceId(element, &id, &error) && EqualsIgnoreCase(id, instance_id)) {
      found->element = element;
      found->index = it->second;
      return true;
    }
  }
  // A miss also walks the set and logs "Not found", exactly as FindDevice does.
  return FindDevice(set_, instance_id, found);
}

std::string_view InstanceIdWithoutLastPart(std::string_view instance_id) {
  // Only the last backslash counts: "ROOT\" gives "ROOT", and an ID without one comes back whole.
  const size_t slash = instance_id.rfind('\\');
  return slash == std::string_view::npos ? instance_id : instance_id.substr(0, slash);
}

}  // namespace tav
