// Driver installation on the virtual PC, as Windows' SetupAPI, newdev and
// advpack carry it out:
//   - installation for the present devices with a hardware or compatible ID
//     (UpdateDriverForPlugAndPlayDevices with the force flag);
//   - DiInstallDriver: the INF staged, then installed on every present device
//     one of its models matches;
//   - an INF's [DefaultInstall] (InstallHinfSection, LaunchINFSectionEx,
//     RunSetupCommand) with its platform suffix.
// An installation reads [Version] and [Manufacturer], chooses the models
// section for the PC's platform and Windows version, the DDInstall section
// with its suffix, copies CopyFiles to their DestinationDirs, applies AddReg,
// stages the INF as "oemNN.inf" (the same INF again keeps its name), writes
// the driver key and the device's properties and appends its section to the
// setup log ("Inf\setupapi.dev.log"; "setupapi.log" on Windows XP).
//
// The profile's "driver_setup" object drives what Windows would decide from
// the machine's state:
//   "enforce_signatures": true  an INF without CatalogFile fails on 64-bit
//                               Windows Vista and later (0xE000022F);
//   "files_in_use": true|[names] files that exist are in use (all, or those
//                               named): the new ones go in place at the next
//                               boot, a reboot is asked for and the driver is
//                               active only after it;
//   "seen_after_reboot": [ids]  devices whose new driver shows only after
//                               the next boot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav::vpc {

class VirtualPc;

inline constexpr uint32_t kSetupErrorNoSuchDevinst = 0xE000020B;
inline constexpr uint32_t kSetupErrorNoCompatDrivers = 0xE0000228;
inline constexpr uint32_t kSetupErrorInWow64 = 0xE0000235;
inline constexpr uint32_t kSetupErrorNoCatalogForOemInf = 0xE000022F;
inline constexpr uint32_t kSetupErrorSectionNotFound = 0xE0000102;
inline constexpr uint32_t kSetupErrorWrongInfStyle = 0xE0000100;
inline constexpr uint32_t kErrorFileNotFound = 2;

struct SetupOutcome {
  uint32_t error = 0;  // 0: success
  bool reboot = false;
};

// Who calls: a 32-bit process on 64-bit Windows gets ERROR_IN_WOW64 from
// the device installation calls, as SetupAPI answers it.
struct SetupCaller {
  bool wow64 = false;
};

SetupOutcome UpdateDriverForDevices(VirtualPc& pc,
                                    const SetupCaller& caller,
                                    std::string_view hardware_id,
                                    std::string_view inf_path);
SetupOutcome InstallDriverPackage(VirtualPc& pc,
                                  const SetupCaller& caller,
                                  std::string_view inf_path);

// SetupDiGetActualSectionToInstall: the section with the suffix this
// platform uses (".NTamd64", ".NTx86", ".NT" or none), when the INF has one.
bool ActualSectionToInstall(VirtualPc& pc,
                            std::string_view inf_path,
                            std::string_view section,
                            std::string* actual,
                            uint32_t* error);
// The actual section of a base name run as InstallHinfSection runs it.
SetupOutcome RunInfSection(VirtualPc& pc, std::string_view inf_path, std::string_view section);

// The "oemNN.inf" name the INF got in the Windows inf folder (a new one, or
// the one of an identical INF staged before); empty when it cannot be read.
std::string StageInf(VirtualPc& pc, std::string_view inf_path, uint32_t* error);

}  // namespace tav::vpc
