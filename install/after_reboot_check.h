// The check after a reboot: at every program start, the packages whose
// installation could not be confirmed at once ("CheckAfterRestart" in their
// ".status") are compared again once the PC has restarted; a device seen
// updated makes the package "Installed" and its record says so.
#pragma once

#include <string_view>

namespace tav {

struct TDevice;

void CheckInstallationAfterReboot();
// Adds the device's state after the reboot to the package's ".dul".
void MarkDulAsInstalled(const TDevice& device, std::string_view package);

}  // namespace tav
