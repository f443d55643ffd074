#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

#include "core/main_thread.h"
#include "core/program_stop.h"
#include "ui/main_window_runner.h"
#include "ui/main_window_view.h"
#include "ui/program_pages.h"
#include "ui/wx_main_thread_pump.h"

namespace tav {

namespace {

class TavrolinApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

bool DisplayPresent() {
#ifdef __WXGTK__
  // On GTK, a display counts as present when either variable is set and non-empty.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
#else
  return true;
#endif
}

}  // namespace

bool WindowsAvailable() {
  return DisplayPresent();
}

void RunMainWindow(const MainWindowRunner& without_window) {
  if (!DisplayPresent()) {
    without_window();
    return;
  }
  wxApp::SetInstance(new TavrolinApp);
  int argc = 1;
  char name[] = "Tavrolin";
  char* argv[] = {name, nullptr};
  if (!wxEntryStart(argc, argv)) {
    without_window();
    return;
  }
  wxTheApp->CallOnInit();
  {
    WxMainThreadPump pump;
    MainThread::SetPump(&pump);
    auto* window = new TForm1a(ProgramMainWindowPages());
    window->Show();
    wxTheApp->OnRun();
    MainThread::SetPump(nullptr);
  }
  // Termination is flagged before wx shuts down.
  SetApplicationTerminated();
  wxTheApp->OnExit();
  wxEntryCleanup();
}

}  // namespace tav
