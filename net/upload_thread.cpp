/*
 * Runs each report on its own named worker, which holds a shared pointer to its TUploadThread, so
 * the object lives until Execute returns. Execute posts the snapshot, or a record, from the core
 * work folder as a form file. A record is then marked "Upload" = 0 in its INI file; when that
 * write fails it is retried once after a second.
 */
#include "net/upload_thread.h"

#include <exception>

#include "core/core_params.h"
#include "core/file_bytes.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/program_stop.h"
#include "core/worker_thread.h"
#include "net/form_upload.h"
#include "net/service_hosts.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

namespace {

constexpr std::string_view kExecute = "TUploadThread.Execute";

std::string WorkPath(std::string_view name) {
  return GetFolders().core_work + std::string(name);
}

}  // namespace

void TUploadThread::StartSnapshot() {
  Start(Kind::kSnapshot, "Snapshot.ini");
}

void TUploadThread::StartStatistics(std::string record_file) {
  Start(Kind::kStatistics, std::move(record_file));
}

void TUploadThread::Start(Kind kind, std::string record_file) {
  // Once Start returns, the lambda's copy is the only owner of the object.
  auto thread = std::make_shared<TUploadThread>(kind, std::move(record_file));
  std::string error;
  // When no worker can start, the report is only logged, never sent.
  if (!StartWorker(
          kWorkerName, [thread](const StopToken&) { thread->Execute(); }, &error))
    XLog::Error("TUploadThread.Start", "CreateThread fail", 0, error);
}

void TUploadThread::Execute() {
  try {
    if (kind_ == Kind::kSnapshot) {
      SendSnapshot();
    } else {
      SendStatistics();
    }
  } catch (...) {
    // The snapshot swallows every error; a record's other errors are logged.
    if (kind_ == Kind::kStatistics)
      XLog::Error(kExecute, "Common error", 0, WorkPath(record_file_));
  }
}

void TUploadThread::SendSnapshot() {
  // Only the snapshot is skipped while the program ends; a record is still sent and marked.
  if (IsApplicationTerminated())
    return;
  const std::string path = WorkPath(record_file_);
  std::string content;
  // A missing or unreadable snapshot is dropped without a log line.
  if (!platform::FileExists(path) || !ReadFileBytes(path, &content))
    return;
  PostFormFile(DownloadHost(), "/rpc/sendsnapshot", "snapshot_file", record_file_,
               std::move(content));
}

void TUploadThread::SendStatistics() {
  const std::string path = WorkPath(record_file_);
  std::string content;
  // An unreadable record is logged and stays unmarked, so it is tried again at a later start.
  if (!ReadFileBytes(path, &content)) {
    XLog::Error(kExecute, "Common error", 0, path);
    return;
  }
  // A POST that fails leaves "Upload" = 1: the record goes again at the next start.
  if (tav::SendStatistics() && !PostFormFile(ServiceHost(), "/rpc/senddriverstats", "file",
                                             record_file_, std::move(content))) {
    return;
  }
  TMemIniFile record(path);
  record.WriteInteger("Settings", "Upload", 0);
  int32_t error = 0;
  if (record.UpdateFile(&error))
    return;
  XLog::Error(kExecute, "Ini.UpdateFile fail", error, path);
  // A single retry; a second failure is only logged and the record stays marked for upload.
  platform::Sleep(1000);
  if (!record.UpdateFile(&error))
    XLog::Error(kExecute, "Ini.UpdateFile fail 2", error, path);
}

int UploadThreadCount() {
  // Counts the running workers by their shared name.
  return RunningWorkers(TUploadThread::kWorkerName);
}

bool WaitForUploadThreads(uint32_t timeout_ms) {
  return WaitForWorkers(TUploadThread::kWorkerName, timeout_ms);
}

}  // namespace tav
