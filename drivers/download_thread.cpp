#include "drivers/download_thread.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/crash_reporter.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/program_stop.h"
#include "core/safe_path.h"
#include "drivers/download_request.h"
#include "drivers/download_slots.h"
#include "drivers/download_texts.h"
#include "drivers/package_md5_check.h"
#include "drivers/progress_caption.h"
#include "matching/package_status_file.h"
#include "net/internet.h"
#include "net/service_hosts.h"
#include "platform/clock.h"

namespace tav {

// What the row and the thread share; it lives as long as either holds it.
struct DownloadHandle::Shared : std::enable_shared_from_this<Shared> {
  std::unique_ptr<TDownloadThread> suspended;  // until Start hands it to its worker
  DownloadRow* starting_row = nullptr;         // told when no thread can be made
  WorkerHandle worker;
  std::atomic<bool> terminated{false};
  std::atomic<bool> row_gone{false};
  // Set by Terminate and ReleaseRow: a pause of the thread ends at once.
  platform::WaitableEvent wake;
};

namespace {

constexpr std::string_view kExecute = "TDownloadThread.Execute";
constexpr int kAttempts = 3;
constexpr uint32_t kSlotPollMs = 300;
constexpr uint32_t kAfterMd5FailureMs = 3000;
constexpr uint32_t kBeforeRetryMs = 5000;

bool ProgramClosing() {
  return IsApplicationTerminated() || IsStopping();
}

void LogThreadError(const std::string& message, std::exception_ptr error) {
  if (ProgramClosing())
    return;
  XLog::Error(kExecute, "Common error", 0, message);
  ReportThreadException("TDownloadThread", error);
}

// The worker's body owns the thread's object and keeps the shared part
// alive beyond it (members are destroyed in reverse order).
struct DownloadBody {
  std::shared_ptr<DownloadHandle::Shared> shared;
  std::unique_ptr<TDownloadThread> thread;
  void operator()(const StopToken& token) { thread->Run(token); }
};

}  // namespace

DownloadHandle::DownloadHandle(DownloadRow* row) : shared_(std::make_shared<Shared>()) {
  shared_->suspended = std::make_unique<TDownloadThread>(row, shared_.get());
  shared_->starting_row = row;
}

void DownloadHandle::Start() const {
  if (!shared_ || !shared_->suspended)
    return;
  auto body = std::make_shared<DownloadBody>();
  body->shared = shared_;
  body->thread = std::move(shared_->suspended);
  DownloadRow* row = std::exchange(shared_->starting_row, nullptr);
  std::string error;
  shared_->worker = StartWorker(
      TDownloadThread::kWorkerName, [body](const StopToken& token) { (*body)(token); }, &error);
  if (!shared_->worker) {
    XLog::Error("TDownloadThread.Start", "CreateThread fail", 0, error);
    if (row && !shared_->row_gone)
      row->DownloadThreadEnded(*this);
  }
}

void DownloadHandle::Terminate() const {
  if (!shared_)
    return;
  shared_->terminated = true;
  shared_->wake.Set();
}

void DownloadHandle::ReleaseRow() const {
  if (!shared_)
    return;
  shared_->row_gone = true;
  shared_->wake.Set();
}

TDownloadThread::TDownloadThread(DownloadRow* row, DownloadHandle::Shared* shared)
    : row_(row),
      shared_(shared),
      file_name_(row->Package().FileName),
      key_(row->Package().Key),
      md5_hash_(row->Package().Md5Hash),
      target_(TargetFile(key_)) {}

std::string TDownloadThread::TargetFile(const std::string& key) {
  return FileUnderFolder(GetFolders().download, key);
}

bool TDownloadThread::CheckMD5(const TDriverPackageEntry& package) {
  return CheckPackageMd5(TargetFile(package.Key), package.Key, package.Md5Hash) ==
         Md5Check::kPassed;
}

void TDownloadThread::Run(const StopToken& token) {
  token_ = &token;
  // Whatever way the thread ends, the slot and the row are given back here.
  struct GiveBack {
    TDownloadThread* thread;
    ~GiveBack() {
      MainThread::Synchronize([t = thread] {
        t->GiveBackSlot();
        t->LetGoOfRow();
      });
    }
  } give_back{this};
  Execute();
}

void TDownloadThread::Execute() {
  try {
    Loop();
  } catch (const std::exception& e) {
    LogThreadError(e.what(), std::current_exception());
  } catch (...) {
    LogThreadError("unknown exception", std::current_exception());
  }
}

void TDownloadThread::Loop() {
  if (target_.empty()) {
    // The key came from the database: it would name a file outside the
    // download folder.
    XLog::Error(kExecute, "Unsafe package name refused", 0, file_name_);
    NotifyFail();
    return;
  }
  for (int attempt = 1; !ProgramClosing();) {
    if (attempt == 1) {
      const SlotAnswer slot = TakeSlot();
      if (slot == SlotAnswer::kEnd)
        return;
      if (slot == SlotAnswer::kBusy) {
        Pause(kSlotPollMs);
        continue;
      }
    }
    if (!Attempt(attempt))
      return;
    ++attempt;
    XLog::Log(kExecute, "Failed: " + file_name_);
    Pause(kBeforeRetryMs);
  }
}

bool TDownloadThread::Attempt(int attempt) {
  if (RowGone())
    return false;
  NotifyPreparing();
  if (RowGone())
    return false;
  if (Transfer()) {
    XLog::Log(kExecute, "Finished: " + file_name_);
    const Md5Check md5 = digest_ ? CheckPackageDigest(target_, key_, md5_hash_, *digest_)
                                 : CheckPackageMd5(target_, key_, md5_hash_);
    if (md5 == Md5Check::kPassed) {
      if (!ProgramClosing())
        NotifySuccess();
      return false;
    }
    if (md5 == Md5Check::kUnreadable) {
      const std::string message = "MD5File fail: " + target_;
      LogThreadError(message, std::make_exception_ptr(std::runtime_error(message)));
      return false;
    }
    if (!Terminated() && !ProgramClosing())
      Pause(kAfterMd5FailureMs);
  } else if (cancelled_) {
    XLog::Log(kExecute, "Cancelled: " + file_name_);
    NotifyQueued();
    return false;
  }
  if (attempt < kAttempts && !Terminated())
    return true;
  if (cancelled_ || Terminated()) {
    NotifyQueued();
  } else {
    NotifyFail();
  }
  return false;
}

// A thread whose row went away or that was told to stop while it waited
// ends without ever taking a slot.
TDownloadThread::SlotAnswer TDownloadThread::TakeSlot() {
  SlotAnswer answer = SlotAnswer::kEnd;
  MainThread::Synchronize([this, &answer] {
    if (!LiveRow() || Terminated()) {
      answer = SlotAnswer::kEnd;
    } else if (DownloadSlots::TryTake()) {
      holds_slot_ = true;
      answer = SlotAnswer::kTaken;
    } else {
      answer = SlotAnswer::kBusy;
    }
  });
  return answer;
}

bool TDownloadThread::Transfer() {
  throttle_ = ProgressThrottle();
  reported_position_ = -1;
  const bool loaded = XInternet::LoadInternetFile(
      kServiceAgent, ServiceHost(), PackageDownloadPath(file_name_), kPackageDownloadTimeoutMs,
      [this](int32_t position, int32_t total) { return Progress(position, total); }, false, target_,
      md5_hash_.empty() ? nullptr : &digest_);
  // The coalesced reports may have skipped the last position.
  if (!cancelled_ && reported_position_ != position_ && MayGoOn())
    ShowProgress();
  return loaded;
}

// On the download thread, after every block of the transfer.
bool TDownloadThread::Progress(int32_t position, int32_t total) {
  if (!MayGoOn()) {
    cancelled_ = true;
    NotifyQueued();
    return false;
  }
  position_ = position;
  total_ = total;
  if (throttle_.ShouldReport(position, total))
    ShowProgress();
  return true;
}

// Terminated by the row, or asked to stop as a worker (the end of the
// program).
bool TDownloadThread::Terminated() const {
  return shared_->terminated || token_->StopRequested();
}

bool TDownloadThread::MayGoOn() const {
  return !Terminated() && !ProgramClosing() && !shared_->row_gone;
}

bool TDownloadThread::RowGone() {
  bool gone = true;
  MainThread::Synchronize([this, &gone] { gone = LiveRow() == nullptr; });
  return gone;
}

// Ends early once the thread is told to stop, so that a cancel does not wait
// out a retry pause.
void TDownloadThread::Pause(uint32_t milliseconds) const {
  if (!MayGoOn())
    return;
  const platform::WaitableEvent* events[] = {&shared_->wake, &token_->StopEvent(),
                                             &ProgramClosingEvent()};
  platform::WaitForAnyEvent(events, milliseconds);
}

// A row that says it is gone, or that let go of the thread, is forgotten at
// once: nothing else of it is touched again.
DownloadRow* TDownloadThread::LiveRow() {
  if (row_ && (shared_->row_gone || row_->IsGone()))
    LetGoOfRow();
  return row_;
}

void TDownloadThread::GiveBackSlot() {
  if (holds_slot_)
    DownloadSlots::Release();
  holds_slot_ = false;
}

// The row hears that the thread has ended (unless it let go first) and is
// never called again.
void TDownloadThread::LetGoOfRow() {
  if (row_ && !shared_->row_gone)
    row_->DownloadThreadEnded(DownloadHandle(shared_->shared_from_this()));
  row_ = nullptr;
  shared_->row_gone = true;
}

void TDownloadThread::NotifyPreparing() {
  MainThread::Synchronize([this] {
    if (DownloadRow* row = LiveRow()) {
      row->SetProgressCaption(PreparingText());
      row->SetProgressPosition(0);
    }
  });
}

void TDownloadThread::ShowProgress() {
  reported_position_ = position_;
  MainThread::Synchronize([this] {
    if (DownloadRow* row = LiveRow()) {
      row->SetProgressMaximum(total_);
      row->SetProgressPosition(position_);
      row->SetProgressCaption(ProgressCaption(position_));
    }
  });
}

void TDownloadThread::NotifySuccess() {
  MainThread::Synchronize([this] {
    GiveBackSlot();
    XLog::Log("TDownloadThread.NotifySuccess", "Success: " + key_);
    if (DownloadRow* row = LiveRow()) {
      row->ShowDownloaded();
      row->RefreshSummary();
    }
    RecordDownloadedDay(key_, "TDownloadThread.NotifySuccess");
  });
}

void TDownloadThread::NotifyFail() {
  MainThread::Synchronize([this] {
    GiveBackSlot();
    XLog::Error("TDownloadThread.NotifyFail", "Failed", 0, key_);
    DownloadRow* row = LiveRow();
    if (!row)
      return;
    if (!ProgramClosing())
      row->ShowNotDownloaded();
    row->CountFailedDownload();
    row->RefreshSummary();
  });
}

void TDownloadThread::NotifyQueued() {
  MainThread::Synchronize([this] {
    DownloadRow* row = LiveRow();
    if (!row || IsStopping())
      return;
    row->SetProgressCaption(QueuedText());
    row->ShowNotDownloaded();
    row->RefreshSummary();
  });
}

int DownloadThreadCount() {
  return RunningWorkers(TDownloadThread::kWorkerName);
}

bool WaitForDownloadThreads(uint32_t timeout_ms) {
  return WaitForWorkers(TDownloadThread::kWorkerName, timeout_ms);
}

}  // namespace tav
