// The virtual PC's device tree, stored the way Windows stores it:
//
//   HKLM\SYSTEM\CurrentControlSet\Enum\<instance ID>    the device's values
//     (DeviceDesc, HardwareID, CompatibleIDs, Mfg, FriendlyName, Class,
//     ClassGUID, Driver, Service, ParentIdPrefix, ConfigFlags, ...)
//   ...\Enum\<instance ID>\Properties\{fmtid}\<pid>    device properties, as
//     the default value with type 0xFFFF0000 | DEVPROPTYPE
//   HKLM\SYSTEM\CurrentControlSet\Control\Class\{guid}  class name ("Class"),
//     description (default value), image ("Icon")
//   ...\Class\{guid}\NNNN                               the driver key
//
// plus what Windows keeps in the kernel: the device nodes of present devices
// (status flags, problem code, install state, device object name) and the
// enumeration order, in the machine database's device_nodes table.
//
// The nodes are device_nodes.h, their state flags device_status.h, the
// classes setup_classes.h; DescribeDevice (device_description.h) turns a
// device back into its profile entry.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tav::vpc {

class VirtualPc;

inline constexpr std::string_view kEnumPath = "SYSTEM\\CurrentControlSet\\Enum\\";
inline constexpr std::string_view kClassPath = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

// Adds or replaces one device from its profile description (see
// data/machines/README.md for the fields), with the devices of its
// "children" list. All or nothing: false with a reason for bad input, and
// then nothing is written.
bool AddDevice(VirtualPc* pc, const nlohmann::json& device, std::string* error);
// Removes a device: its Enum key, its driver key and its node. Devices its
// service enumerated stay, as their own Enum keys.
bool RemoveDevice(VirtualPc* pc, std::string_view instance_id, std::string* error);
// Imports the "classes" and "devices" lists of a profile.
bool ImportDeviceProfile(VirtualPc* pc, const nlohmann::json& profile, std::string* error);

}  // namespace tav::vpc
