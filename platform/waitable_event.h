// Events that a thread waits on, alone or together with a process: the
// manual-reset events of Windows (CreateEvent). A set event stays set, and
// wakes every waiter, until it is reset. The Win32 layer maps an event onto
// an event handle and the waits onto WaitForSingleObject and
// WaitForMultipleObjects.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace tav::platform {

// A wait without a time limit (INFINITE).
inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class WaitableEvent {
 public:
  // Not set.
  WaitableEvent();
  ~WaitableEvent();
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event is set within the time.
  bool Wait(uint32_t milliseconds) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// WaitForMultipleObjects over events, for any one of them: the index of the
// set event (the lowest when several are), or -1 when none was set within
// the time.
int WaitForAnyEvent(std::span<const WaitableEvent* const> events, uint32_t milliseconds);

}  // namespace tav::platform
