/*
 * Sets the flag under the mutex, then wakes all waiters; SleepUnlessSet waits with a timeout and
 * returns early once the flag is set.
 */
#include "tools/service/stop_signal.h"

#include <chrono>

namespace tav::service {

void StopSignal::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

void StopSignal::SleepUnlessSet(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
}

}  // namespace tav::service
