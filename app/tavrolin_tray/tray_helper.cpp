#include "app/tavrolin_tray/tray_helper.h"

#include <algorithm>
#include <cmath>

#include "core/date_time.h"
#include "core/folders.h"
#include "core/inter_process_names.h"
#include "core/interrupt_request.h"
#include "core/main_thread.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "ui/tray_schedule.h"

namespace tav {

namespace {

// The longest wait between two looks at the clock: a clock that was set,
// or a PC that slept, is noticed within it.
constexpr uint32_t kLongestWaitMs = 60000;

void StartScan() {
  platform::ShellExecute("open", GetFolders().program + "Tavrolin.exe", "/START",
                         GetFolders().program, platform::ShowWindow::kNormal);
}

uint32_t WaitUntil(DateTime next, DateTime now) {
  if (next <= 0)
    return kLongestWaitMs;
  const double ms = std::ceil((next - now) * kMillisecondsPerDay);
  return static_cast<uint32_t>(std::clamp(ms, 0.0, double{kLongestWaitMs}));
}

class TrayHelper {
 public:
  bool Create() {
    refresh_ = platform::RegisterWindowMessage(kMsgTrayRefresh.name);
    close_ = platform::RegisterWindowMessage(kMsgTrayClose.name);
    return window_.Create(kTrayWindowClass, kTrayWindowTitle,
                          [this](uint32_t message, uint64_t, int64_t) { OnMessage(message); });
  }

  void Run() {
    Load();
    // At log-on the program starts with Windows when it shall; started by
    // the program itself, it finds the program's window already there.
    if (schedule_.start_with_windows && platform::FindWindow("", kMainWindowTitle) == 0)
      StartScan();
    while (!closed_ && !InterruptRequested()) {
      const DateTime now = Now();
      if (timed_due_ > 0 && timed_due_ <= now) {
        MarkTimedScanRun(&schedule_);
        StartScan();
        timed_due_ = NextTimedScan(schedule_, now);
        continue;
      }
      const DateTime smart_due = NextSmartScan(schedule_, now);
      if (smart_due > 0 && smart_due <= now) {
        MarkSmartScanRun(&schedule_, now);
        StartScan();
        continue;
      }
      const DateTime next =
          timed_due_ > 0 && (smart_due <= 0 || timed_due_ < smart_due) ? timed_due_ : smart_due;
      MainThread::ProcessPending(WaitUntil(next, now));
    }
    window_.Destroy();
  }

 private:
  void OnMessage(uint32_t message) {
    if (message == refresh_)
      Load();
    else if (message == close_)
      closed_ = true;
  }

  // The schedule from the settings key; the timed scan's moment is fixed
  // then, so that it stays due once its time has passed.
  void Load() {
    schedule_ = ReadTraySchedule();
    timed_due_ = NextTimedScan(schedule_, Now());
  }

  platform::MessageWindow window_;
  uint32_t refresh_ = 0, close_ = 0;
  bool closed_ = false;
  TraySchedule schedule_;
  DateTime timed_due_ = 0;
};

}  // namespace

int RunTrayHelper() {
  if (platform::FindWindow(kTrayWindowClass, kTrayWindowTitle) != 0)
    return 0;
  ResolveFixedFolders();
  CatchInterruptRequests();
  TrayHelper tray;
  if (!tray.Create())
    return 1;
  tray.Run();
  return 0;
}

}  // namespace tav
