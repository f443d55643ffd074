/*
 * Keeps the start state in one heap object that is never freed. The mode and the CoreInit flag are
 * atomics; the switch string is guarded by a mutex, since a string cannot be read atomically.
 */
#include "core/program_start.h"

#include <atomic>
#include <mutex>

namespace tav {

namespace {

struct ProgramStart {
  std::atomic<StartMode> mode{StartMode::kWindowed};
  std::mutex switch_mutex;
  std::string start_switch;
  std::atomic<bool> core_initialised{false};
};

ProgramStart& State() {
  static ProgramStart* state = new ProgramStart;
  return *state;
}

}  // namespace

StartMode GetStartMode() {
  return State().mode;
}

void SetStartMode(StartMode mode) {
  State().mode = mode;
}

std::string StartSwitch() {
  std::lock_guard<std::mutex> lock(State().switch_mutex);
  return State().start_switch;
}

void SetStartSwitch(std::string_view value) {
  std::lock_guard<std::mutex> lock(State().switch_mutex);
  State().start_switch = value;
}

// exchange returns the old value: false on the first call, true on every later call until
// ResetProgramStart.
bool MarkCoreInitialised() {
  return State().core_initialised.exchange(true);
}

void ResetProgramStart() {
  SetStartMode(StartMode::kWindowed);
  SetStartSwitch("");
  State().core_initialised = false;
}

}  // namespace tav
