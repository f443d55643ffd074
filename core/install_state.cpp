/*
 * Holds the install flags in one object that is never destroyed, behind plain functions. Each
 * getter is a relaxed atomic load and each setter a sequentially consistent store, so a flag
 * orders no other data. ResetInstallState clears all four flags through the setters, which also
 * resets the force-stop event.
 */
#include "core/install_state.h"

#include <atomic>

namespace tav {

namespace {

struct InstallState {
  std::atomic<bool> in_progress{false};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> force_stop_waiting{false};
  std::atomic<bool> reboot_suggested{false};
  platform::WaitableEvent force_stop_event;
};

// Never destroyed: an install thread may still read it while the process ends.
InstallState& State() {
  static InstallState* state = new InstallState;
  return *state;
}

}  // namespace

bool IsInstallInProgress() {
  return State().in_progress.load(std::memory_order_relaxed);
}
void SetInstallInProgress(bool value) {
  State().in_progress = value;
}

bool InstallCancelled() {
  return State().cancelled.load(std::memory_order_relaxed);
}
void SetInstallCancelled(bool value) {
  State().cancelled = value;
}

bool ForceStopWaiting() {
  return State().force_stop_waiting.load(std::memory_order_relaxed);
}

void SetForceStopWaiting(bool value) {
  State().force_stop_waiting = value;
  // The flag is stored before the event is set, and cleared before it is reset, so the flag and
  // the event always change in the same order.
  if (value) {
    State().force_stop_event.Set();
  } else {
    State().force_stop_event.Reset();
  }
}

bool RebootSuggested() {
  return State().reboot_suggested.load(std::memory_order_relaxed);
}
void SetRebootSuggested(bool value) {
  State().reboot_suggested = value;
}

const platform::WaitableEvent& ForceStopWaitingEvent() {
  return State().force_stop_event;
}

void ResetInstallState() {
  SetInstallInProgress(false);
  SetInstallCancelled(false);
  SetForceStopWaiting(false);
  SetRebootSuggested(false);
}

}  // namespace tav
