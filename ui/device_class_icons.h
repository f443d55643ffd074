// The device-class icon table of the backup lists: a device's setup class
// name (exact, case-sensitive) chooses one of the icons "device_class_00" to
// "device_class_17"; any other name gets the general icon 17.
#pragma once

#include <string_view>

namespace tav {

inline constexpr int kDeviceClassIconCount = 18;
inline constexpr int kGeneralDeviceClassIcon = 17;

int DeviceClassImageIndex(std::string_view class_name);

}  // namespace tav
