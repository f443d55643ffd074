// Installation of one INF of an extracted package: up to five methods in a
// fixed order (the device's hardware ID, DefaultInstall, DiInstallDriver,
// LaunchINFSectionEx, RunSetupCommand), stopping at the first after which a
// device of the package is seen updated. On 64-bit Windows the two device
// installation calls run in the 64-bit companion, "stub64.exe".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/install_device.h"

namespace tav {

// hardware_id: empty when the device has no FullHID.
void InstallInfDriver(std::string_view hardware_id,
                      std::string_view inf_path,
                      const TDevice* device,
                      bool* need_reboot,
                      TDeviceList& devices);

// The failure lines' name of an error code.
std::string InfErrorName(uint32_t code);

// A win32 code as an HRESULT: (code AND 0xFFFF) OR 0x80070000; 0 stays 0.
uint32_t Win32ToHresult(uint32_t code);

// The companion's command lines.
std::string CompanionInstallCommand(std::string_view hardware_id, std::string_view inf_path);
std::string CompanionDiInstallCommand(std::string_view inf_path);

}  // namespace tav
