#include "tests/support/program_core.h"

#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"

namespace tav::testing {

void StartProgramCore() {
  MainThread::Init();
  GetFolders() = Folders();
  ResolveFixedFolders();
  InitParams("Tavrolin", "", "", false);
  XLog::Init(GetFolders().core_work);
}

}  // namespace tav::testing
