// A build without a windowing toolkit: the stand-in runs.
#include "ui/main_window_runner.h"

namespace tav {

void RunMainWindow(const MainWindowRunner& without_window) {
  without_window();
}

bool WindowsAvailable() {
  return false;
}

}  // namespace tav
