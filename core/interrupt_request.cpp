#include "core/interrupt_request.h"

#include <atomic>
#include <csignal>

#include "core/main_thread.h"

namespace tav {

namespace {

// A signal handler reaches only static storage; a lock-free atomic is safe
// to set there.
std::atomic<bool> g_interrupt_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnSignal(int) {
  g_interrupt_requested = true;
  MainThread::Wake();
}

}  // namespace

void CatchInterruptRequests() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

bool InterruptRequested() {
  return g_interrupt_requested;
}

bool TakeInterruptRequest() {
  return g_interrupt_requested.exchange(false);
}

}  // namespace tav
