#include "ui/wx_pending_messages.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "core/main_thread.h"

namespace tav {

namespace {

bool g_inside = false;

void ProcessPendingWindowMessages() {
  if (g_inside)
    return;
  g_inside = true;
  MainThread::ProcessPending(0);
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    loop->YieldFor(wxEVT_CATEGORY_ALL);
  else if (wxTheApp)
    wxTheApp->ProcessPendingEvents();
  g_inside = false;
}

}  // namespace

ProcessMessagesHook WxPendingMessagesHook() {
  return ProcessPendingWindowMessages;
}

void WaitServingWindow(uint32_t milliseconds) {
  if (milliseconds == 0)
    return;
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.ScheduleExit(); });
  timer.StartOnce(static_cast<int>(milliseconds));
  loop.Run();
}

}  // namespace tav
