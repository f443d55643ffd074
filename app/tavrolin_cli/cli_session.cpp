#include "app/tavrolin_cli/cli_session.h"

#include <utility>

#include "core/core_hooks.h"
#include "core/core_lifecycle.h"
#include "core/core_params.h"
#include "core/folders.h"
#include "core/interrupt_request.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "install/install_hooks.h"
#include "net/form_upload.h"
#include "net/report_hooks.h"
#include "net/upload_thread.h"

namespace tav::cli {

CliSession::CliSession() {
  MainThread::Init();
  CatchInterruptRequests();
  CoreHooks hooks;
  ConnectReports(&hooks);
  ConnectInstallation(&hooks);
  SetCoreHooks(std::move(hooks));
  LoadProductValues();
  ResolveFixedFolders();
  CoreInit(kProductName, GetFolders().work, GetFolders().download, false);
  RunStartupSettingsStep();
}

// A report still on its way may finish before the process ends: its waits
// are bounded, and it must not outlive what it uses.
CliSession::~CliSession() {
  WaitForUploadThreads(kReportWaitMs);
  CoreStop();
}

bool CliSession::Interrupted() {
  return InterruptRequested();
}

bool CliSession::TakeInterrupt() {
  return TakeInterruptRequest();
}

std::string CliSession::LogPath() const {
  return GetFolders().core_work + "program.log";
}

}  // namespace tav::cli
