/*
 * Runs the program's main window without a display. A message window with the main window's class
 * and title receives the uninstall, restore and start messages. The install ping runs, then the
 * main thread's loop turns until an uninstall message or Ctrl-C. After that the window and its
 * steps are torn down and the program is marked terminated.
 */
#include "app/tavrolin/headless_main_window.h"

#include <cstdio>

#include "core/inter_process_names.h"
#include "core/interrupt_request.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "core/windowed_mode.h"
#include "net/install_ping.h"
#include "platform/window_messages.h"

namespace tav {

void RunHeadlessMainWindow() {
  const MainWindowMessages messages = MainWindowCreationSteps();
  platform::MessageWindow window;
  bool closed = false;
  // Only the uninstall message ends the loop; restore and start are only logged.
  window.Create("TForm1a", kMainWindowTitle, [&](uint32_t message, uint64_t, int64_t) {
    if (message == messages.uninstall) {
      XLog::Log("TForm1a.WndProc", "Uninstall message: closing");
      closed = true;
    } else if (message == messages.restore) {
      XLog::Log("TForm1a.WndProc", "Restore message");
    } else if (message == messages.start) {
      XLog::Log("TForm1a.WndProc", "Start message");
    }
  });
  // The window's start-up ends with the install ping, on this thread.
  SendInstallStat();
  CatchInterruptRequests();
  std::fprintf(stderr,
               "Tavrolin is running without its window (no display, or a build without one).\n"
               "Ctrl-C or \"tavrolin /uninstall\" closes it.\n");
  // closed is set from the window's callback, so the loop stops after the uninstall message is
  // dispatched or an interrupt is requested.
  MainThread::RunLoop([&] { return closed || InterruptRequested(); });
  window.Destroy();
  MainWindowDestroySteps();
  SetApplicationTerminated();
}

}  // namespace tav
