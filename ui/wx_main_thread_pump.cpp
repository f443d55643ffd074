#include "ui/wx_main_thread_pump.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/message_loop.h"
#include "platform/waitable_event.h"

namespace tav {

// The descriptors the wx loop watches, kept equal to the platform's set (a
// window made or destroyed changes it; making one wakes the loop).
struct WxMainThreadPump::Sources : public wxEventLoopSourceHandler {
  std::map<int, wxEventLoopSource*> watched;
  // Read by Wake on any thread.
  std::atomic<bool> fallback_wakes{false};

  void Sync() {
    const std::vector<int> wanted = platform::MessageLoopDescriptors();
    fallback_wakes = wanted.empty();
    for (auto it = watched.begin(); it != watched.end();) {
      if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
        delete it->second;
        it = watched.erase(it);
      } else {
        ++it;
      }
    }
    if (!wxTheApp)
      return;
    for (int fd : wanted) {
      if (fd >= 0 && !watched.contains(fd))
        watched[fd] = wxEventLoopBase::AddSourceForFD(fd, this, wxEVENT_SOURCE_INPUT);
    }
  }
  void Clear() {
    for (auto& [fd, source] : watched)
      delete source;
    watched.clear();
  }

  void OnReadWaiting() override {
    platform::PumpMessages(0);
    MainThread::RunPending();
    Sync();
    // What the calls did may wait for the idle time (windows destroyed,
    // pending events), which GTK starts only after its own events.
    wxWakeUpIdle();
  }
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override { Sync(); }
};

WxMainThreadPump::WxMainThreadPump() : sources_(std::make_unique<Sources>()) {
  sources_->Sync();
}

WxMainThreadPump::~WxMainThreadPump() {
  sources_->Clear();
}

void WxMainThreadPump::Wake() {
  // A write to a descriptor: safe from any thread and from a signal handler.
  platform::WakeMessageLoop();
  if (sources_->fallback_wakes && wxTheApp) {
    // Where the toolkit's loop delivers window messages itself, the wake-up
    // is the loop's own.
    wxTheApp->CallAfter([] { MainThread::RunPending(); });
  }
}

void WxMainThreadPump::Wait(uint32_t timeout_ms) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (!loop) {
    platform::PumpMessages(timeout_ms);
    return;
  }
  if (timeout_ms == platform::kWaitForever)
    loop->Dispatch();
  else
    loop->DispatchTimeout(timeout_ms);
}

}  // namespace tav
