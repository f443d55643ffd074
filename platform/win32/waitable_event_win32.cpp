/*
 * Wraps a manual-reset Windows event: Set leaves it signaled until Reset, so IsSet and Wait
 * observe it without clearing it. WaitForAnyEvent waits on several events' handles at once.
 */
#include "platform/win32/waitable_event_win32.h"

#include <memory>
#include <vector>

namespace tav::platform {

WaitableEvent::WaitableEvent() : impl_(std::make_unique<Impl>()) {}
WaitableEvent::~WaitableEvent() = default;

void WaitableEvent::Set() {
  ::SetEvent(impl_->handle.get());
}

void WaitableEvent::Reset() {
  ::ResetEvent(impl_->handle.get());
}

bool WaitableEvent::IsSet() const {
  return Wait(0);
}

bool WaitableEvent::Wait(uint32_t milliseconds) const {
  return ::WaitForSingleObject(impl_->handle.get(), milliseconds) == WAIT_OBJECT_0;
}

int WaitForAnyEvent(std::span<const WaitableEvent* const> events, uint32_t milliseconds) {
  std::vector<HANDLE> handles;
  for (const WaitableEvent* event : events)
    handles.push_back(event->impl().handle.get());
  if (handles.empty()) {
    ::Sleep(milliseconds == kWaitForever ? INFINITE : milliseconds);
    return -1;
  }
  const DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                FALSE, milliseconds);
  // With three events and the second signaled, the result is WAIT_OBJECT_0 + 1, giving 1. Timeouts
  // and failures fall outside that range and give -1.
  return result < WAIT_OBJECT_0 + handles.size() ? static_cast<int>(result - WAIT_OBJECT_0) : -1;
}

}  // namespace tav::platform
