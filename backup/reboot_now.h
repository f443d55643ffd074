// RebootNow: the restore's reboot, after the user said Yes: the shut-down
// privilege enabled, then the reboot asked for (applications are not
// forced to close; reason code 1). Each failing step shows "Error N" in a
// system message box titled "Information" and the next step still runs.
#pragma once

namespace tav {

void RebootNow();

}  // namespace tav
