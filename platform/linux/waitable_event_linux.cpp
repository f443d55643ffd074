// An event is an eventfd that is readable while the event is set, so that
// poll() waits on events, processes (pidfd) and window sockets alike.
#include "platform/linux/waitable_event_linux.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace tav::platform {

// The counter starts at zero, so the descriptor is not readable and the event starts unset.
WaitableEvent::WaitableEvent() : impl_(std::make_unique<Impl>()) {
  impl_->fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

WaitableEvent::~WaitableEvent() {
  if (impl_->fd >= 0)
    close(impl_->fd);
}

void WaitableEvent::Set() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Setting an already set event writes nothing, so the counter never exceeds 1 and the single
  // read in Reset drains it.
  if (impl_->set.load())
    return;
  impl_->set = true;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t rc = write(impl_->fd, &one, sizeof one);
}

void WaitableEvent::Reset() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->set.load())
    return;
  impl_->set = false;
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t rc = read(impl_->fd, &count, sizeof count);
}

bool WaitableEvent::IsSet() const {
  return impl_->set.load();
}

bool WaitableEvent::Wait(uint32_t milliseconds) const {
  const WaitableEvent* self = this;
  // Waiting on one event is waiting on a list of one; index 0 means it became set.
  return WaitForAnyEvent({&self, 1}, milliseconds) == 0;
}

int FirstSetEvent(std::span<const WaitableEvent* const> events) {
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i]->IsSet())
      return static_cast<int>(i);
  }
  return -1;
}

WaitClock::WaitClock(uint32_t milliseconds)
    : forever_(milliseconds == kWaitForever),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}

int WaitClock::PollTimeout() const {
  if (forever_)
    return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline_ - std::chrono::steady_clock::now());
  // Rounded up, so that a wait never ends before its time.
  return left.count() <= 0 ? 0 : static_cast<int>(left.count()) + 1;
}

bool WaitClock::Expired() const {
  return !forever_ && std::chrono::steady_clock::now() >= deadline_;
}

bool PollOnce(std::vector<pollfd>& fds, const WaitClock& clock) {
  const int rc = poll(fds.data(), fds.size(), clock.PollTimeout());
  // An interruption by a signal counts as a completed poll, so the caller loops and checks again.
  return rc >= 0 || errno == EINTR;
}

int WaitForAnyEvent(std::span<const WaitableEvent* const> events, uint32_t milliseconds) {
  const WaitClock clock(milliseconds);
  std::vector<pollfd> fds;
  for (const WaitableEvent* event : events)
    fds.push_back({event->impl().fd, POLLIN, 0});
  for (;;) {
    // The atomic flags decide the result; poll only sleeps until a descriptor may have changed.
    const int set = FirstSetEvent(events);
    if (set >= 0)
      return set;
    // Expiry is checked after the flags, so an event set right at the deadline is still reported.
    if (clock.Expired() || !PollOnce(fds, clock))
      return -1;
  }
}

}  // namespace tav::platform
