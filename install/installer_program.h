// Starting a vendor installer (a program, or an .msi through msiexec) and
// waiting until the installation it starts is finished (installer_wait.h).
// Used by the install pipeline for installer packages, and for the
// companion and RunSetupCommand's process of the INF installation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

struct TDevice;

// Runs the installer of a package and waits for it: an .msi through the
// system's msiexec, a program directly, falling back to the shell once
// when it cannot be started. installer_folder: the folder the package was
// extracted to (empty for a plain installer). True when the last start
// succeeded.
bool InstallExeOrMsiDriver(std::string_view path,
                           std::string_view installer_folder,
                           const TDevice* device,
                           bool* main_process_closed,
                           uint32_t* duration_ms);

// Starts the program (its own folder current, high priority) and waits:
// true once it was started; how the wait ended goes to main_process_closed.
bool CreateProcessAndWait(std::string_view path,
                          std::string_view parameters,
                          bool stop_if_no_windows,
                          bool* main_process_closed,
                          bool track_children,
                          std::string_view installer_folder,
                          std::string_view extra_process_name);
// The same through the shell's "open"; true when the shell call succeeded.
bool ShellExecuteAndWait(std::string_view path,
                         std::string_view parameters,
                         bool stop_if_no_windows,
                         bool* main_process_closed,
                         bool track_children,
                         std::string_view installer_folder,
                         std::string_view extra_process_name);

// "installmanagerapp.exe" for an AMD/ATI or Radeon device, else empty.
std::string ExtraProcessName(const TDevice* device);

}  // namespace tav
