// The user asked, from outside the program, that it end: Ctrl-C or a
// termination signal. Written by the signal handler that the command-line
// program and the window-less main window install; read by their main loops,
// which the handler wakes.
#pragma once

namespace tav {

// Installs the handler for Ctrl-C and termination signals.
void CatchInterruptRequests();
bool InterruptRequested();
// Whether a request came since the last take, clearing it: a run that asks
// before it stops (the backup's Cancel) takes each Ctrl-C once.
bool TakeInterruptRequest();

}  // namespace tav
