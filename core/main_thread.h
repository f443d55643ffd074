// The one way workers reach the main thread. A worker hands a call to the
// main thread and waits until it has run (Synchronize), or leaves it queued
// (Queue); the main thread runs the queued calls from its event loop.
//
// The loop is pluggable (MainThreadPump): the command-line programs and the
// tests use the platform's thread message loop, driven by RunLoop and
// ProcessPending; a windowing toolkit plugs in its own loop, which runs
// RunPending whenever it is woken (wxWidgets: CallAfter). Nothing polls: a
// queued call, a window message or Wake wakes the loop.
#pragma once

#include <cstdint>
#include <functional>

namespace tav {

// The main thread's event loop as the dispatcher sees it.
class MainThreadPump {
 public:
  virtual ~MainThreadPump() = default;
  // Any thread, also a signal handler: the main thread should run
  // MainThread::RunPending and look at its loop's condition again soon. A
  // Wake before the next Wait makes that Wait return at once.
  virtual void Wake() = 0;
  // Main thread: waits at most timeout_ms (kWaitForever: no limit) for a
  // Wake or a window message, and delivers the window messages that came.
  virtual void Wait(uint32_t timeout_ms) = 0;
};

class MainThread {
 public:
  // Makes the calling thread the main thread (once, at program start; tests
  // may call it again from their own main thread).
  static void Init();
  static bool IsMainThread();

  // The loop that runs the calls from now on; nullptr for the platform's
  // thread message loop. The pump must live until it is replaced.
  static void SetPump(MainThreadPump* pump);

  // Runs fn on the main thread and waits for it. On the main thread itself
  // fn runs at once. False (fn not run) once the main thread has stopped
  // serving calls (Shutdown), so a late worker never blocks for ever.
  static bool Synchronize(const std::function<void()>& fn);
  // Queues fn for the main thread without waiting.
  static void Queue(std::function<void()> fn);
  // Any thread, also a signal handler: makes a waiting loop look at its
  // condition again (something it waits for has changed).
  static void Wake();

  // Main thread: runs every queued call; true when there was one.
  static bool RunPending();
  // Main thread: runs every queued call and delivers window messages,
  // waiting at most timeout_ms for the first one.
  static void ProcessPending(uint32_t timeout_ms = 0);
  // Main thread: serves calls and messages until done() answers true. done()
  // is asked again after every call and every wake-up, so whatever changes
  // its answer from another thread wakes the loop (Wake; a worker's end
  // does).
  static void RunLoop(const std::function<bool()>& done);

  // After this, Synchronize runs nothing and returns false; pending calls are
  // answered as not run. Used when the main thread stops for good.
  static void Shutdown();
  // Serving again (tests that run several programs in one process).
  static void Restart();
  // Not shut down.
  static bool IsServing();
};

}  // namespace tav
