// The worker facility: what a worker owns goes with its end, a handle or
// CoreStop asks it to stop, and the waits end when workers end.
#include "core/worker_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/core_lifecycle.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "platform/waitable_event.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using ::testing::HasSubstr;

// A one-minute limit for waits the test expects to succeed, so a stuck worker fails an assertion
// instead of hanging the test.
constexpr uint32_t kLongWaitMs = 60000;

// Records on which thread it is destroyed.
struct Owned {
  // Keeps a pointer to the atomic that the destructor writes, so the test can read the freeing
  // thread after the object is gone.
  explicit Owned(std::atomic<std::thread::id>* freed_on) : freed_on(freed_on) {}
  ~Owned() { *freed_on = std::this_thread::get_id(); }
  std::atomic<std::thread::id>* freed_on;
};

class WorkerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Init();
    MainThread::Restart();
    ResetProgramStop();
  }
  // Stops any worker left running, since the bodies capture test locals by reference and must not
  // outlive them.
  void TearDown() override {
    EXPECT_TRUE(StopWorkers(kLongWaitMs));
    ResetProgramStop();
    MainThread::Restart();
  }
};

TEST_F(WorkerThreadTest, WhatTheBodyOwnsIsFreedOnTheWorkerWhenTheBodyEnds) {
  std::atomic<std::thread::id> freed_on;
  std::atomic<std::thread::id> ran_on;
  // The body alone holds the object: no copy stays with the starter.
  WorkerBody body = [owned = std::make_shared<Owned>(&freed_on), &ran_on](const StopToken&) {
    ran_on = std::this_thread::get_id();
  };
  ASSERT_TRUE(StartWorker("TTestThread", std::move(body)));
  ASSERT_TRUE(WaitForWorkers("TTestThread", kLongWaitMs));
  EXPECT_NE(ran_on.load(), std::this_thread::get_id());
  EXPECT_EQ(freed_on.load(), ran_on.load()) << "freed by the worker itself, before its end counted";
  EXPECT_EQ(RunningWorkers("TTestThread"), 0);
}

TEST_F(WorkerThreadTest, AHandleAsksOneWorkerToStopAndOutlivesIt) {
  platform::WaitableEvent started;
  auto sleeper = [&started](const StopToken& token) {
    started.Set();
    // Sleeps with no limit; only a stop request through the token ends it, which is how
    // RequestStop ends this worker.
    token.Sleep(platform::kWaitForever);
  };
  const WorkerHandle first = StartWorker("TFirst", sleeper);
  ASSERT_TRUE(started.Wait(platform::kWaitForever));
  // Cleared so the next Wait sees the second worker's start, not the first one's.
  started.Reset();
  const WorkerHandle second = StartWorker("TSecond", sleeper);
  ASSERT_TRUE(started.Wait(platform::kWaitForever));
  EXPECT_EQ(RunningWorkers("TFirst"), 1);
  EXPECT_EQ(RunningWorkers(), 2);

  first.RequestStop();
  ASSERT_TRUE(WaitForWorkers("TFirst", kLongWaitMs));
  EXPECT_TRUE(first.HasEnded());
  EXPECT_FALSE(second.HasEnded());
  // A zero timeout only checks: false while a TSecond worker runs.
  EXPECT_FALSE(WaitForWorkers("TSecond", 0)) << "the second one still runs";
  second.RequestStop();
  EXPECT_TRUE(WaitForWorkers("TSecond", kLongWaitMs));
  EXPECT_TRUE(second.HasEnded());
  first.RequestStop();  // a handle stays usable after its worker's end
}

TEST_F(WorkerThreadTest, TheMainThreadServesWorkersWhileItWaitsForThem) {
  std::vector<int> order;
  for (int w = 0; w < 3; ++w) {
    ASSERT_TRUE(StartWorker("TReporter", [&order, w](const StopToken&) {
      for (int i = 0; i < 20; ++i) {
        // Each call runs the lambda on the main thread, so only one thread touches order; it
        // returns once the main thread serves it, which WaitForWorkers does while it waits, else
        // the workers and the test would block each other.
        EXPECT_TRUE(MainThread::Synchronize([&] { order.push_back(w); }));
      }
    }));
  }
  ASSERT_TRUE(WaitForWorkers("TReporter", kLongWaitMs));
  // 3 workers times 20 calls each: every call was served before the wait ended.
  EXPECT_EQ(order.size(), 60u);
}

TEST_F(WorkerThreadTest, StopWorkersReportsAWorkerThatDoesNotStop) {
  platform::WaitableEvent release, started;
  ASSERT_TRUE(StartWorker("TStubborn", [&](const StopToken&) {
    started.Set();
    release.Wait(platform::kWaitForever);
  }));
  ASSERT_TRUE(started.Wait(platform::kWaitForever));
  // The body never looks at its token, so a zero-time stop cannot end it and reports false.
  EXPECT_FALSE(StopWorkers(0));
  EXPECT_EQ(RunningWorkerNames(), "TStubborn");
  release.Set();
  // An empty name list waits for workers of every name.
  EXPECT_TRUE(WaitForWorkers({}, kLongWaitMs));
  EXPECT_EQ(RunningWorkerNames(), "");
}

TEST_F(WorkerThreadTest, CoreStopEndsWorkersThatReadTheStoppingFlag) {
  testing::TempMachine pc;
  testing::StartProgramCore();
  platform::WaitableEvent started;
  // Starts true so the check below proves the worker wrote false.
  std::atomic<bool> reported_after_stop{true};
  ASSERT_TRUE(StartWorker("TLooper", [&](const StopToken& token) {
    started.Set();
    while (!IsStopping())
      token.Sleep(platform::kWaitForever);
    // The main thread no longer serves calls: the worker is not held.
    reported_after_stop = MainThread::Synchronize([] {});
  }));
  ASSERT_TRUE(started.Wait(platform::kWaitForever));
  CoreStop();
  EXPECT_EQ(RunningWorkers(), 0) << "CoreStop waited for the worker";
  EXPECT_FALSE(reported_after_stop);
  // CoreStop also closed the log.
  EXPECT_FALSE(XLog::IsCreated());
}

}  // namespace
}  // namespace tav
