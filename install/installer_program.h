// Starting an installer program and waiting for it to end: the least the
// install pipeline needs (the companion, an installer program of a package,
// RunSetupCommand's process). Every wait ends at once when Windows ends the
// session or the program stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace tav {

struct TDevice;

// Starts the command line in folder (empty: the caller's) and waits for the
// process. main_process_closed: false when the wait ended before the
// process did. False when the process could not be started.
bool CreateProcessAndWait(std::string_view command_line,
                          std::string_view folder,
                          bool* main_process_closed,
                          uint32_t* duration_ms);
// Waits for a started process; false when the wait failed.
bool WaitForProcess(platform::Process& process, bool* main_process_closed);

// Runs an installer program (an .exe, or an .msi through msiexec) of a
// package and waits for it to end.
void InstallExeOrMsiDriver(std::string_view path,
                           std::string_view folder,
                           const TDevice* device,
                           bool* main_process_closed,
                           uint32_t* duration_ms);

}  // namespace tav
