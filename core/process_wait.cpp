/*
 * Maps the process wait onto the two stop events. The platform wait reports which event fired by
 * its index in the array, and that index picks the result; a failed wait becomes kFailed.
 */
#include "core/process_wait.h"

#include "core/install_state.h"
#include "core/program_stop.h"

namespace tav {

ProcessWaitEnd WaitForProcessOrStop(platform::Process& process, uint32_t milliseconds) {
  // Windows ending the session counts before the program's own stop.
  const platform::WaitableEvent* events[] = {&ForceStopWaitingEvent(), &ProgramClosingEvent()};
  size_t which = 0;
  switch (process.WaitWithEvents(events, milliseconds, &which)) {
    case platform::Process::WaitResult::kEnded:
      return ProcessWaitEnd::kEnded;
    case platform::Process::WaitResult::kTimeout:
      return ProcessWaitEnd::kTimeout;
    case platform::Process::WaitResult::kEvent:
      return which == 0 ? ProcessWaitEnd::kForceStopWaiting : ProcessWaitEnd::kStopping;
    case platform::Process::WaitResult::kFailed:
      // kFailed leaves the switch and reaches the common return below, which also covers any value
      // not listed.
      break;
  }
  return ProcessWaitEnd::kFailed;
}

}  // namespace tav
