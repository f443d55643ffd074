/*
 * Builds registry editor command lines and runs the editor hidden, waiting a bounded time.
 * RestoreRun's Import depends on these for its imports.
 */
#include "backup/regedit.h"

#include "core/log_engine.h"
#include "platform/process.h"

namespace tav {

namespace {

constexpr uint32_t kRegeditWaitMs = 10000;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

bool RunRegedit(std::string_view windows_folder, std::string_view command_line) {
  // windows_folder must already end with a backslash, because "regedit.exe" is appended directly.
  platform::Process regedit;
  int32_t error = 0;
  if (!regedit.Create(std::string(windows_folder) + "regedit.exe", command_line, "",
                      platform::ShowWindow::kHidden, &error)) {
    XLog::Error("RunRegedit", "CreateProcess fail", error, command_line);
    return false;
  }
  // Returns true only when the process ended within 10000 ms. A timeout is logged and reported as
  // false.
  if (regedit.Wait(kRegeditWaitMs))
    return true;
  XLog::Error("RunRegedit", "Timeout", 0, command_line);
  return false;
}

std::string RegeditExportCommand(std::string_view file, std::string_view machine_key) {
  // Both the file and the full key are quoted, so spaces inside either survive.
  return "/s /e " + Quoted(file) + " " + Quoted("HKEY_LOCAL_MACHINE\\" + std::string(machine_key));
}

std::string RegeditImportCommand(std::string_view file) {
  return " /s " + Quoted(file);
}

}  // namespace tav
