/*
 * Holds the two closing flags and one shared event in an object that is never freed. Each setter
 * raises its flag and then sets the event, so a loop can poll the flag while a wait sleeps on the
 * event.
 */
#include "core/program_stop.h"

#include <atomic>

namespace tav {

namespace {

struct ProgramStopState {
  std::atomic<bool> stopping{false};
  std::atomic<bool> terminated{false};
  platform::WaitableEvent closing;
};

// Never destroyed: workers still read it while the process ends.
ProgramStopState& State() {
  static ProgramStopState* state = new ProgramStopState;
  return *state;
}

}  // namespace

bool IsStopping() {
  // A relaxed read: callers only poll the flag, and waits use the event instead.
  return State().stopping.load(std::memory_order_relaxed);
}

void SetStopping() {
  State().stopping = true;
  State().closing.Set();
}

bool IsApplicationTerminated() {
  return State().terminated.load(std::memory_order_relaxed);
}

void SetApplicationTerminated() {
  State().terminated = true;
  State().closing.Set();
}

const platform::WaitableEvent& ProgramClosingEvent() {
  return State().closing;
}

void ResetProgramStop() {
  State().stopping = false;
  State().terminated = false;
  State().closing.Reset();
}

}  // namespace tav
