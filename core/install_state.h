// The install pipeline's process-wide flags. Written on the main thread by
// the install pipeline and by ForceFinishInstall (Windows ends the session);
// read by the install thread, its waits, and the start of uploads.
#pragma once

#include "platform/waitable_event.h"

namespace tav {

// IsInstallInProgressVar: an install thread has been started and has not
// reported its final status.
bool IsInstallInProgress();
void SetInstallInProgress(bool value);

// The cancel flag of the running installation ("CancelScanning" in the log):
// set by the user interface's answer or by the pipeline itself.
bool InstallCancelled();
void SetInstallCancelled(bool value);

// Set when Windows ends the session during an installation: every wait of
// the installation and the start of new uploads stop at once. The install
// pipeline clears it when an installation begins.
bool ForceStopWaiting();
void SetForceStopWaiting(bool value);
// Set while ForceStopWaiting is: the waits of an installation wait on it.
const platform::WaitableEvent& ForceStopWaitingEvent();

// Set by the statuses 7 and 9 (on the main thread); the main window reads
// it when it closes, the command line when its installs are done.
bool RebootSuggested();
void SetRebootSuggested(bool value);

// Every flag clear (tests that run several programs in one process).
void ResetInstallState();

}  // namespace tav
