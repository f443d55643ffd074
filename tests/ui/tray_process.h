// The tray helper as the tests run it on a virtual PC: the program it starts
// replaced by a script that records its arguments, and the helper closed
// through its window at the end.
#pragma once

#include <string>

#include "platform/process.h"
#include "platform/window_messages.h"
#include "tests/support/temp_machine.h"

namespace tav::testing {

// Replaces the PC's "Tavrolin.exe" by a script that appends its arguments
// as a line to the returned host file.
std::string RecordProgramStarts(const TempMachine& pc);
// The recorded lines once at least count are there, or as they are after
// timeout_ms.
std::vector<std::string> ProgramStarts(const std::string& record, size_t count, int timeout_ms);

// The window "TavTray" of class "TForm1", once it exists (0 after timeout_ms).
platform::WindowHandle WaitForTrayWindow(int timeout_ms = 20000);
// Posts "TavTrayC" to the helper's window and waits for the process to end.
bool CloseTrayHelper(platform::Process& tray);

}  // namespace tav::testing
