/*
 * Starts a driver installer and waits for it. An exe starts directly, and an msi starts through
 * msiexec /i from the system folder. When the direct start fails and Windows is not ending the
 * session, the same file is tried again through shell execute. Both starters switch WOW64
 * redirection off only around the start itself and run the program in its own folder. The process
 * is then handed to WaitForProcess along with the extra process name, and the time spent on both
 * attempts is returned.
 */
#include "install/installer_program.h"

#include "core/file_bytes.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/system_error.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "install/install_device.h"
#include "install/installer_wait.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace tav {

namespace {

// Gives the system's message followed by the code in parentheses.
std::string ErrorPart(int32_t code) {
  return SysErrorMessage(code) + " (" + std::to_string(code) + ")";
}

// File-system redirection off around a start in the Windows folder, so
// that a 32-bit program on 64-bit Windows starts the real system program.
class RedirectionOff {
 public:
  // Switched off only for a 32-bit program on 64-bit Windows starting something inside the Windows
  // folder. The destructor restores it only when it was switched off.
  explicit RedirectionOff(std::string_view path) {
    if (IsWow64() && InWindowsFolder(path)) {
      saved_ = XFile::DisableWow64Redirection();
      active_ = true;
    }
  }
  ~RedirectionOff() {
    if (active_)
      XFile::RevertWow64Redirection(saved_);
  }

 private:
  void* saved_ = nullptr;
  bool active_ = false;
};

// "-overall -overwrite" when a readme beside the installer asks for it.
std::string ProgramParameters(std::string_view path) {
  // autorun.exe never gets parameters.
  if (EqualsIgnoreCase(ExtractFileName(path), "autorun.exe"))
    return {};
  const std::string readme = ExtractFilePath(path) + "readme.txt";
  std::string text;
  if (!platform::FileExists(readme) || !ReadFileBytes(readme, &text))
    return {};
  // The readme must sit in the installer's folder. "-OVERWRITE" is matched with a case-sensitive
  // search.
  return text.find("-OVERWRITE") != std::string::npos ? "-overall -overwrite" : "";
}

}  // namespace

std::string ExtraProcessName(const TDevice* device) {
  if (!device)
    return {};
  // AMD or ATI vendors, or " Radeon " with its spaces in the name or description, get an extra
  // process name for WaitForProcess.
  if (device->vendor == "AMD" || device->vendor == "ATI" ||
      device->name.find(" Radeon ") != std::string::npos ||
      device->description.find(" Radeon ") != std::string::npos) {
    return "installmanagerapp.exe";
  }
  return {};
}

bool CreateProcessAndWait(std::string_view path,
                          std::string_view parameters,
                          bool stop_if_no_windows,
                          bool* main_process_closed,
                          bool track_children,
                          std::string_view installer_folder,
                          std::string_view extra_process_name) {
  XLog::Log("CreateProcessAndWait: begin: Path=" + std::string(path) +
                ", Param=" + std::string(parameters),
            "");
  // The path is quoted so that spaces survive, and the parameters follow after one space.
  std::string command_line = "\"" + std::string(path) + "\"";
  if (!parameters.empty())
    command_line += " " + std::string(parameters);
  platform::Process process;
  int32_t error = 0;
  bool started = false;
  {
    const RedirectionOff redirection(path);
    // Started detached, at high priority, with the installer's folder, minus its trailing
    // backslash, as working folder.
    started = process.Create(
        "", command_line, ExcludeTrailingBackslash(ExtractFilePath(path)),
        platform::ShowWindow::kNormal,
        platform::Process::kDetachedProcess | platform::Process::kHighPriorityClass, &error);
  }
  if (!started) {
    XLog::Error("CreateProcessAndWait: CreateProcess fail: " + ErrorPart(error) + " for " +
                    std::string(path),
                "");
    // False only when the process never started. Once it starts, the result is true whatever the
    // installer did.
    return false;
  }
  WaitForProcess(process, process.Id(), stop_if_no_windows, main_process_closed, track_children,
                 installer_folder, extra_process_name);
  return true;
}

bool ShellExecuteAndWait(std::string_view path,
                         std::string_view parameters,
                         bool stop_if_no_windows,
                         bool* main_process_closed,
                         bool track_children,
                         std::string_view installer_folder,
                         std::string_view extra_process_name) {
  XLog::Log("ShellExecuteAndWait: begin: Path=" + std::string(path) +
                ", Param=" + std::string(parameters),
            "");
  const std::string for_path = " for " + std::string(path);
  platform::Process process;
  int32_t error = 0;
  bool executed = false;
  {
    const RedirectionOff redirection(path);
    executed = platform::ShellExecute("open", path, parameters,
                                      ExcludeTrailingBackslash(ExtractFilePath(path)),
                                      platform::ShowWindow::kNormal, &process, &error);
  }
  if (!executed) {
    XLog::Error("ShellExecuteAndWait: ShellExecuteEx fail: " + ErrorPart(error) + for_path, "");
    return false;
  }
  // With no process handle there is nothing to wait on, and the start still counts as a success.
  if (!process.IsValid()) {
    XLog::Error("ShellExecuteAndWait: lpExecInfo.hProcess = 0: " + ErrorPart(error) + for_path, "");
    return true;
  }
  // A missing id is only logged, and the wait still gets the process.
  if (process.Id() == 0)
    XLog::Error("ShellExecuteAndWait: GetProcessId fail: " + ErrorPart(error) + for_path, "");
  WaitForProcess(process, process.Id(), stop_if_no_windows, main_process_closed, track_children,
                 installer_folder, extra_process_name);
  return true;
}

bool InstallExeOrMsiDriver(std::string_view path,
                           std::string_view installer_folder,
                           const TDevice* device,
                           bool* main_process_closed,
                           uint32_t* duration_ms) {
  const std::string file(path);
  XLog::Log("InstallExeOrMsiDriver: begin: FName=" + file, "");
  if (!platform::FileExists(file)) {
    XLog::Error("InstallExeOrMsiDriver: File not found: " + file, "");
    return false;
  }
  const uint64_t start = platform::GetTickCount64();
  *main_process_closed = true;
  const std::string extra = ExtraProcessName(device);
  const bool msi = ToLowerAscii(ExtractFileExt(file)) == ".msi";
  const std::string parameters = msi ? std::string() : ProgramParameters(file);
  bool ok = msi ? CreateProcessAndWait(GetFolders().system + "msiexec.exe", " /i \"" + file + "\"",
                                       true, main_process_closed, true, installer_folder, extra)
                : CreateProcessAndWait(file, parameters, true, main_process_closed, true,
                                       installer_folder, extra);
  // The shell fallback runs only after a failed direct start and only while Windows is not ending.
  // It resets the flag so the first attempt leaves no trace.
  if (!ok && !ForceStopWaiting()) {
    XLog::Error("InstallExeOrMsiDriver: CreateProcessAndWait failed", "");
    *main_process_closed = true;
    ok = ShellExecuteAndWait(file, parameters, true, main_process_closed, true, installer_folder,
                             extra);
    if (!ok)
      XLog::Error("InstallExeOrMsiDriver: ShellExecuteAndWait failed", "");
  }
  *duration_ms = static_cast<uint32_t>(platform::GetTickCount64() - start);
  return ok;
}

}  // namespace tav
