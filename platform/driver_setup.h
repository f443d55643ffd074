// Driver installation through the system's device-installation calls:
// newdev's UpdateDriverForPlugAndPlayDevices and DiInstallDriver, SetupAPI's
// INF handle with SetupDiGetActualSectionToInstall and InstallHinfSection,
// advpack's LaunchINFSectionEx and RunSetupCommand. Each answers as the
// system does: BOOL calls with the last error (SetupAPI codes such as
// 0xE000020B), advpack calls with an HRESULT. A call this Windows lacks
// fails with kNotSupported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace tav::platform {

inline constexpr uint32_t kInstallFlagForce = 1;    // INSTALLFLAG_FORCE
inline constexpr uint32_t kDiInstallFlagForce = 2;  // DIIRFLAG_FORCE_INF
inline constexpr uint32_t kRunSetupInfFlag = 1;     // RSC_FLAG_INF
inline constexpr int32_t kSAsynchronous = 262632;   // S_ASYNCHRONOUS
inline constexpr int32_t kRebootRequiredHr = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED
inline constexpr int32_t kEInvalidArg = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kEUnexpected = static_cast<int32_t>(0x8000FFFFu);
inline constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);

bool UpdateDriverForPlugAndPlayDevices(std::string_view hardware_id,
                                       std::string_view inf_path,
                                       uint32_t flags,
                                       bool* reboot,
                                       int32_t* error);
bool DiInstallDriver(std::string_view inf_path, uint32_t flags, bool* reboot, int32_t* error);

// SetupOpenInfFile (INF_STYLE_WIN4) and the INF's sections.
class InfHandle {
 public:
  InfHandle();
  ~InfHandle();
  // error_line: the line of a syntax error, when the system names one.
  bool Open(std::string_view inf_path, uint32_t* error_line, int32_t* error);
  // SetupDiGetActualSectionToInstall: the section with this platform's suffix.
  bool ActualSectionToInstall(std::string_view section, std::string* actual, int32_t* error);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// InstallHinfSection: "Section Mode Path"; it reports nothing.
void InstallHinfSection(std::string_view command_line);
// LaunchINFSectionEx: "Path,Section,,Flags"; an HRESULT.
int32_t LaunchInfSectionEx(std::string_view command);
// RunSetupCommand on an INF (kRunSetupInfFlag): 0, 3010, kSAsynchronous
// with *process set to the program to wait for, or a failure HRESULT.
int32_t RunSetupCommand(std::string_view command,
                        std::string_view section,
                        std::string_view directory,
                        uint32_t flags,
                        Process* process);

}  // namespace tav::platform
