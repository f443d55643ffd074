/*
 * Derives the state Windows shows for a device node from its problem code: the DN_ status flags,
 * the configuration flags and the install state. These are pure functions of their arguments.
 * DefaultDeviceStatus builds the flags for a new node and hands the problem part to
 * StatusForProblem, which also updates an existing node whose problem changed.
 */
#include "vpc/devices/device_status.h"

#include "platform/text.h"

namespace tav::vpc {

namespace {

// Status and configuration flags of the Windows headers (cfg.h, regstr.h).
constexpr uint32_t kDnRootEnumerated = 0x1;
constexpr uint32_t kDnDriverLoaded = 0x2;
constexpr uint32_t kDnStarted = 0x8;
constexpr uint32_t kDnNeedRestart = 0x100;
constexpr uint32_t kDnHasProblem = 0x400;
constexpr uint32_t kDnLegacyDriver = 0x1000;
constexpr uint32_t kProblemNeedRestart = 14;
constexpr uint32_t kProblemReinstall = 18;
constexpr uint32_t kProblemDisabled = 22;
constexpr uint32_t kProblemFailedInstall = 28;
constexpr uint32_t kConfigDisabled = 0x1;
constexpr uint32_t kConfigReinstall = 0x20;
constexpr uint32_t kConfigFailedInstall = 0x40;
constexpr uint32_t kConfigFinishInstall = 0x400;
constexpr std::string_view kLegacyDriverClass = "{8ECC055D-047F-11D1-A537-0000F8753ED1}";

}  // namespace

uint32_t DefaultDeviceStatus(std::string_view instance_id,
                             std::string_view class_guid,
                             uint32_t problem) {
  // A new node starts from the started flags. The root enumerator's prefixes add
  // DN_ROOT_ENUMERATED, and it is passed to StatusForProblem as having had no problem.
  uint32_t status = kStartedDeviceStatus;
  if (StartsWithIgnoreCase(instance_id, "ROOT\\") || StartsWithIgnoreCase(instance_id, "HTREE\\")) {
    status |= kDnRootEnumerated;
  }
  if (EqualsIgnoreCase(class_guid, kLegacyDriverClass))
    status |= kDnLegacyDriver;
  return StatusForProblem(status, 0, problem);
}

uint32_t StatusForProblem(uint32_t status, uint32_t old_problem, uint32_t problem) {
  // DN_NEED_RESTART is cleared only when the node leaves problem 14, so a restart flag set some
  // other way stays.
  if (old_problem == kProblemNeedRestart && problem != kProblemNeedRestart) {
    status &= ~kDnNeedRestart;
  }
  if (problem == 0)
    return (status & ~kDnHasProblem) | kDnStarted | kDnDriverLoaded;
  // With problem 22, 0x0180200A loses 0x8 and 0x2 and gains 0x400, giving 0x01802400.
  status = (status & ~(kDnStarted | kDnDriverLoaded)) | kDnHasProblem;
  if (problem == kProblemNeedRestart)
    status |= kDnNeedRestart;
  return status;
}

uint32_t DefaultConfigFlags(uint32_t problem) {
  switch (problem) {
    case kProblemDisabled:
      return kConfigDisabled;
    case kProblemReinstall:
      return kConfigReinstall;
    case kProblemFailedInstall:
      return kConfigFailedInstall;
    default:
      return 0;
  }
}

uint32_t InstallStateOf(uint32_t config_flags) {
  // The checks run in a fixed order: failed install wins over reinstall, which wins over finish
  // install. Flags 0x60 give 2.
  if (config_flags & kConfigFailedInstall)
    return 2;
  if (config_flags & kConfigReinstall)
    return 1;
  if (config_flags & kConfigFinishInstall)
    return 3;
  return 0;
}

}  // namespace tav::vpc
