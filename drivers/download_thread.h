// TDownloadThread: the download of one driver package chosen in the result
// list. It waits for a download slot (drivers/download_slots.h), fetches the
// package from the service into the download folder with resume, checks its
// MD5, retries a failed attempt (three attempts in all), reports to its row
// and, on success, records the day in the package's ".status" file.
//
// The row makes the thread suspended and keeps a handle to it
// (DownloadHandle), then starts it. The thread runs as a worker
// (core/worker_thread.h): its object is freed on its own thread when it
// ends, and CoreStop and the end of the program wait for it. The slot and
// the row it holds are given back on the main thread in one place, which its
// end always passes. The handle stays valid after the thread has gone.
// Every report to the row is one synchronous call to the main thread, except
// the progress, whose reports are coalesced to about one per 50 ms or 1 % of
// the package (always with the last position): a hand-over on every block
// of the transfer would cost most of its speed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/md5.h"
#include "core/worker_thread.h"
#include "drivers/download_row.h"
#include "drivers/driver_package_entry.h"
#include "net/progress_throttle.h"

namespace tav {

class TDownloadThread;

// The row's reference to its download thread.
class DownloadHandle {
 public:
  DownloadHandle() = default;
  // Main thread: the thread for the row's package, made suspended. The
  // package's file name, key and MD5 are copied, so a rebuilt list cannot
  // pull them away from a running thread.
  explicit DownloadHandle(DownloadRow* row);
  explicit operator bool() const { return shared_ != nullptr; }
  bool operator==(const DownloadHandle& other) const = default;

  // Main thread: runs the download on a worker of its own (once). When no
  // thread can be made, the row hears at once that the thread has ended.
  void Start() const;
  // Asks the download to stop (the user cancels); the row still gets the
  // thread's last report.
  void Terminate() const;
  // Main thread: the row lets go of the thread (for example while it is
  // destroyed) and forgets it; no call reaches the row after this.
  void ReleaseRow() const;

  struct Shared;

 private:
  explicit DownloadHandle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  friend class TDownloadThread;
  std::shared_ptr<Shared> shared_;
};

class TDownloadThread {
 public:
  // Made by DownloadHandle; reached only by its own thread and, on the main
  // thread, by its reports.
  TDownloadThread(DownloadRow* row, DownloadHandle::Shared* shared);
  TDownloadThread(const TDownloadThread&) = delete;
  TDownloadThread& operator=(const TDownloadThread&) = delete;

  // The worker's body.
  void Run(const StopToken& token);

  // The downloaded file of the package against its MD5; an empty MD5 passes.
  // A file with the wrong MD5 is deleted.
  static bool CheckMD5(const TDriverPackageEntry& package);
  // Download folder + package key.
  static std::string TargetFile(const std::string& key);
  // The worker's name: the running downloads are the workers of this name.
  static constexpr std::string_view kWorkerName = "TDownloadThread";

 private:
  enum class SlotAnswer { kTaken, kBusy, kEnd };

  void Execute();
  void Loop();
  bool Attempt(int attempt);

  SlotAnswer TakeSlot();
  bool Transfer();
  bool Progress(int32_t position, int32_t total);
  bool Terminated() const;
  bool MayGoOn() const;
  bool RowGone();
  void Pause(uint32_t milliseconds) const;

  // Main thread: the row, or null once it is gone.
  DownloadRow* LiveRow();
  // Main thread: the one place where the slot and the row are given back.
  void GiveBackSlot();
  void LetGoOfRow();

  void NotifyPreparing();
  void ShowProgress();
  void NotifySuccess();
  void NotifyFail();
  void NotifyQueued();

  DownloadRow* row_;                // main thread only
  DownloadHandle::Shared* shared_;  // outlives the thread
  const StopToken* token_ = nullptr;
  bool holds_slot_ = false;  // main thread only
  bool cancelled_ = false;
  int32_t position_ = 0;
  int32_t total_ = 0;
  int32_t reported_position_ = -1;
  // The file's MD5, computed while it arrived (empty when it could not be).
  std::optional<Md5Digest> digest_;
  ProgressThrottle throttle_;
  const std::string file_name_;
  const std::string key_;
  const std::string md5_hash_;
  const std::string target_;
};

// Download threads that have been started and not yet ended.
int DownloadThreadCount();
// Serves the main thread until every download thread has ended, at most
// timeout_ms; false when some still run.
bool WaitForDownloadThreads(uint32_t timeout_ms);

}  // namespace tav
