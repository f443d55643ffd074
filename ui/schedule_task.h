// The scheduled scan's side outside the program: the log-on start of the
// tray helper ("TavTray.exe" in the program folder) as the task "Tavrolin
// Schedule" of the Task Scheduler (through "Schtasks", run hidden and not
// waited for) or, on Windows XP, as the Run-key value "Tavrolin"; and the
// running tray helper told about changed settings, started, or closed.
#pragma once

#include <string>
#include <string_view>

#include "core/core_hooks.h"
#include "core/settings.h"
#include "platform/process.h"

namespace tav {

inline constexpr std::string_view kScheduleTaskName = "Tavrolin Schedule";
inline constexpr std::string_view kRunKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr std::string_view kRunValue = "Tavrolin";

// The program folder + "TavTray.exe".
std::string TrayHelperPath();
// Schtasks' parameters for creating and for removing the task.
std::string ScheduleCreateParameters(std::string_view tray_path);
std::string ScheduleDeleteParameters();

// Registers (create) or removes the log-on start of the tray helper. When
// the task tool was started and started_tool is given, it receives the tool's
// process (whoever must know when the task exists waits for it).
void SetSchedule(bool create, platform::Process* started_tool = nullptr);

// Any of the scheduled scan, the idle-time scan and the start with Windows.
bool AnyScheduleOn(const RunningSettings& s);

// After General or Schedule Apply: with a schedule on, the log-on start is
// registered and the tray helper reloads its settings ("TavTrayR") or is
// started without taking the focus; with all off, the log-on start is
// removed and a running tray helper is told to close ("TavTrayC"). The
// processes started, for whoever waits for them.
struct TraySyncProcesses {
  platform::Process task_tool;
  platform::Process tray_helper;
};
void SynchroniseTrayHelper(const RunningSettings& s, TraySyncProcesses* started = nullptr);

// The start-up step of main-window creation: the log-on start registered
// when a schedule is on.
void ConnectSchedule(CoreHooks* hooks);

}  // namespace tav
