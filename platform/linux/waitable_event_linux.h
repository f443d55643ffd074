// What the Linux waits share: an event's descriptor, and a deadline for
// poll().
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <span>
#include <vector>

#include "platform/waitable_event.h"

namespace tav::platform {

struct WaitableEvent::Impl {
  int fd = -1;  // eventfd, readable while the event is set
  std::mutex mutex;
  std::atomic<bool> set{false};
};

// The index of the first set event, or -1.
int FirstSetEvent(std::span<const WaitableEvent* const> events);

class WaitClock {
 public:
  explicit WaitClock(uint32_t milliseconds);
  // The timeout for the next poll(): -1 without a limit.
  int PollTimeout() const;
  bool Expired() const;

 private:
  bool forever_;
  std::chrono::steady_clock::time_point deadline_;
};

// One poll() until something is readable or the time is up; false when
// poll() failed for another reason than a signal.
bool PollOnce(std::vector<pollfd>& fds, const WaitClock& clock);

}  // namespace tav::platform
