#include "core/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/waitable_event.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Init();
    MainThread::Restart();
  }
  testing::TempMachine pc_;
};

TEST_F(MainThreadTest, WorkersRunTheirCallsOnTheMainThreadInOrder) {
  std::vector<int> seen;
  std::atomic<int> finished{0};
  const std::thread::id main_id = std::this_thread::get_id();
  bool all_on_main = true;
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(MainThread::Synchronize([&] {
          all_on_main = all_on_main && std::this_thread::get_id() == main_id;
          seen.push_back(w * 1000 + i);
        }));
      }
      ++finished;
      MainThread::Wake();
    });
  }
  MainThread::RunLoop([&] { return finished == 3; });
  for (auto& t : workers)
    t.join();
  EXPECT_TRUE(all_on_main);
  ASSERT_EQ(seen.size(), 150u);
  // Each worker's calls keep their order.
  for (int w = 0; w < 3; ++w) {
    int last = -1;
    for (int v : seen) {
      if (v / 1000 == w) {
        EXPECT_GT(v % 1000, last);
        last = v % 1000;
      }
    }
  }
}

TEST_F(MainThreadTest, SynchronizeOnTheMainThreadRunsAtOnce) {
  int runs = 0;
  EXPECT_TRUE(MainThread::Synchronize([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

TEST_F(MainThreadTest, AfterShutdownWorkersAreNotBlocked) {
  std::atomic<bool> started{false};
  std::atomic<int> result{-1};
  std::thread worker([&] {
    started = true;
    result = MainThread::Synchronize([] {}) ? 1 : 0;
  });
  while (!started)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  MainThread::Shutdown();
  worker.join();
  EXPECT_EQ(result, 0) << "the waiting call is answered as not run";
  std::thread late([] { EXPECT_FALSE(MainThread::Synchronize([] {})); });
  late.join();
}

TEST_F(MainThreadTest, AnExceptionReachesTheWaitingWorker) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    EXPECT_THROW(MainThread::Synchronize([] { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    done = true;
    MainThread::Wake();
  });
  MainThread::RunLoop([&] { return done.load(); });
  worker.join();
}

TEST_F(MainThreadTest, QueuedCallsRunWithoutWaiting) {
  int runs = 0;
  std::thread([&] { MainThread::Queue([&] { ++runs; }); }).join();
  EXPECT_EQ(runs, 0);
  MainThread::ProcessPending(0);
  EXPECT_EQ(runs, 1);
}

// A second event loop, as a windowing toolkit has one: its own queue of
// tasks, run by its own Run on the thread that owns it. The dispatcher rides
// it the way the user interface's loop will: a wake-up posts a task that
// runs the pending calls (CallAfter).
class ToolkitLoop : public MainThreadPump {
 public:
  void Wake() override {
    Post([this] {
      ++dispatch_tasks;
      MainThread::RunPending();
    });
  }
  void Wait(uint32_t timeout_ms) override { RunTasks(timeout_ms); }

  void Post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    changed_.notify_one();
  }
  // Until a task has been posted.
  void WaitForTask() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !tasks_.empty(); });
  }
  // The toolkit's own loop: runs tasks until quit() answers true.
  void Run(const std::function<bool()>& quit) {
    while (!quit())
      RunTasks(platform::kWaitForever);
  }

  int dispatch_tasks = 0;

 private:
  void RunTasks(uint32_t timeout_ms) {
    std::deque<std::function<void()>> tasks;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      auto ready = [this] { return !tasks_.empty(); };
      if (timeout_ms == platform::kWaitForever) {
        changed_.wait(lock, ready);
      } else {
        changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
      }
      tasks.swap(tasks_);
    }
    for (auto& task : tasks)
      task();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
};

class PluggedLoopTest : public MainThreadTest {
 protected:
  void TearDown() override { MainThread::SetPump(nullptr); }
  ToolkitLoop loop_;
};

TEST_F(PluggedLoopTest, WorkersCallsRunInTheToolkitsLoopOnItsThread) {
  MainThread::SetPump(&loop_);
  const std::thread::id main_id = std::this_thread::get_id();
  std::vector<int> seen;
  bool all_on_main = true;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(MainThread::Synchronize([&] {
          all_on_main = all_on_main && std::this_thread::get_id() == main_id;
          seen.push_back(w * 1000 + i);
        }));
      }
      loop_.Post([&] { ++finished; });
    });
  }
  // The toolkit runs its own loop; the dispatcher's RunLoop is not involved.
  loop_.Run([&] { return finished == 2; });
  for (auto& t : workers)
    t.join();
  EXPECT_TRUE(all_on_main);
  ASSERT_EQ(seen.size(), 60u);
  for (int w = 0; w < 2; ++w) {
    int last = -1;
    for (int v : seen) {
      if (v / 1000 == w) {
        EXPECT_EQ(v % 1000, last + 1);
        last = v % 1000;
      }
    }
  }
  EXPECT_GT(loop_.dispatch_tasks, 0);
}

TEST_F(PluggedLoopTest, NestedWaitsRideTheToolkitAndTheShutdownStillAnswers) {
  MainThread::SetPump(&loop_);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    EXPECT_TRUE(MainThread::Synchronize([] {}));
    done = true;
    MainThread::Wake();
  });
  // A nested wait of the main thread (a modal loop) through the same pump.
  MainThread::RunLoop([&] { return done.load(); });
  worker.join();

  // A call that waits when the main thread shuts down is answered as not run.
  std::atomic<int> result{-1};
  std::thread late([&] { result = MainThread::Synchronize([] {}) ? 1 : 0; });
  loop_.WaitForTask();
  MainThread::Shutdown();
  late.join();
  EXPECT_EQ(result, 0);
  std::thread after([] { EXPECT_FALSE(MainThread::Synchronize([] {})); });
  after.join();
}

}  // namespace
}  // namespace tav
