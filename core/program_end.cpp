#include "core/program_end.h"

#include <cstdlib>

#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "core/worker_thread.h"

namespace tav {

namespace {

void EndProgramAtExit() {
  EndProgram();
}

}  // namespace

void ArmProgramEnd() {
  // Each registration runs before the destruction of every static object
  // made before it, so the latest one is the one that matters.
  std::atexit(EndProgramAtExit);
}

void EndProgram() {
  if (RunningWorkers() > 0 || XLog::IsCreated()) {
    MainThread::Shutdown();
    SetStopping();
  }
  // Also joins the threads of workers that have ended already.
  if (!StopWorkers(kWorkerStopWaitMs)) {
    XLog::Error("EndProgram", "Workers still running", 0, RunningWorkerNames());
    XLog::Stop();
    std::_Exit(EXIT_FAILURE);
  }
  XLog::Stop();
}

}  // namespace tav
