// The program's worker threads: the download, upload, generate and updater
// threads, and the install thread. A worker runs one body on a thread of its
// own, and what the body owns (the worker's object, its captures) is freed
// on that thread when the body ends: a worker frees itself, as every worker
// thread of the program does. While it runs it is registered (the running
// workers below are process-wide), so that
// - CoreStop and the end of the program ask every worker to stop and wait
//   for them, bounded, before the objects they use go away;
// - whoever started a worker may ask it to stop through its handle, and
//   waits end when a worker ends instead of looking at a counter.
//
// A body keeps to three rules, so that no worker outlives what it uses: it
// owns its objects (or shares them with its starter), it reads only the
// process-wide state (which is never destroyed), and it reaches the main
// thread only through the dispatcher (core/main_thread.h), whose calls
// answer false once the main thread has shut down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/waitable_event.h"

namespace tav {

struct WorkerControl;

// What a body gets: whether its worker has been asked to stop. The program's
// stopping flag is read by each worker as its Part says; Sleep also ends
// when the program closes.
class StopToken {
 public:
  explicit StopToken(std::shared_ptr<WorkerControl> control);
  bool StopRequested() const;
  // Set once stop is requested.
  const platform::WaitableEvent& StopEvent() const;
  // Sleeps up to milliseconds; ends early, true, when the worker is asked to
  // stop or the program closes.
  bool Sleep(uint32_t milliseconds) const;

 private:
  std::shared_ptr<WorkerControl> control_;
};

// A started worker, for its starter. Copies refer to the same worker, and a
// handle stays usable after the worker has ended.
class WorkerHandle {
 public:
  WorkerHandle() = default;
  explicit WorkerHandle(std::shared_ptr<WorkerControl> control);
  explicit operator bool() const { return control_ != nullptr; }
  bool operator==(const WorkerHandle& other) const = default;

  // Any thread.
  void RequestStop() const;
  bool HasEnded() const;
  // Waits until the worker has ended, as WaitForWorkers does; false after
  // timeout_ms.
  bool Wait(uint32_t timeout_ms) const;

 private:
  std::shared_ptr<WorkerControl> control_;
};

using WorkerBody = std::function<void(const StopToken&)>;

// Starts body on a new thread; name is the worker's class as the log names
// it ("TDownloadThread"). An empty handle when no thread could be made: the
// body is then destroyed unrun, and *error (if given) says why.
WorkerHandle StartWorker(std::string_view name, WorkerBody body, std::string* error = nullptr);

// The running workers (process-wide): written by StartWorker and by each
// worker's end; read by the waits below, CoreStop and the end of the
// program.

// Workers of that name still running (every worker for an empty name).
int RunningWorkers(std::string_view name = {});

// Waits until no worker of that name runs (none at all for an empty name).
// On the main thread it serves the main thread's calls meanwhile, so that
// the workers' reports do not wait for it. False after timeout_ms.
bool WaitForWorkers(std::string_view name, uint32_t timeout_ms);

// Asks every running worker to stop and waits, at most timeout_ms, until
// all have ended; false when some still run. CoreStop and the end of the
// program.
bool StopWorkers(uint32_t timeout_ms);

// How long CoreStop and the end of the program wait for the workers: longer
// than a worker needs from a stop request to its end (a report's bounded
// network wait included).
inline constexpr uint32_t kWorkerStopWaitMs = 30000;

// The names of the workers still running, for the log.
std::string RunningWorkerNames();

}  // namespace tav
