// A device of a virtual PC described as a profile entry again (for "device
// show" and export).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace tav::vpc {

class VirtualPc;

// AddDevice of the result makes the same device. Fields that hold what
// AddDevice would derive are left out. Null for an unknown device.
nlohmann::json DescribeDevice(VirtualPc* pc, std::string_view instance_id);

}  // namespace tav::vpc
