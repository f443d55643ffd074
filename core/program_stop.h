// The program is closing: the stopping flag and the application's end.
// Written by CoreStop and the end of the program (stopping) and by the main
// loop when it ends (terminated); read by every long loop and every worker.
// Both are set once and never cleared in the life of the process.
#pragma once

#include "platform/waitable_event.h"

namespace tav {

// Set by CoreStop; the generate job, the log engine and every long loop stop
// doing work once it is set.
bool IsStopping();
void SetStopping();

// The application's message loop has ended (the framework's "terminated").
bool IsApplicationTerminated();
void SetApplicationTerminated();

// Set as soon as either flag is: a wait that must end when the program
// closes waits on it too.
const platform::WaitableEvent& ProgramClosingEvent();

// Both flags clear again: the state of a new process, for tests that run
// several programs in one process.
void ResetProgramStop();

}  // namespace tav
