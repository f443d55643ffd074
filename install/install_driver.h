// Installing one downloaded package on the install thread, one installation
// at a time in the whole program, with its statuses reported to the caller's
// callback on the main thread.
#pragma once

#include <string_view>

#include "install/install_status.h"

namespace tav {

// Main thread. Reports status 0 itself, then starts the install thread.
void InstallDriver(std::string_view package_path,
                   const TInstallCallback& callback,
                   void* user_data);

// Main thread, when Windows ends the session: every wait of the running
// installation ends; waits at most 10 s for it to finish.
void ForceFinishInstall();

// A package removed from the list: its file in the downloads folder, its
// ".pre" and ".status".
void DeletePackageFiles(std::string_view package);

}  // namespace tav
