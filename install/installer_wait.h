// The wait for a vendor installer: the main process, then the processes that
// belong to the installation (its children, programs started from the
// installer's folders, installer processes that services start), until
// they have all ended, no window has been seen for a while, the user
// cancels, Windows ends the session, the program closes, or the time is up.
// Runs on the install thread; reports status 4 at every poll.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tav {

// The processes of one wait.
struct TrackedProcesses {
  std::vector<uint32_t> ids;                   // the tracked set, main process first
  std::set<uint32_t> folder_checked;           // compared with the installer folders once
  std::vector<std::string> installer_folders;  // lower case, ending in "\"
  bool Has(uint32_t pid) const;
};

// True when the main process ended. main_process_closed: false when the
// wait ended without it; unchanged when the user cancelled.
bool WaitForProcess(platform::Process& process,
                    uint32_t pid,
                    bool stop_if_no_windows,
                    bool* main_process_closed,
                    bool track_children,
                    std::string_view installer_folder,
                    std::string_view extra_process_name);

void WaitForChildProcessesEx(TrackedProcesses& tracked,
                             bool stop_if_no_windows,
                             std::string_view extra_process_name,
                             uint32_t main_pid);

// Adopts new processes of the installation; true when one was adopted or
// matched an installer folder.
bool CollectChildren(TrackedProcesses& tracked,
                     uint32_t main_pid,
                     std::string_view extra_process_name);

// Accepts a process id unless it was adopted before with another start
// time (the id was reused); remembers it.
bool CheckParent(uint32_t pid);

// Whether a tracked process still runs; last_visible_tick becomes the tick
// count when one of them shows a usable window.
bool IsThereAnyRunningProcess(const TrackedProcesses& tracked, uint64_t* last_visible_tick);

// A usable window of the process: visible, not a top-most transparent
// overlay, at least 100 x 100 pixels, on a monitor. System processes (in
// the Windows folder, except msiexec) never count.
bool IsThereVisibleWindows(uint32_t pid);

// A path in the Windows folder, in its drive or its device form.
bool InWindowsFolder(std::string_view path);

}  // namespace tav
