#include "install/install_driver.h"

#include <exception>
#include <memory>
#include <string>

#include "core/crash_reporter.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/install_state.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "core/text_utils.h"
#include "core/worker_thread.h"
#include "install/install_pipeline.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

// The install thread's fields: what it reports and the answer it got.
struct TInstallThread {
  std::string package;
  TInstallCallback callback;
  void* user_data = nullptr;
  uint8_t last_code = 0;
  uint8_t answer = 0;
  uint64_t total = 0, done = 0;
  bool final_reported = false;

  static bool IsFinal(uint8_t code) {
    return code == isSuccess || code == isSuccessRestart || code >= isCheckAfterRestart;
  }

  // Runs on the main thread: the state changes of the final statuses, then
  // the caller's callback.
  void CallOnMainThread() {
    if (last_code == isSuccessRestart || last_code == isCheckAfterRestart)
      SetRebootSuggested(true);
    if (IsFinal(last_code))
      SetInstallInProgress(false);
    if (callback)
      callback(user_data, last_code, &answer, total, done);
  }

  bool Report(uint8_t code, uint64_t total_value, uint64_t done_value) {
    last_code = code;
    total = total_value;
    done = done_value;
    answer = 0;
    final_reported = final_reported || IsFinal(code);
    if (!MainThread::Synchronize([this] { CallOnMainThread(); })) {
      // The main thread is gone: the program closes.
      if (IsFinal(code))
        SetInstallInProgress(false);
      return true;
    }
    return answer != 0;
  }

  void Execute() {
    try {
      InstallDriverLL(package,
                      [this](uint8_t code, uint64_t t, uint64_t d) { return Report(code, t, d); });
      // When Windows ends the session no final status is reported, yet
      // ForceFinishInstall waits for this flag: without clearing it here it
      // would always wait its full limit and report "Did not wait".
      if (!final_reported) {
        SetInstallInProgress(false);
        MainThread::Wake();
      }
    } catch (const std::exception& e) {
      if (!IsStopping())
        XLog::Error("TInstallThread.Execute", "Common error", 0, e.what());
      // The final status cleared it already, and a next installation may
      // have begun since.
      if (!final_reported)
        SetInstallInProgress(false);
    }
  }
};

void DeleteNamed(const std::string& path) {
  if (!platform::FileExists(path)) {
    XLog::Error("InstallDriver", "Not exists", 0, path);
    return;
  }
  int32_t error = 0;
  if (!platform::DeleteFile(path, &error))
    XLog::Error("InstallDriver", "DeleteFile fail", error, path);
}

}  // namespace

void InstallDriver(std::string_view package_path,
                   const TInstallCallback& callback,
                   void* user_data) {
  if (IsInstallInProgress()) {
    XLog::Error("InstallDriver", "IsInstallInProgressVar");
    return;
  }
  SetForceStopWaiting(false);
  uint8_t answer = 0;
  if (callback) {
    callback(user_data, isPreparing, &answer, 0, 0);
    if (answer != 0) {
      callback(user_data, isCancelled, &answer, 0, 0);
      return;
    }
  }
  auto thread = std::make_shared<TInstallThread>();
  thread->package = ExtractFileName(package_path);
  thread->callback = callback;
  thread->user_data = user_data;
  SetInstallInProgress(true);
  std::string error;
  const WorkerHandle worker = StartWorker(
      "TInstallThread", [thread](const StopToken&) { thread->Execute(); }, &error);
  if (!worker) {
    XLog::Error("InstallDriver", "CreateThread fail", 0, error);
    SetInstallInProgress(false);
  }
}

void ForceFinishInstall() {
  XLog::Log("ForceFinishInstall", "begin");
  SetForceStopWaiting(true);
  uint32_t waited = 0;
  while (IsInstallInProgress()) {
    MainThread::ProcessPending(100);
    waited += 100;
    XLog::Flush();
    if (waited > 10000) {
      XLog::Error("ForceFinishInstall", "Did not wait");
      XLog::Flush();
      return;
    }
  }
  XLog::Log("ForceFinishInstall", "success");
  XLog::Flush();
}

void DeletePackageFiles(std::string_view package) {
  const std::string file = ExtractFileName(package);
  const size_t underscore = file.find('_');
  const std::string name = underscore == std::string::npos ? file : file.substr(underscore + 1);
  DeleteNamed(GetFolders().download + name);
  DeleteNamed(GetFolders().core_work + name + ".pre");
  DeleteNamed(GetFolders().core_work + name + ".status");
}

}  // namespace tav
