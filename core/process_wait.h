// The wait for a program the installation started: it ends when the
// process ends, when the time is up, or at once when Windows ends the
// session (ForceStopWaiting) or the program stops (the stopping flag),
// whichever comes first. Nothing is polled: the wait sleeps until one of
// them happens.
#pragma once

#include <cstdint>

#include "platform/process.h"

namespace tav {

enum class ProcessWaitEnd { kEnded, kTimeout, kForceStopWaiting, kStopping, kFailed };

// milliseconds: platform::kWaitForever for no limit.
ProcessWaitEnd WaitForProcessOrStop(platform::Process& process, uint32_t milliseconds);

}  // namespace tav
