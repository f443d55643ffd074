// The home of the running workers: one registry per process, never
// destroyed, so that a worker ending while the process ends still finds it.
#include "core/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/crash_reporter.h"
#include "core/main_thread.h"
#include "core/program_end.h"
#include "core/program_stop.h"

namespace tav {

struct WorkerControl {
  explicit WorkerControl(std::string_view worker_name) : name(worker_name) {}
  const std::string name;
  std::atomic<bool> stop_requested{false};
  platform::WaitableEvent stop_event;
  std::atomic<bool> ended{false};
};

namespace {

struct Worker {
  std::shared_ptr<WorkerControl> control;
  std::thread thread;
};

struct RunningWorkerList {
  std::mutex mutex;
  std::condition_variable changed;
  std::list<Worker> workers;
};

RunningWorkerList& Registry() {
  static RunningWorkerList* registry = new RunningWorkerList;
  return *registry;
}

bool Matches(const Worker& worker, std::string_view name) {
  return name.empty() || worker.control->name == name;
}

// Takes the threads of ended workers out of the list (caller holds the
// lock); they are joined outside it. A worker never joins itself.
std::vector<std::thread> TakeEnded(RunningWorkerList& registry) {
  std::vector<std::thread> ended;
  for (auto it = registry.workers.begin(); it != registry.workers.end();) {
    if (it->control->ended && it->thread.get_id() != std::this_thread::get_id()) {
      ended.push_back(std::move(it->thread));
      it = registry.workers.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads) {
    if (thread.joinable())
      thread.join();
  }
}

void JoinEnded() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(Registry().mutex);
    ended = TakeEnded(Registry());
  }
  JoinAll(ended);
}

int CountRunning(const RunningWorkerList& registry, std::string_view name) {
  int count = 0;
  for (const Worker& worker : registry.workers) {
    if (!worker.control->ended && Matches(worker, name))
      ++count;
  }
  return count;
}

void RunBody(const std::shared_ptr<WorkerControl>& control, WorkerBody& body) {
  try {
    body(StopToken(control));
  } catch (...) {
    // Every body catches its own errors; this is the last resort.
    ReportThreadException(control->name, std::current_exception());
  }
  // What the body owns is freed here, on its own thread.
  body = nullptr;
  {
    std::lock_guard<std::mutex> lock(Registry().mutex);
    control->ended = true;
  }
  Registry().changed.notify_all();
  // A main loop may be waiting for this end.
  MainThread::Wake();
}

}  // namespace

StopToken::StopToken(std::shared_ptr<WorkerControl> control) : control_(std::move(control)) {}

bool StopToken::StopRequested() const {
  return control_->stop_requested.load();
}

const platform::WaitableEvent& StopToken::StopEvent() const {
  return control_->stop_event;
}

bool StopToken::Sleep(uint32_t milliseconds) const {
  const platform::WaitableEvent* events[] = {&control_->stop_event, &ProgramClosingEvent()};
  return platform::WaitForAnyEvent(events, milliseconds) >= 0;
}

WorkerHandle::WorkerHandle(std::shared_ptr<WorkerControl> control) : control_(std::move(control)) {}

void WorkerHandle::RequestStop() const {
  if (!control_)
    return;
  control_->stop_requested = true;
  control_->stop_event.Set();
}

bool WorkerHandle::HasEnded() const {
  return !control_ || control_->ended.load();
}

WorkerHandle StartWorker(std::string_view name, WorkerBody body, std::string* error) {
  auto control = std::make_shared<WorkerControl>(name);
  std::vector<std::thread> ended;
  bool first = false;
  {
    RunningWorkerList& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    ended = TakeEnded(registry);
    first = CountRunning(registry, {}) == 0;
    registry.workers.push_back({control, std::thread()});
    try {
      registry.workers.back().thread =
          std::thread([control, body = std::move(body)]() mutable { RunBody(control, body); });
    } catch (const std::system_error& e) {
      registry.workers.pop_back();
      if (error)
        *error = e.what();
      control.reset();
    }
  }
  JoinAll(ended);
  if (!control)
    return {};
  // Armed again whenever workers start after a quiet time: the end of the
  // program must run before the objects made since then go away.
  if (first)
    ArmProgramEnd();
  return WorkerHandle(control);
}

int RunningWorkers(std::string_view name) {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  return CountRunning(Registry(), name);
}

namespace {

// Waits until done() (asked under the registry's lock) answers true, at most
// timeout_ms; on the main thread while serving its calls.
bool WaitUntil(const std::function<bool()>& done, uint32_t timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(Registry().mutex);
      if (done())
        break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    if (MainThread::IsMainThread() && MainThread::IsServing()) {
      // A worker's end wakes the main thread (RunBody).
      MainThread::ProcessPending(static_cast<uint32_t>(left));
    } else {
      std::unique_lock<std::mutex> lock(Registry().mutex);
      Registry().changed.wait_until(lock, deadline, done);
    }
  }
  JoinEnded();
  return true;
}

}  // namespace

bool WorkerHandle::Wait(uint32_t timeout_ms) const {
  if (!control_)
    return true;
  return WaitUntil([this] { return control_->ended.load(); }, timeout_ms);
}

bool WaitForWorkers(std::string_view name, uint32_t timeout_ms) {
  return WaitUntil([name] { return CountRunning(Registry(), name) == 0; }, timeout_ms);
}

bool StopWorkers(uint32_t timeout_ms) {
  {
    std::lock_guard<std::mutex> lock(Registry().mutex);
    for (const Worker& worker : Registry().workers)
      WorkerHandle(worker.control).RequestStop();
  }
  return WaitForWorkers({}, timeout_ms);
}

std::string RunningWorkerNames() {
  std::lock_guard<std::mutex> lock(Registry().mutex);
  std::string names;
  for (const Worker& worker : Registry().workers) {
    if (worker.control->ended)
      continue;
    if (!names.empty())
      names += ", ";
    names += worker.control->name;
  }
  return names;
}

}  // namespace tav
