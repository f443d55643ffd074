// Connects the installation's step of the core start: the check after a
// reboot. The program calls it before CoreInit.
#pragma once

#include "core/core_hooks.h"

namespace tav {

void ConnectInstallation(CoreHooks* hooks);

}  // namespace tav
