// The commands of tavrolin-cli; each returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace tav::cli {

using Arguments = std::vector<std::string>;

// Exit codes as delete-backups, devices, download, install, restore-point and restore use them: 2
// for bad arguments, 1 for a failure or an unknown name, 130 after Ctrl-C, and 0 otherwise.
int RunBackupCommand(const Arguments& args);
int RunBackupsCommand(const Arguments& args);
int RunDeleteBackupsCommand(const Arguments& args);
int RunDevicesCommand(const Arguments& args);
int RunDownloadCommand(const Arguments& args);
int RunInstallCommand(const Arguments& args);
int RunRestorePointCommand(const Arguments& args);
int RunListCommand(const Arguments& args);
int RunRestoreCommand(const Arguments& args);
int RunScanCommand(const Arguments& args);
int RunUpdateCommand(const Arguments& args);

}  // namespace tav::cli
