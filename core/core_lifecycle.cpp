/*
 * Runs the process-wide start and stop. CoreInit stores parameters and folders, moves to the
 * program's folder and starts the log on every call. Then, once per process, it logs the start
 * line, checks for helper files and runs the registered start hooks. CoreStop logs the stop line,
 * raises the stopping flag, stops the log, ends the main thread's service and waits a bounded time
 * for the workers.
 */
#include "core/core_lifecycle.h"

#include <atomic>

#include "core/build_stamp.h"
#include "core/core_hooks.h"
#include "core/core_params.h"
#include "core/date_time.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/privileges.h"
#include "core/program_start.h"
#include "core/program_stop.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "core/worker_thread.h"
#include "platform/file_system.h"
#include "platform/shell_folders.h"

namespace tav {

namespace {

// An unregistered hook is an empty function and is skipped.
void RunHook(const std::function<void()>& hook) {
  if (hook)
    hook();
}

}  // namespace

std::string ProgramLifeLine(std::string_view what) {
  return "-----PROGRAM " + std::string(what) + " " + std::string(kBuildStamp) + " " +
         std::to_string(GetOsCode()) + "_" + BoolToStr(IsWow64()) + " -----";
}

void CoreInit(std::string_view product_name,
              std::string_view work_override,
              std::string_view drivers_override,
              bool send_statistics) {
  InitParams(product_name, work_override, drivers_override, send_statistics);
  // The file checks below use bare names, so they depend on this directory.
  platform::SetCurrentDirectory(ExtractFilePath(platform::GetModuleFileName()));
  XLog::Init(GetFolders().core_work);
  // A true result means an earlier call got past this point, so the steps below run once.
  if (MarkCoreInitialised())
    return;

  XLog::Log(ProgramLifeLine("STARTED"), DateTimeToStr(Now(), UserFormatSettings()));
  if (IsWow64() && !platform::FileExists("stub64.exe")) {
    XLog::Error("Driver.CoreInit", "stub64.exe was not found");
  }
  if (!platform::FileExists("7z.dll"))
    XLog::Error("Driver.CoreInit", "7z.dll was not found");
  RunHook(GetCoreHooks().load_device_api);
  XSettings::GetDebugPrivilege();
  RunHook(GetCoreHooks().after_reboot_check);
  RunHook(GetCoreHooks().resend_install_statistics);
}

void CoreStop() {
  XLog::Log(ProgramLifeLine("STOPPED"), DateTimeToStr(Now(), UserFormatSettings()));
  SetStopping();
  XLog::Stop();
  // The program ends: the workers' reports are answered as not run, and the
  // workers, which read the stopping flag, end before anything they use.
  MainThread::Shutdown();
  StopWorkers(kWorkerStopWaitMs);
}

}  // namespace tav
