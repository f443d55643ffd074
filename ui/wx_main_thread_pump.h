// The dispatcher's pump in the wxWidgets event loop: a worker's call or a
// wake-up writes the platform's wake-up descriptor, which the wx loop
// watches together with the program's window sockets; when one is readable
// the loop delivers the window messages and runs the queued calls. Nothing
// polls. Main thread; one pump at a time.
#pragma once

#include <memory>

#include "core/main_thread.h"

namespace tav {

class WxMainThreadPump : public MainThreadPump {
 public:
  // Made once the application object exists (after wxEntryStart).
  WxMainThreadPump();
  ~WxMainThreadPump() override;
  void Wake() override;
  void Wait(uint32_t timeout_ms) override;

  struct Sources;

 private:
  std::unique_ptr<Sources> sources_;
};

}  // namespace tav
