// The windowed mode's main window: the program's window where this build
// has one and a display is present; otherwise the given stand-in (the
// window-less main window) runs in its place.
#pragma once

#include "core/windowed_mode.h"

namespace tav {

void RunMainWindow(const MainWindowRunner& without_window);

// This build shows windows and a display is there to show them on.
bool WindowsAvailable();

}  // namespace tav
