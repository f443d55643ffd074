#include "ui/schedule_task.h"

#include "core/folders.h"
#include "core/inter_process_names.h"
#include "core/log_engine.h"
#include "platform/error_text.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/window_messages.h"

namespace tav {

namespace {

constexpr std::string_view kRoutine = "SetSchedule";

bool IsWindowsXp() {
  platform::OsVersionInfo version;
  return platform::GetVersionInfo(&version) && version.major == 5;
}

void LogRunKeyError(std::string_view prefix, int32_t error) {
  XLog::Error(kRoutine, std::string(prefix) + platform::SystemErrorMessage(error), error);
}

void RegisterRunValue(const std::string& tray_path) {
  platform::RegistryKey run;
  int32_t error = run.Create(platform::RegRoot::kCurrentUser, kRunKey);
  platform::RegValue existing;
  if (error == 0 && run.QueryValue(kRunValue, &existing) == 0)
    return;
  if (error == 0)
    error = run.SetValue(kRunValue, platform::RegValue::String(tray_path));
  if (error != 0)
    LogRunKeyError("Common error: ", error);
}

void RemoveRunValue() {
  platform::RegistryKey run;
  if (run.Open(platform::RegRoot::kCurrentUser, kRunKey, platform::RegAccess::kAll) != 0)
    return;
  platform::RegValue existing;
  if (run.QueryValue(kRunValue, &existing) != 0)
    return;
  if (const int32_t error = run.DeleteValue(kRunValue); error != 0)
    LogRunKeyError("Common error 2: ", error);
}

}  // namespace

std::string TrayHelperPath() {
  return GetFolders().program + std::string(kTrayProgram);
}

std::string ScheduleCreateParameters(std::string_view tray_path) {
  return "/Create /TN \"" + std::string(kScheduleTaskName) + "\" /TR \"\\\"" +
         std::string(tray_path) + "\\\"\" /SC ONLOGON /RL HIGHEST /F";
}

std::string ScheduleDeleteParameters() {
  return " /Delete /TN \"" + std::string(kScheduleTaskName) + "\" /F";
}

void SetSchedule(bool create, platform::Process* started_tool) {
  const std::string tray = TrayHelperPath();
  if (IsWindowsXp()) {
    if (create)
      RegisterRunValue(tray);
    else
      RemoveRunValue();
    return;
  }
  // The tool's outcome is not checked: a task that could not be made or
  // removed changes nothing for the program.
  platform::ShellExecute("open", "Schtasks",
                         create ? ScheduleCreateParameters(tray) : ScheduleDeleteParameters(), "",
                         platform::ShowWindow::kHidden, started_tool);
}

bool AnyScheduleOn(const RunningSettings& s) {
  return s.s_enable || s.s_smart_scan || s.start_with_windows;
}

void SynchroniseTrayHelper(const RunningSettings& s, TraySyncProcesses* started) {
  const platform::WindowHandle tray = platform::FindWindow("", kTrayWindowTitle);
  if (AnyScheduleOn(s)) {
    SetSchedule(true, started ? &started->task_tool : nullptr);
    if (tray != 0) {
      platform::PostMessage(tray, platform::RegisterWindowMessage(kMsgTrayRefresh.name),
                            kMsgTrayRefresh.wparam, 0);
    } else {
      platform::ShellExecute("open", TrayHelperPath(), "", GetFolders().program,
                             platform::ShowWindow::kNoActivate,
                             started ? &started->tray_helper : nullptr);
    }
    return;
  }
  SetSchedule(false, started ? &started->task_tool : nullptr);
  if (tray != 0) {
    platform::PostMessage(tray, platform::RegisterWindowMessage(kMsgTrayClose.name),
                          kMsgTrayClose.wparam, 0);
  }
}

void ConnectSchedule(CoreHooks* hooks) {
  hooks->register_startup_task = [] { SetSchedule(true); };
}

}  // namespace tav
