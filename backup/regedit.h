// The registry editor as the backup and restore run it: the exports of a
// device's Enum key and driver key ("regedit /s /e FILE KEY"), and their
// import ("regedit /s FILE").
#pragma once

#include <string>
#include <string_view>

namespace tav {

// RunRegedit: starts windows_folder + "regedit.exe" with the command line,
// its window hidden, and waits at most 10 s for it to end. A failure to
// start is logged; the exit code is not read. True when it ended in time.
bool RunRegedit(std::string_view windows_folder, std::string_view command_line);

// The command lines: "/s /e "FILE" "HKEY_LOCAL_MACHINE\KEY"" for an export,
// " /s "FILE"" (with its leading space) for an import.
std::string RegeditExportCommand(std::string_view file, std::string_view machine_key);
std::string RegeditImportCommand(std::string_view file);

}  // namespace tav
