/*
 * Plugs the check after a reboot into the core start's hooks.
 */
#include "install/install_hooks.h"

#include "install/after_reboot_check.h"

namespace tav {

void ConnectInstallation(CoreHooks* hooks) {
  hooks->after_reboot_check = [] { CheckInstallationAfterReboot(); };
}

}  // namespace tav
