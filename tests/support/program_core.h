// The program's core started as a test needs it on its virtual PC, and the
// one way to reset the process-wide state between the programs that the
// tests of one executable run.
#pragma once

namespace tav::testing {

// Every process-wide home back to the state of a new process: the main
// thread (this one, serving again, with the platform's loop), the stopping
// and install flags, the start values, the folders, the system facts, the
// core parameters, the settings, the crash reporting switch, the core hooks,
// the language lookup, the drive map, the download slots, the driver lists and
// the transport state. No worker may still run.
void ResetProgramState();

// ResetProgramState, then the folders, the program's parameters and the log
// engine writing into the core work folder, as the program's start makes
// them. The test stops the log at its end (XLog::Stop).
void StartProgramCore();

}  // namespace tav::testing
