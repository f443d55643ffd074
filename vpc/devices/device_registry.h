// Internal to vpc/devices/: where a device entry goes in the registry (the
// layout device_tree.h draws): the Enum key's values and the entry fields
// that hold them, the driver key and its values, the Class keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "vpc/devices/profile_fields.h"
#include "vpc/devices/setup_classes.h"

namespace tav::vpc {

class RegistryStore;
class VirtualPc;

// Enum key values and the device fields that hold them.
struct EnumValue {
  std::string_view value;
  std::string_view field;
  Kind kind;
};

inline constexpr EnumValue kEnumValues[] = {
    {"DeviceDesc", "description", Kind::kText},
    {"HardwareID", "hardware_ids", Kind::kTexts},
    {"CompatibleIDs", "compatible_ids", Kind::kTexts},
    {"Mfg", "manufacturer", Kind::kText},
    {"FriendlyName", "friendly_name", Kind::kText},
    {"Class", "class", Kind::kText},
    {"ClassGUID", "class_guid", Kind::kText},
    {"Service", "service", Kind::kText},
    {"ParentIdPrefix", "parent_id_prefix", Kind::kText},
    {"LocationInformation", "location", Kind::kText},
    {"UINumberDescFormat", "ui_number_desc_format", Kind::kText},
    {"ConfigFlags", "config_flags", Kind::kNumber},
    {"Capabilities", "capabilities", Kind::kNumber},
    {"Characteristics", "characteristics", Kind::kNumber},
    {"UINumber", "ui_number", Kind::kNumber},
    {"Address", "address", Kind::kNumber},
    {"UpperFilters", "upper_filters", Kind::kTexts},
    {"LowerFilters", "lower_filters", Kind::kTexts},
};

// Driver key values and the driver fields that hold them.
inline constexpr std::pair<std::string_view, std::string_view> kDriverValues[] = {
    {"ProviderName", "provider"},
    {"DriverVersion", "version"},
    {"InfPath", "inf_path"},
    {"InfSection", "inf_section"},
    {"InfSectionExt", "inf_section_ext"},
    {"MatchingDeviceId", "matching_device_id"},
    {"DriverDesc", "description"},
};

// A key below HKEY_LOCAL_MACHINE, created when missing; 0 when it cannot be.
int64_t CreatePath(RegistryStore& store, std::string_view path);
// A key below HKEY_LOCAL_MACHINE; 0 when there is none.
int64_t FindPath(RegistryStore& store, std::string_view path);

// The next free driver key number of a class ("0003").
std::string NextDriverKey(RegistryStore& store, const std::string& class_guid);
// The Class key of a class; values already there stay.
bool WriteClass(RegistryStore& store, const SetupClass& setup_class);
// A class the PC knows by its name: the Class key whose "Class" value it is.
std::string FindClassByName(RegistryStore& store, const std::string& name);
// The driver key ("{class GUID}\0003") of an entry's "driver" object.
bool WriteDriverKey(const VirtualPc& pc,
                    RegistryStore& store,
                    const std::string& driver_key,
                    const nlohmann::json& driver,
                    std::string* error);

}  // namespace tav::vpc
