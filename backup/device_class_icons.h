// The device-class icon of the backup lists: the index of a setup class's
// picture in the pages' icon list, matched exactly (letter case counts);
// any class not in the table has the "other devices" icon 17.
#pragma once

#include <string_view>

namespace tav {

inline constexpr int kOtherDeviceClassImage = 17;

int DeviceClassImageIndex(std::string_view class_name);

}  // namespace tav
