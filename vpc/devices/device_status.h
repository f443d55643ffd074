// The state flags Windows gives a device node (DN_*), the problem codes
// they follow (CM_PROB_*), and what Windows derives from a device's
// configuration flags (CONFIGFLAG_*).
#pragma once

#include <cstdint>
#include <string_view>

namespace tav::vpc {

// The standard status flags of a started device: DN_NT_DRIVER,
// DN_NT_ENUMERATOR, DN_DISABLEABLE, DN_STARTED, DN_DRIVER_LOADED.
inline constexpr uint32_t kStartedDeviceStatus = 0x0180200A;
// The status Windows gives a device node with that problem code: started
// without one; DN_HAS_PROBLEM and neither started nor loaded with one, and
// DN_NEED_RESTART too for CM_PROB_NEED_RESTART (14). Root-enumerated devices
// carry DN_ROOT_ENUMERATED, legacy drivers DN_LEGACY_DRIVER.
uint32_t DefaultDeviceStatus(std::string_view instance_id,
                             std::string_view class_guid,
                             uint32_t problem);
// The status after the problem code of a node changed from old_problem to
// problem: the problem-dependent flags follow, the others stay.
uint32_t StatusForProblem(uint32_t status, uint32_t old_problem, uint32_t problem);

// The configuration flags that go with a problem code (disabled, to be
// reinstalled, failed installation); 0 for the others.
uint32_t DefaultConfigFlags(uint32_t problem);
// SPDRP_INSTALL_STATE as Windows derives it from the configuration flags.
uint32_t InstallStateOf(uint32_t config_flags);

}  // namespace tav::vpc
