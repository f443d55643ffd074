#include "install/installer_program.h"

#include <chrono>

#include "core/log_engine.h"
#include "core/process_wait.h"
#include "core/text_utils.h"
#include "platform/waitable_event.h"

namespace tav {

bool WaitForProcess(platform::Process& process, bool* main_process_closed) {
  const ProcessWaitEnd end = WaitForProcessOrStop(process, platform::kWaitForever);
  *main_process_closed = end == ProcessWaitEnd::kEnded;
  return end != ProcessWaitEnd::kFailed;
}

bool CreateProcessAndWait(std::string_view command_line,
                          std::string_view folder,
                          bool* main_process_closed,
                          uint32_t* duration_ms) {
  const auto start = std::chrono::steady_clock::now();
  platform::Process process;
  int32_t error = 0;
  if (!process.Create("", command_line, folder, platform::ShowWindow::kNormal, &error)) {
    XLog::Error("CreateProcessAndWait", "CreateProcess fail", error, std::string(command_line));
    return false;
  }
  const bool waited = WaitForProcess(process, main_process_closed);
  *duration_ms = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
  return waited;
}

void InstallExeOrMsiDriver(std::string_view path,
                           std::string_view folder,
                           const TDevice*,
                           bool* main_process_closed,
                           uint32_t* duration_ms) {
  XLog::Log("InstallExeOrMsiDriver", "begin: " + std::string(path));
  const bool msi = EqualsIgnoreCase(ExtractFileExt(path), ".msi");
  const std::string command =
      msi ? "msiexec.exe /i \"" + std::string(path) + "\"" : "\"" + std::string(path) + "\"";
  if (!CreateProcessAndWait(command, folder, main_process_closed, duration_ms))
    XLog::Error("InstallExeOrMsiDriver", "CreateProcessAndWait fail", 0, std::string(path));
}

}  // namespace tav
