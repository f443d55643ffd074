// Internal to vpc/devices/: the fields of a profile's entries for a device,
// its driver, a child device and a setup class (data/machines/README.md),
// their kinds, and the checks and readers of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tav::vpc {

enum class Kind { kText, kTexts, kNumber, kFlag, kObject, kList };

struct Field {
  std::string_view name;
  Kind kind;
};

inline constexpr Field kDeviceFields[] = {
    {"comment", Kind::kText},
    {"instance_id", Kind::kText},
    {"class", Kind::kText},
    {"class_guid", Kind::kText},
    {"description", Kind::kText},
    {"friendly_name", Kind::kText},
    {"manufacturer", Kind::kText},
    {"hardware_ids", Kind::kTexts},
    {"compatible_ids", Kind::kTexts},
    {"service", Kind::kText},
    {"parent_id_prefix", Kind::kText},
    {"location", Kind::kText},
    {"ui_number_desc_format", Kind::kText},
    {"config_flags", Kind::kNumber},
    {"capabilities", Kind::kNumber},
    {"characteristics", Kind::kNumber},
    {"ui_number", Kind::kNumber},
    {"address", Kind::kNumber},
    {"upper_filters", Kind::kTexts},
    {"lower_filters", Kind::kTexts},
    {"driver", Kind::kObject},
    {"properties", Kind::kObject},
    {"registry", Kind::kList},
    {"children", Kind::kList},
    {"present", Kind::kFlag},
    {"status", Kind::kNumber},
    {"problem", Kind::kNumber},
    {"install_state", Kind::kNumber},
    {"physical_name", Kind::kText},
};

// Only a device of a "children" list names itself by these.
inline constexpr Field kChildFields[] = {{"device_id", Kind::kText}, {"instance", Kind::kText}};

inline constexpr Field kDriverFields[] = {
    {"comment", Kind::kText},     {"key", Kind::kText},
    {"provider", Kind::kText},    {"version", Kind::kText},
    {"date", Kind::kText},        {"inf_path", Kind::kText},
    {"inf_section", Kind::kText}, {"inf_section_ext", Kind::kText},
    {"description", Kind::kText}, {"matching_device_id", Kind::kText},
    {"registry", Kind::kList},
};

inline constexpr Field kClassFields[] = {{"comment", Kind::kText},
                                         {"guid", Kind::kText},
                                         {"name", Kind::kText},
                                         {"description", Kind::kText},
                                         {"icon", Kind::kNumber}};

// False with a reason when the entry has a field that neither list names,
// or one of another kind (null stands for any kind).
bool CheckFields(const nlohmann::json& object,
                 std::span<const Field> fields,
                 std::string* error,
                 std::span<const Field> more = {});

// A field's value, empty (or none) when it is missing or of another kind. A
// number is 0 to 4294967295, or a text such as "0x0180200A".
std::string Text(const nlohmann::json& j, std::string_view key);
std::vector<std::string> Texts(const nlohmann::json& j, std::string_view key);
std::optional<uint32_t> Number(const nlohmann::json& j, std::string_view key);

// Enumerator\device ID\instance, each part present.
bool IsInstanceId(const std::string& id);

}  // namespace tav::vpc
