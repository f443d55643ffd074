// The generate job: one scan at a time on a worker thread, which writes the
// device list, runs the scan, and reports to the main thread. The job is
// owned by whoever runs the scans of the program (the main window, a
// command of the command-line tool, a test): one per run, so that "one at
// a time" and the snapshot's once-per-run decision hold for the run. Its
// state is shared with its worker, which may outlive the job object.
#pragma once

#include <cstdint>
#include <memory>

#include "core/worker_thread.h"
#include "matching/driver_result.h"

namespace tav {

class TGenerateJob {
 public:
  TGenerateJob();
  // Waits (bounded, serving the main thread) for a scan still running: its
  // reports reach a callback that may refer to the owner's objects.
  ~TGenerateJob();
  TGenerateJob(const TGenerateJob&) = delete;
  TGenerateJob& operator=(const TGenerateJob&) = delete;

  // Main thread. Starts a scan (min_seconds: the shortest duration, 0 for
  // none). A scan already running is logged and nothing changes. The
  // callback gets code 0 first (on this, the main thread), then codes 1..4
  // from the worker through the main thread; codes 2, 3 and 4 end the job.
  void GetDriverResult(int min_seconds, ScanCallback callback);

  // Main thread: a scan has started and not yet sent its final report.
  bool IsGenerateInProgress() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  WorkerHandle worker_;
};

// Waits (serving the main thread) until the generate thread has ended.
bool WaitForGenerateThread(uint32_t timeout_ms);

}  // namespace tav
