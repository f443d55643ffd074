// The service's stop: set once when a stop signal arrives, so that slow
// answers (injected delays) end early and the server can shut down at once.
// Owned by the server: set by its Stop, waited on by the delays of the
// answers it serves.
#pragma once

#include <condition_variable>
#include <mutex>

namespace tav::service {

class StopSignal {
 public:
  void Set();
  // Sleeps up to ms milliseconds, less when the stop is set meanwhile.
  void SleepUnlessSet(int ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;  // guarded by mutex_
};

}  // namespace tav::service
