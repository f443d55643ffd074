// The program's core started as a test needs it on its virtual PC.
#pragma once

namespace tav::testing {

// The main-thread dispatcher, the folders, the program's parameters and the
// log engine writing into the core work folder, as the program's start makes
// them. The test stops the log at its end (XLog::Stop).
void StartProgramCore();

}  // namespace tav::testing
