// The dispatcher's state is process-wide (one main thread): the queued
// calls, the main thread's id and the pump. Written by workers (queueing)
// and the main thread; never destroyed, so that a worker still handing over
// a call while the process ends finds it.
#include "core/main_thread.h"

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/message_loop.h"
#include "platform/waitable_event.h"

namespace tav {

namespace {

struct Call {
  std::function<void()> fn;
  // Set for a synchronous call: the worker waits on it.
  std::shared_ptr<std::promise<bool>> done;
};

// The platform's thread message loop: the wake-up is a write to a
// descriptor, which a signal handler may do.
class ThreadMessagePump : public MainThreadPump {
 public:
  void Wake() override { platform::WakeMessageLoop(); }
  void Wait(uint32_t timeout_ms) override { platform::PumpMessages(timeout_ms); }
};

struct Dispatcher {
  std::mutex mutex;
  std::deque<Call> calls;
  std::atomic<bool> shut_down{false};
  std::thread::id main_id = std::this_thread::get_id();
  ThreadMessagePump thread_messages;
  std::atomic<MainThreadPump*> pump{&thread_messages};
};

Dispatcher& State() {
  static Dispatcher* dispatcher = new Dispatcher;
  return *dispatcher;
}

// Made while the program starts, on its main thread, which is the main
// thread until Init says otherwise.
[[maybe_unused]] const bool kMadeAtStart = (State(), true);

MainThreadPump& Pump() {
  return *State().pump.load();
}

}  // namespace

void MainThread::Init() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().main_id = std::this_thread::get_id();
}

bool MainThread::IsMainThread() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return std::this_thread::get_id() == State().main_id;
}

void MainThread::SetPump(MainThreadPump* pump) {
  State().pump = pump ? pump : &State().thread_messages;
  // Calls queued before the change are not left waiting.
  Wake();
}

bool MainThread::Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return true;
  }
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> result = done->get_future();
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().shut_down)
      return false;
    State().calls.push_back({fn, done});
  }
  Wake();
  return result.get();
}

void MainThread::Queue(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().shut_down)
      return;
    State().calls.push_back({std::move(fn), nullptr});
  }
  Wake();
}

void MainThread::Wake() {
  Pump().Wake();
}

bool MainThread::RunPending() {
  bool ran = false;
  for (;;) {
    Call call;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      if (State().calls.empty())
        return ran;
      call = std::move(State().calls.front());
      State().calls.pop_front();
    }
    ran = true;
    try {
      call.fn();
    } catch (...) {
      if (call.done)
        call.done->set_exception(std::current_exception());
      continue;
    }
    if (call.done)
      call.done->set_value(true);
  }
}

void MainThread::ProcessPending(uint32_t timeout_ms) {
  bool waiting;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    waiting = State().calls.empty();
  }
  Pump().Wait(waiting ? timeout_ms : 0);
  RunPending();
}

void MainThread::RunLoop(const std::function<bool()>& done) {
  while (!done()) {
    if (RunPending())
      continue;
    if (done())
      return;
    Pump().Wait(platform::kWaitForever);
  }
}

void MainThread::Shutdown() {
  std::deque<Call> left;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().shut_down = true;
    left.swap(State().calls);
  }
  for (Call& call : left) {
    if (call.done)
      call.done->set_value(false);
  }
}

void MainThread::Restart() {
  State().shut_down = false;
}

bool MainThread::IsServing() {
  return !State().shut_down;
}

}  // namespace tav
