/*
 * Runs the windowed program. RunWindowedMode records the start switch. If an instance already
 * holds the instance mutex, it hands over to that instance; otherwise it takes the mutex,
 * announces the installation and runs the main window. MainWindowCreationSteps registers the
 * window messages, runs folders, core, crash reporting and settings in that order, then acts on
 * the loaded settings. MainWindowDestroySteps removes the scratch list and stops the core.
 */
#include "core/windowed_mode.h"

#include "core/core_hooks.h"
#include "core/core_lifecycle.h"
#include "core/core_params.h"
#include "core/crash_reporter.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/inter_process_names.h"
#include "core/log_engine.h"
#include "core/program_start.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/window_messages.h"

namespace tav {

namespace {

uint32_t Register(const RegisteredMessage& m) {
  return platform::RegisterWindowMessage(m.name);
}

void StartTrayProgramIfNeeded() {
  // If a tray window is already on screen, the tray program is not started again.
  if (platform::FindWindow("", kTrayWindowTitle) != 0)
    return;
  const std::string tray = GetFolders().program + std::string(kTrayProgram);
  if (platform::FileExists(tray)) {
    platform::ShellExecute("open", tray, "", GetFolders().program, platform::ShowWindow::kNormal);
  }
}

}  // namespace

MainWindowMessages MainWindowCreationSteps() {
  MainWindowMessages messages;
  messages.restore = Register(kMsgRestore);
  messages.uninstall = Register(kMsgUninstall);
  messages.tray_refresh = Register(kMsgTrayRefresh);
  messages.tray_close = Register(kMsgTrayClose);
  messages.start = Register(kMsgStart);
  // Folders are resolved before CoreInit, which takes the work and download folders; settings are
  // read only after both.
  ResolveFixedFolders();
  CoreInit(kProductName, GetFolders().work, GetFolders().download, false);
  ConfigureCrashReporting();
  RunStartupSettingsStep();
  const RunningSettings& s = GetRunningSettings();
  // The startup-task hook is called when any of these three settings is on, and only if a hook is
  // installed.
  if (s.s_enable || s.s_smart_scan || s.start_with_windows) {
    if (const auto& hook = GetCoreHooks().register_startup_task)
      hook();
  }
  if (s.s_enable)
    StartTrayProgramIfNeeded();
  // Whenever start-with-Windows is on, the start switch becomes "/START", whatever the command
  // line gave.
  if (s.start_with_windows)
    SetStartSwitch("/START");
  return messages;
}

void MainWindowDestroySteps() {
  XLog::Log("TForm1a.FormDestroy", "begin");
  const std::string scratch = GetFolders().work + "SetupFiles.txt";
  if (platform::FileExists(scratch))
    XFile::DeleteFile(scratch);
  CoreStop();
}

void RunWindowedMode(std::string_view first_argument, const MainWindowRunner& run_main_window) {
  // The first argument is trimmed and uppercased, so " /start " matches "/START".
  SetStartSwitch(ToUpperAscii(Trim(first_argument)));
  if (platform::NamedMutex::Exists(kInstanceMutex)) {
    const platform::WindowHandle running = platform::FindWindow("", kMainWindowTitle);
    // If the mutex exists but no main window is found, this process ends without doing anything.
    if (running == 0)
      return;
    platform::PostMessage(running, Register(kMsgRestore), kMsgRestore.wparam, 0);
    // The start message follows the restore message after 500 ms, and only when this run's switch
    // is /START.
    platform::Sleep(500);
    if (StartSwitch() == "/START") {
      platform::PostMessage(running, Register(kMsgStart), kMsgStart.wparam, 0);
    }
    return;
  }
  // Held until the process ends.
  static platform::NamedMutex instance;
  instance.Create(kInstanceMutex);
  // The installed broadcast goes to all top-level windows; then the installed message is posted to
  // each companion window found by its title.
  platform::BroadcastMessage(Register(kMsgInstalledBroadcast), kMsgInstalledBroadcast.wparam, 0);
  const uint32_t installed = Register(kMsgInstalled);
  for (std::string_view title : kCompanionTitles) {
    if (const platform::WindowHandle w = platform::FindWindow("", title)) {
      platform::PostMessage(w, installed, kMsgInstalled.wparam, 0);
    }
  }
  // Only the first instance reaches this call, after it has taken the instance mutex.
  run_main_window();
}

}  // namespace tav
