// Internal to vpc/devices/: the device properties a profile names
// ("driver_date", "friendly_name", ...), and how the registry keeps them: the
// default value of Enum\<instance ID>\Properties\{fmtid}\<pid>, typed
// 0xFFFF0000 | DEVPROPTYPE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/registry.h"

namespace tav::vpc {

class RegistryStore;
class VirtualPc;

inline constexpr uint32_t kDevPropString = 0x12;
inline constexpr uint32_t kDevPropFileTime = 0x10;
inline constexpr uint32_t kDevPropRegistryType = 0xFFFF0000;

struct NamedProperty {
  std::string_view name;
  std::string_view fmtid;
  uint32_t pid;
  uint32_t type;
};

inline constexpr NamedProperty kProperties[] = {
    {"bus_reported_description", "{540B947E-8B40-45BC-A8A2-6A0B894CBDA2}", 4, kDevPropString},
    {"driver_date", "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 2, kDevPropFileTime},
    {"driver_version", "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 3, kDevPropString},
    {"driver_description", "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 4, kDevPropString},
    {"matching_device_id", "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 8, kDevPropString},
    {"driver_provider", "{A8B865DD-2E3D-4094-AD97-E593A70C75D6}", 9, kDevPropString},
    {"manufacturer", "{A45C254E-DF1C-4EFD-8020-67D146A850E0}", 13, kDevPropString},
    {"friendly_name", "{A45C254E-DF1C-4EFD-8020-67D146A850E0}", 14, kDevPropString},
    {"install_date", "{83DA6326-97A6-4088-9453-A1923F573B29}", 100, kDevPropFileTime},
    {"first_install_date", "{83DA6326-97A6-4088-9453-A1923F573B29}", 101, kDevPropFileTime},
    {"model", "{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 2, kDevPropString},
    {"vendor_website", "{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 3, kDevPropString},
    {"detailed_description", "{CF73BB51-3ABF-44A2-85E0-9A3DC7A12132}", 4, kDevPropString},
};

// Device properties that Windows sets from the driver and the Enum key; a
// profile names them only to differ.
inline constexpr std::pair<std::string_view, std::string_view> kDerivedFromDriver[] = {
    {"driver_date", "date"},
    {"driver_version", "version"},
    {"driver_description", "description"},
    {"matching_device_id", "matching_device_id"},
    {"driver_provider", "provider"},
};
inline constexpr std::pair<std::string_view, std::string_view> kDerivedFromDevice[] = {
    {"manufacturer", "manufacturer"},
    {"friendly_name", "friendly_name"},
};

const NamedProperty* FindProperty(std::string_view name);
// "Properties\{fmtid}\0004": the property's key below the device's Enum key.
std::string PropertyKeyPath(const NamedProperty& property);

// Writes the properties an object names (texts; dates as "yyyy-mm-dd
// [hh:mm:ss]"); null ones are left out. False with a reason for a date that
// is none.
bool WriteProperties(const VirtualPc& pc,
                     RegistryStore& store,
                     int64_t device_key,
                     const nlohmann::json& properties,
                     std::string* error);

// A stored property as a profile writes it.
std::string PropertyText(const VirtualPc& pc,
                         const NamedProperty& property,
                         const platform::RegValue& value);
// Whether a stored property holds what AddDevice derives from the text.
bool SameProperty(const VirtualPc& pc,
                  const NamedProperty& property,
                  const platform::RegValue& value,
                  const std::string& derived);

}  // namespace tav::vpc
