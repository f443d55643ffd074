/*
 * Keeps facts about the running system in one process-wide SystemFacts object. The OS code is an
 * atomic set by LearnOsCode. Four other answers are computed by Cached on first request and stored
 * under a mutex. Cached checks for a stored value under the lock, computes outside it and then
 * stores the result, so a slow computation never blocks other readers. ResetSystemFacts returns
 * everything to the starting state.
 */
#include "core/system_facts.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/clock.h"
#include "platform/device_manager.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/win_errors.h"

namespace tav {

namespace {

struct SystemFacts {
  // 5 is the starting code, reported until LearnOsCode runs.
  std::atomic<int> os_code{5};
  // The cached answers; each is computed on first use. The computations are
  // idempotent, so two threads asking at once at worst both compute.
  std::mutex mutex;
  std::optional<bool> wow64;
  std::optional<bool> administrator;
  std::optional<DateTime> boot_time;
  std::optional<bool> device_property_call;
};

// Never destroyed: workers ask while the process ends.
SystemFacts& State() {
  static SystemFacts* facts = new SystemFacts;
  return *facts;
}

// The lock is released while compute runs; if two threads miss at the same time, both compute and
// the later store wins.
template <typename T, typename Compute>
T Cached(std::optional<T> SystemFacts::*field, Compute compute) {
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // The optional converts to true only when it holds a value, so a cached false still counts as
    // a hit.
    if (const std::optional<T>& value = State().*field)
      return *value;
  }
  const T value = compute();
  std::lock_guard<std::mutex> lock(State().mutex);
  State().*field = value;
  return value;
}

}  // namespace

int GetOsCode() {
  return State().os_code;
}

int OsCodeFromVersion(bool available, uint32_t major, uint32_t minor, uint32_t build) {
  if (!available)
    return 5;
  // Version 6.1 needs build 7600 or later to give 7; with a lower build it falls through and
  // returns 6.
  if (major == 6 && minor == 1 && build >= 7600)
    return 7;
  if (major == 6 && minor == 2)
    return 8;
  if (major == 6 && minor == 3)
    return 81;
  // Both 6.4 and 10.0 map to 10. Any other version returns its major number, so 6.0 gives 6 and
  // 5.1 gives 5.
  if ((major == 6 && minor == 4) || (major == 10 && minor == 0))
    return 10;
  return static_cast<int>(major);
}

void LearnOsCode() {
  platform::OsVersionInfo version;
  const bool available = platform::GetVersionInfo(&version);
  State().os_code = OsCodeFromVersion(available, version.major, version.minor, version.build);
}

bool IsWow64() {
  return Cached(&SystemFacts::wow64, [] {
    bool value = false;
    // Both platform calls must succeed and report true; if the call is missing or fails, the
    // answer is false.
    return platform::IsWow64ProcessAvailable() && platform::IsWow64Process(&value) && value;
  });
}

bool IsAdministrator() {
  return Cached(&SystemFacts::administrator, [] {
    platform::RegistryKey key;
    // Opening with full access is tried first; if that fails, creating the key is tried as the
    // second test.
    if (key.Open(platform::RegRoot::kLocalMachine, "software\\microsoft",
                 platform::RegAccess::kAll) == win_error::kSuccess) {
      return true;
    }
    return key.Create(platform::RegRoot::kLocalMachine, "software\\microsoft") ==
           win_error::kSuccess;
  });
}

DateTime BootTime() {
  return Cached(&SystemFacts::boot_time, [] {
    // Subtracts the uptime, converted to days, from now. For example, 36 hours of uptime is
    // 129,600,000 ms, which moves the result back by 1.5 days.
    return Now() - static_cast<double>(platform::GetTickCount64()) / kMillisecondsPerDay;
  });
}

bool DevicePropertyCallAvailable() {
  return Cached(&SystemFacts::device_property_call,
                [] { return platform::DevicePropertyCallAvailable(); });
}

void ResetSystemFacts() {
  // The atomic is reset outside the lock because GetOsCode reads it without locking.
  State().os_code = 5;
  std::lock_guard<std::mutex> lock(State().mutex);
  State().wow64.reset();
  State().administrator.reset();
  State().boot_time.reset();
  State().device_property_call.reset();
}

}  // namespace tav
