/*
 * Runs one scan at a time. GetDriverResult, on the main thread, sends code 0 and honours a cancel
 * there; otherwise it sets the shared in_progress flag and starts a named worker. The worker
 * writes the device list and runs GenerateDriverResult. Each of its reports passes through
 * MainThread::Synchronize, where a final code (2, 3 or 4) clears in_progress before the callback
 * sees it. A failed list or an exception still ends with code 4, so a later scan is not refused.
 * The worker keeps its own shared_ptr to the state.
 */
#include "matching/generate_job.h"

#include "core/crash_reporter.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "core/worker_thread.h"
#include "devices/device_list.h"
#include "matching/driver_database.h"
#include "matching/snapshot_collector.h"

namespace tav {

// Held by shared_ptr by both the job and its worker lambda, so the worker's reports stay valid
// after the job object is destroyed.
struct TGenerateJob::State {
  // Set and cleared on the main thread only (cleared inside the final report).
  bool in_progress = false;
  SnapshotCollector snapshot;
};

namespace {

constexpr std::string_view kWorkerName = "TGenerateThread";

bool EndsJob(int code) {
  return code == kScanEnded || code == kScanCancelled || code == kScanFailed;
}

// Hands one report to the main thread and brings its cancel flag back.
void ReportOnMainThread(TGenerateJob::State& state,
                        const ScanCallback& callback,
                        int code,
                        const std::string& text,
                        bool* cancel,
                        int total,
                        int found,
                        int processed) {
  // Clearing the flag before the callback runs lets a final report's callback start the next scan
  // without GetDriverResult refusing it as already running.
  MainThread::Synchronize([&] {
    if (EndsJob(code))
      state.in_progress = false;
    callback(code, text, cancel, total, found, processed);
  });
}

void RunJob(TGenerateJob::State& state, int min_seconds, const ScanCallback& callback) {
  auto report = [&](int code, const std::string& text, bool* cancel, int total, int found,
                    int processed) {
    ReportOnMainThread(state, callback, code, text, cancel, total, found, processed);
  };
  bool ignored = false;
  try {
    const bool listed = GenerateDevicesList("Devices.ini", [] { CreateBaseIndexes(); });
    // A failed device list or a stopping program ends the job with code 4 before any scan runs.
    if (!listed || IsStopping()) {
      report(kScanFailed, "", &ignored, 0, 0, 0);
      return;
    }
    // Default ScanPaths are all empty, so the default database and file names are used.
    GenerateDriverResult(min_seconds, ScanPaths(), "", state.snapshot, report);
  } catch (const std::exception& e) {
    // While the program stops, the error is neither logged nor reported, but the failure report
    // below is still sent.
    if (!IsStopping() && !IsApplicationTerminated()) {
      XLog::Error("TGenerateThread.Execute", "Common error", 0,
                  std::string("std::exception ") + e.what());
      ReportThreadException("TGenerateThread", std::current_exception());
    }
    // The job ends with a failure, so that a later scan can start.
    report(kScanFailed, "", &ignored, 0, 0, 0);
  } catch (...) {
    if (!IsStopping() && !IsApplicationTerminated()) {
      XLog::Error("TGenerateThread.Execute", "Common error", 0, "unknown exception");
      ReportThreadException("TGenerateThread", std::current_exception());
    }
    report(kScanFailed, "", &ignored, 0, 0, 0);
  }
}

}  // namespace

TGenerateJob::TGenerateJob() : state_(std::make_shared<State>()) {}
TGenerateJob::~TGenerateJob() {
  // Bounded by kWorkerStopWaitMs; a worker still running past that keeps the state alive through
  // its own shared_ptr.
  worker_.Wait(kWorkerStopWaitMs);
}

void TGenerateJob::GetDriverResult(int min_seconds, ScanCallback callback) {
  // A second call while running only logs; its callback is never called.
  if (state_->in_progress) {
    XLog::Error("GetDriverResult", "IsGenerateInProgress");
    return;
  }
  bool cancel = false;
  // Code 0 goes straight to the callback on this thread; a cancel answers with code 3 and
  // in_progress is never set.
  callback(kScanStarting, "", &cancel, 0, 0, 0);
  if (cancel) {
    bool ignored = false;
    callback(kScanCancelled, "", &ignored, 0, 0, 0);
    return;
  }
  // Set before the worker exists, so the worker's final report cannot clear it first and leave it
  // stuck at true.
  state_->in_progress = true;
  std::string error;
  worker_ = StartWorker(
      kWorkerName,
      [state = state_, min_seconds, callback](const StopToken&) {
        RunJob(*state, min_seconds, callback);
      },
      &error);
  // Thread creation failed: the flag is undone and code 4 is sent here directly.
  if (!worker_) {
    XLog::Error("GetDriverResult", "CreateThread fail", 0, error);
    state_->in_progress = false;
    bool ignored = false;
    callback(kScanFailed, "", &ignored, 0, 0, 0);
  }
}

bool TGenerateJob::IsGenerateInProgress() const {
  return state_->in_progress;
}

bool WaitForGenerateThread(uint32_t timeout_ms) {
  // Waits by the worker name, so it covers a generate worker of any job.
  return WaitForWorkers(kWorkerName, timeout_ms);
}

}  // namespace tav
