// The main window's pages that other parts of the program build: the
// Settings page over its three sub-pages, and the feedback form in a modal
// dialog over the window. The main window's tests use its placeholder pages.
#pragma once

#include "ui/main_window_view.h"

namespace tav {

MainWindowPages ProgramMainWindowPages();

}  // namespace tav
