/*
 * Gives tests a fresh program core. Every process-wide state named in the includes is reset. Then
 * the fixed folders, the parameters and the log engine are set up as at the program's start, in
 * that order.
 */
#include "tests/support/program_core.h"

#include <gtest/gtest.h>

#include "core/core_hooks.h"
#include "core/core_params.h"
#include "core/crash_reporter.h"
#include "core/drive_map.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/language_text.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/main_window_handle.h"
#include "core/program_start.h"
#include "core/program_stop.h"
#include "core/settings.h"
#include "core/system_facts.h"
#include "core/worker_thread.h"
#include "drivers/download_slots.h"
#include "drivers/process_driver_lists.h"
#include "net/transport_state.h"

namespace tav::testing {

void ResetProgramState() {
  // A worker that still runs is reported by name as a test failure, but the reset goes on.
  EXPECT_EQ(RunningWorkers(), 0) << "still running: " << RunningWorkerNames();
  MainThread::Init();
  MainThread::Restart();
  MainThread::SetPump(nullptr);
  ResetProgramStop();
  ResetInstallState();
  SetMainWindowHandle(0);
  ResetProgramStart();
  ResetFolders();
  ResetSystemFacts();
  ResetCoreParams();
  ResetSettings();
  ResetCrashReporting();
  ForgetDebugLogMode();
  SetCoreHooks({});
  SetLanguageLookup({});
  DriveMap::Invalidate();
  DownloadSlots::Reset();
  ForgetDriverLists();
  ResetTransportState();
}

void StartProgramCore() {
  ResetProgramState();
  // Folders come first because the log engine below writes into GetFolders().core_work.
  ResolveFixedFolders();
  InitParams("Tavrolin", "", "", false);
  XLog::Init(GetFolders().core_work);
}

}  // namespace tav::testing
