/*
 * Runs the program log. XLog calls format a line and post it to the single running LogObject,
 * which queues it under the post mutex and copies it into the memory lists. The object's thread
 * moves the queue into a write buffer every 5 s. Every 30 s it appends that buffer to the log file
 * as UTF-16LE, once it holds 100 lines or a minute has passed since the last write; Flush and Stop
 * force both steps. Identical consecutive lines collapse into counts, and each error also appends
 * a record to the error file. Init must run before anything is logged, and Stop ends the thread
 * after a final write.
 */
#include "core/log_engine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/crash_reporter.h"
#include "core/date_time.h"
#include "core/file_utils.h"
#include "core/format_settings.h"
#include "core/log_text_buffer.h"
#include "core/main_thread.h"
#include "core/program_end.h"
#include "core/program_stop.h"
#include "core/system_error.h"
#include "core/text_utils.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace tav {

namespace {

// A log file larger than this is copied to its "_prev" file and deleted before the next append.
constexpr uint64_t kRotateAtBytes = 400000;
// Intervals are in milliseconds of the tick count. The thread also wakes at least every kRoundMs
// to top up spare chunks.
constexpr uint32_t kMoveIntervalMs = 5000;
constexpr uint32_t kWriteCheckIntervalMs = 30000;
constexpr uint64_t kWriteAfterMs = 60000;
constexpr size_t kWriteAtLines = 100;
constexpr uint32_t kRoundMs = 100;

// The memory lists outlive single log objects: the track list lives until
// the program ends, the non-track list from the first start until Stop.
struct MemoryLists {
  LogTextBuffer non_track;
  bool non_track_created = false;
  LogTextBuffer track;
  // While tracking, lines go to track instead of non_track. non_track only takes lines while
  // non_track_created is set, from Init until Stop.
  bool tracking = false;
  bool crash_report_mode = false;
};

class LogObject;

// The log's process-wide state: the running log object, the memory lists,
// the log folder and the debug window. Written by XLog's operations on any
// thread; read by the log thread and by every caller. Never destroyed: a
// thread still logging while the process ends finds it.
struct LogState {
  // One lock for posting: the queue of the running log object, the repeat
  // state and the memory lists, so that queue and lists keep the same order.
  std::mutex post_mutex;
  MemoryLists lists;  // guarded by post_mutex

  std::mutex folder_mutex;
  std::string folder;

  std::mutex handler_mutex;
  XLog::DebugWindowHandler debug_window;
  // Lets a thread that asks the main thread to show the debug window wait up to a second for
  // another such request to finish first.
  std::atomic<bool> window_call_pending{false};

  // Loaded without the lifecycle lock by Log, Error, Flush and the status calls; only Init and
  // Stop change it, under lifecycle_mutex.
  std::atomic<LogObject*> log{nullptr};
  std::mutex lifecycle_mutex;
  // Log objects stay allocated until the process ends: a caller on another
  // thread may still hold the pointer it loaded just before a stop.
  std::vector<std::unique_ptr<LogObject>> objects;

  // "c:\debug.log.pc" existed at the first question (-1: not asked yet).
  std::atomic<int> debug_log_mode{-1};
};

LogState& State();

std::mutex& PostMutex() {
  return State().post_mutex;
}

MemoryLists& Lists() {
  return State().lists;
}

std::string Folder() {
  std::lock_guard<std::mutex> lock(State().folder_mutex);
  return State().folder;
}

// Set while this thread writes an error record, so that an error logged from within that work does
// not start a second record.
thread_local bool t_in_error_record = false;

// Spare chunks each growing buffer keeps ready.
constexpr size_t kSparesAhead = 2;

class LogObject {
 public:
  // Spares are prepared before the thread starts, so the first posts need not wake it for chunks.
  LogObject() : format_(UserFormatSettings()) {
    const uint64_t now = platform::GetTickCount64();
    next_move_ = now + kMoveIntervalMs;
    next_write_check_ = now + kWriteCheckIntervalMs;
    PrepareSpares();
  }

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }

  // Posting a line: repeat check, summaries, the stored line (time + line)
  // into the queue and the memory list. False when the line was dropped or
  // collapsed into a repeat count.
  bool Post(const std::string& line, bool is_error) {
    // Once FlushNow(true) has set stopping_, posts that start afterwards are dropped instead of
    // landing behind the final write.
    if (stopping_.load(std::memory_order_relaxed) || IsApplicationTerminated())
      return false;
    // Reused per thread to spare an allocation per line; the time text is built before the post
    // lock is taken.
    thread_local std::string stored;
    stored.clear();
    AppendTimeText(&stored);
    stored += ' ';
    stored += line;
    bool short_of_spares = false;
    {
      std::lock_guard<std::mutex> lock(PostMutex());
      std::string& last = is_error ? last_error_ : last_log_;
      int& repeats = is_error ? error_repeats_ : log_repeats_;
      // Compared without the time prefix, so the same text a second later still counts as a
      // repeat. Example: three identical logs in a row queue the first and count two. The next
      // different line first emits "Multiple logs: ... Count: 2".
      if (!last.empty() && last == line) {
        ++repeats;
        return false;
      }
      // Pending counts of both kinds go out before any new line of either kind, so an info line
      // also flushes a pending error count.
      if (error_repeats_ > 0) {
        EmitLocked("Multiple errors: " + last_error_ + " Count: " + std::to_string(error_repeats_));
        error_repeats_ = 0;
      }
      if (log_repeats_ > 0) {
        EmitLocked("Multiple logs: " + last_log_ + " Count: " + std::to_string(log_repeats_));
        log_repeats_ = 0;
      }
      EmitLocked(stored);
      last = line;
      // Checked under the lock. The wake happens after the lock is released, so the thread can
      // take it to add chunks.
      short_of_spares = queue_.spare_count() == 0 || Lists().non_track.spare_count() == 0;
    }
    if (short_of_spares)
      WakeThread();
    return true;
  }

  // Moves the queue and writes the buffer now (XLog.Flush / XLog.Stop).
  void FlushNow(bool final) {
    // Set first, so posts that begin after this point are dropped.
    if (final)
      stopping_ = true;
    std::lock_guard<std::recursive_mutex> lock(file_mutex_);
    MoveQueue();
    WriteBuffer(true);
  }

  void AskToEnd() {
    {
      std::lock_guard<std::mutex> lock(sleep_mutex_);
      terminate_ = true;
    }
    sleep_cv_.notify_all();
  }

  void Join() {
    if (thread_.joinable()) {
      // A thread cannot join itself (std::thread::join would throw), so a Stop reached on the log
      // thread detaches it instead.
      if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
      } else {
        thread_.join();
      }
    }
  }

  bool stopping() const { return stopping_; }
  std::atomic<bool>& alive() { return alive_; }

  // The error record: the error line, the 21 lines before the last line of
  // "program.log", and a closing rule, appended to "program_error.log".
  void WriteErrorRecord(const std::string& error_line) {
    std::vector<std::string> record;
    record.push_back(DateTimeToStr(Now(), format_) + ": " + error_line);
    record.push_back("Last log entries:");
    // The queue is written out first so that the lines read back below include those just posted.
    std::lock_guard<std::recursive_mutex> lock(file_mutex_);
    MoveQueue();
    WriteBuffer(true);
    const std::string path = LogPath();
    if (!path.empty() && platform::FileExists(path)) {
      const std::vector<std::string> lines = ReadLogFileLines(path);
      const int count = static_cast<int>(lines.size());
      // Indices count-22 to count-2 take at most 21 lines and leave out the file's last line.
      // Example: with 10 lines only indices 0 to 8 are taken.
      for (int i = count - 22; i <= count - 2; ++i) {
        if (i >= 0)
          record.push_back(lines[static_cast<size_t>(i)]);
      }
    }
    record.push_back(std::string(40, '='));
    std::vector<uint8_t> bytes;
    for (const std::string& line : record)
      AppendUtf16(line, &bytes);
    // Written as UTF-16LE through the same append as the main log, rotation included.
    AppendBytes(ErrorLogPath(), bytes);
  }

 private:
  // The local time in the user's long time format, made once per second.
  void AppendTimeText(std::string* out) {
    thread_local int64_t cached_second = -1;
    thread_local std::string cached_text;
    const DateTime now = Now();
    // The DateTime times 86400 counts whole seconds, so posts within one second share one
    // formatted text per thread.
    const auto second = static_cast<int64_t>(now * 86400.0);
    if (second != cached_second) {
      cached_text = TimeToStr(now, format_);
      cached_second = second;
    }
    *out += cached_text;
  }

  // Caller holds the post mutex.
  void EmitLocked(std::string_view line) {
    queue_.Append(line);
    MemoryLists& lists = Lists();
    // In crash report mode lines reach only the file queue, not the memory lists.
    if (lists.crash_report_mode)
      return;
    if (lists.tracking) {
      lists.track.Append(line);
    } else if (lists.non_track_created) {
      lists.non_track.Append(line);
    }
  }

  void WakeThread() {
    {
      std::lock_guard<std::mutex> lock(sleep_mutex_);
      wake_ = true;
    }
    sleep_cv_.notify_one();
  }

  // Makes the spare chunks of the growing buffers outside the posting lock.
  void PrepareSpares() {
    // Each chunk is made with the post lock released, so posting threads do not wait on the
    // allocation. The count is checked again under the lock each round, until kSparesAhead chunks
    // are ready.
    auto top_up = [](LogTextBuffer& buffer) {
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(PostMutex());
          if (buffer.spare_count() >= kSparesAhead)
            return;
        }
        auto chunk = LogTextBuffer::MakeTouchedChunk();
        std::lock_guard<std::mutex> lock(PostMutex());
        buffer.AddSpare(std::move(chunk));
      }
    };
    top_up(queue_);
    top_up(Lists().non_track);
    bool tracking = false;
    {
      // Switched by StartTrackLogs and StopTrackLogs on other threads.
      std::lock_guard<std::mutex> lock(PostMutex());
      tracking = Lists().tracking;
    }
    if (tracking)
      top_up(Lists().track);
  }

  void Run() {
    try {
      while (!IsApplicationTerminated() && !IsStopping()) {
        {
          std::unique_lock<std::mutex> lock(sleep_mutex_);
          if (terminate_)
            break;
        }
        const uint64_t now = platform::GetTickCount64();
        // Both deadlines are set from the tick read at the top of the round, not from when the
        // work ends.
        if (next_move_ < now) {
          std::lock_guard<std::recursive_mutex> lock(file_mutex_);
          MoveQueue();
          next_move_ = now + kMoveIntervalMs;
        }
        if (next_write_check_ < now) {
          std::lock_guard<std::recursive_mutex> lock(file_mutex_);
          WriteBuffer(false);
          next_write_check_ = now + kWriteCheckIntervalMs;
        }
        PrepareSpares();
        {
          std::unique_lock<std::mutex> lock(sleep_mutex_);
          // Sleeps up to kRoundMs, or until Post finds no spare chunk or AskToEnd asks to end;
          // wake_ is cleared for the next round.
          sleep_cv_.wait_for(lock, std::chrono::milliseconds(kRoundMs),
                             [this] { return terminate_ || wake_; });
          wake_ = false;
        }
        // Marks a completed round for WaitAlive, which clears the mark and polls for it.
        alive_ = true;
      }
    } catch (const std::exception& e) {
      // Errors during stopping or program end are not reported.
      if (!IsApplicationTerminated() && !IsStopping()) {
        XLog::Error("XLog.Execute", "Common error", 0, e.what());
        ReportThreadException("XLog", std::current_exception());
      }
    } catch (...) {
      if (!IsApplicationTerminated() && !IsStopping()) {
        ReportThreadException("XLog", std::current_exception());
      }
    }
    // The final move and write also run after an exception, so queued lines still reach the file
    // when the loop ends.
    try {
      std::lock_guard<std::recursive_mutex> lock(file_mutex_);
      MoveQueue();
      WriteBuffer(true);
    } catch (...) {
    }
  }

  // Caller holds file_mutex_.
  void MoveQueue() {
    // An empty write buffer is swapped with the queue, moving chunks without copying lines.
    // Otherwise a buffer left by a failed write keeps its lines, and the queue's lines are
    // appended after them.
    std::lock_guard<std::mutex> lock(PostMutex());
    if (queue_.empty())
      return;
    if (write_buffer_.empty()) {
      write_buffer_.Swap(queue_);
    } else {
      queue_.ForEach([this](std::string_view line) { write_buffer_.Append(line); });
      queue_.Clear();
    }
  }

  // Caller holds file_mutex_.
  void WriteBuffer(bool forced) {
    if (writing_)
      return;  // an error while writing must not write again
    // Without a folder the buffer is emptied, so lines do not pile up with no file to go to.
    if (Folder().empty()) {
      std::lock_guard<std::mutex> lock(PostMutex());
      ClearWriteBufferLocked();
      return;
    }
    const uint64_t now = platform::GetTickCount64();
    // Example: 40 lines with 20 s since the last write wait for later; 100 lines, or 40 lines
    // after 60 s, are written now.
    if (!forced && write_buffer_.size() < kWriteAtLines && now - last_write_tick_ < kWriteAfterMs) {
      return;
    }
    {
      std::lock_guard<std::mutex> lock(PostMutex());
      // Only the error count is queued here; a pending count of repeated logs waits for the next
      // post.
      if (error_repeats_ > 0) {
        // Goes out with a later write, as its place in the queue says.
        queue_.Append("Multiple errors:" + last_error_ +
                      " Count: " + std::to_string(error_repeats_));
        error_repeats_ = 0;
      }
    }
    if (write_buffer_.empty())
      return;
    writing_ = true;
    last_write_tick_ = now;
    bytes_.clear();
    write_buffer_.ForEach([this](std::string_view line) { AppendUtf16(line, &bytes_); });
    // The buffer is cleared only after a successful append. On failure its lines stay, and the
    // next write retries them with newer lines behind them.
    if (AppendBytes(LogPath(), bytes_)) {
      std::lock_guard<std::mutex> lock(PostMutex());
      ClearWriteBufferLocked();
    }
    writing_ = false;
  }

  void ClearWriteBufferLocked() {
    write_buffer_.Clear();
    queue_.TakeSpares(write_buffer_);
  }

  std::string LogPath() {
    // Cached once a folder is known, so this object keeps its first path even if a later Init sets
    // another folder.
    if (log_path_.empty()) {
      const std::string folder = Folder();
      if (!folder.empty())
        log_path_ = folder + std::string(XLog::kLogFile);
    }
    return log_path_;
  }

  std::string ErrorLogPath() {
    if (error_log_path_.empty()) {
      const std::string folder = Folder();
      if (!folder.empty())
        error_log_path_ = folder + std::string(XLog::kErrorLogFile);
    }
    return error_log_path_;
  }

  // Appends UTF-16LE lines (each ending in CR LF) to a log file. An existing
  // file gets them after an extra empty line's worth of CR LF at the end of
  // the batch; a missing file is made with a byte-order mark. A failed open
  // is tried once more after 100 ms; after that the lines stay for the next
  // write (false).
  bool AppendBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    if (path.empty() || bytes.empty())
      return true;
    try {
      Rotate(path);
      if (platform::FileExists(path)) {
        platform::File file = XFile::AssignFileW(path, false, true);
        if (!file.IsOpen()) {
          platform::Sleep(100);
          file = XFile::AssignFileW(path, false, true);
        }
        if (!file.IsOpen())
          return false;
        // The extra CR LF is added for this write only and removed afterwards, whether or not the
        // write succeeded.
        bytes.insert(bytes.end(), {0x0D, 0x00, 0x0A, 0x00});
        const bool written = file.Write(bytes.data(), bytes.size());
        bytes.resize(bytes.size() - 4);
        return written;
      }
      // A missing file, new or just rotated away, is created along with its folder and starts with
      // the UTF-16LE byte-order mark.
      XFile::ForceDirectories(ExtractFilePath(path));
      platform::File file;
      if (!file.Open(path, platform::File::kWrite, platform::File::kShareRead,
                     platform::File::kCreateAlways)) {
        return false;
      }
      static constexpr uint8_t kBom[2] = {0xFF, 0xFE};
      return file.Write(kBom, 2) && file.Write(bytes.data(), bytes.size());
    } catch (...) {
      return false;
    }
  }

  static void AppendUtf16(std::string_view line, std::vector<uint8_t>* bytes) {
    bool ascii = true;
    // Plain ASCII is widened byte by byte, each byte followed by a zero. Any other text goes
    // through the UTF-8 to UTF-16LE conversion.
    for (unsigned char c : line) {
      if (c >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) {
      for (unsigned char c : line) {
        bytes->push_back(c);
        bytes->push_back(0);
      }
    } else {
      const std::vector<uint8_t> wide = Utf8ToUtf16leBytes(line, false);
      bytes->insert(bytes->end(), wide.begin(), wide.end());
    }
    bytes->insert(bytes->end(), {0x0D, 0x00, 0x0A, 0x00});
  }

  static void Rotate(const std::string& path) {
    uint64_t size = 0;
    if (!platform::GetFileSize(path, &size) || size <= kRotateAtBytes)
      return;
    // The last four characters are replaced: "program.log" becomes "program_prev.log".
    const std::string prev = path.substr(0, path.size() - 4) + "_prev.log";
    if (platform::FileExists(prev)) {
      // An old copy that cannot be deleted is kept and the current file is not copied. Either way
      // the current file is deleted, so the next append starts a new one.
      if (XFile::DeleteFile(prev))
        platform::CopyFile(path, prev, false);
    } else {
      platform::CopyFile(path, prev, false);
    }
    XFile::DeleteFile(path);
  }

  TFormatSettings format_;
  std::thread thread_;

  // Guarded by the post mutex.
  LogTextBuffer queue_;
  std::string last_error_, last_log_;
  int error_repeats_ = 0;
  int log_repeats_ = 0;

  std::recursive_mutex file_mutex_;
  LogTextBuffer write_buffer_;  // swapped with the queue under both locks
  std::vector<uint8_t> bytes_;
  std::string log_path_, error_log_path_;
  uint64_t last_write_tick_ = 0;
  bool writing_ = false;

  std::mutex sleep_mutex_;
  std::condition_variable sleep_cv_;
  bool terminate_ = false;
  bool wake_ = false;

  std::atomic<bool> stopping_{false};
  std::atomic<bool> alive_{false};
  uint64_t next_move_ = 0;
  uint64_t next_write_check_ = 0;
};

LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

// An info line is ": routine PARAMS: message"; Post puts the time in front.
void InfoLine(std::string_view routine, std::string_view message, std::string* line) {
  line->clear();
  *line += ": ";
  *line += routine;
  if (!message.empty()) {
    *line += " PARAMS: ";
    *line += message;
  }
}

std::string ErrorLine(std::string_view routine,
                      std::string_view message,
                      int32_t last_error,
                      std::string_view params) {
  // Example: routine "Save", message "failed" and error 5 give "ERROR (): Save MESS: failed
  // LAST_ERR (5, 00000005): " followed by the system's text for 5.
  std::string line = "ERROR (): ";
  line += routine;
  if (!message.empty())
    line += " MESS: " + std::string(message);
  if (!params.empty())
    line += " PARAMS: " + std::string(params);
  if (last_error != 0) {
    line += " LAST_ERR (" + std::to_string(last_error) + ", " +
            IntToHex(static_cast<uint32_t>(last_error), 8) + "): " + SysErrorMessage(last_error);
  }
  return line;
}

void ShowDebugWindowFromAnyThread() {
  {
    std::lock_guard<std::mutex> lock(State().handler_mutex);
    if (!State().debug_window)
      return;
  }
  // On the main thread the window is shown directly; other threads hand it over through
  // Synchronize and wait for it.
  if (MainThread::IsMainThread()) {
    XLog::ShowDebugWindow();
    return;
  }
  std::atomic<bool>& pending = State().window_call_pending;
  // Waits at most ten times 100 ms for another thread's request to finish, then goes ahead either
  // way.
  for (int i = 0; i < 10 && pending; ++i)
    platform::Sleep(100);
  pending = true;
  MainThread::Synchronize([] { XLog::ShowDebugWindow(); });
  pending = false;
}

}  // namespace

void XLog::Init(std::string_view folder) {
  // Nothing is started once the program is stopping.
  if (IsStopping())
    return;
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.lifecycle_mutex);
  {
    std::lock_guard<std::mutex> folder_lock(state.folder_mutex);
    // The folder is stored even when a log already runs; the running object keeps any paths it has
    // already cached.
    state.folder = folder;
  }
  if (state.log.load())
    return;
  {
    std::lock_guard<std::mutex> post_lock(state.post_mutex);
    state.lists.non_track_created = true;
  }
  auto object = std::make_unique<LogObject>();
  object->Start();
  // Published only after the thread has started. The object is kept in objects, so a pointer
  // another thread loaded stays valid after Stop.
  state.log.store(object.get());
  state.objects.push_back(std::move(object));
  // A log still running when the program ends gets its final flush then.
  ArmProgramEnd();
}

void XLog::Log(std::string_view routine, std::string_view message) {
  LogObject* log = State().log.load(std::memory_order_acquire);
  if (!log)
    return;
  // Reused per thread; Post builds its own stored text from it before queuing.
  thread_local std::string line;
  InfoLine(routine, message, &line);
  log->Post(line, false);
}

void XLog::Error(std::string_view routine,
                 std::string_view message,
                 int32_t last_error,
                 std::string_view params) {
  LogObject* log = State().log.load(std::memory_order_acquire);
  if (!log)
    return;
  try {
    std::string line = ErrorLine(routine, message, last_error, params);
    const bool emitted = log->Post(line, true);
    // Shown only in debug log mode, and not for a line that was collapsed into a repeat count.
    if (emitted && IsDebugLogMode())
      ShowDebugWindowFromAnyThread();
    if (t_in_error_record)
      return;
    t_in_error_record = true;
    // In debug log mode, while stopping, the error is also shown in a message box; off the main
    // thread a beep comes first.
    if (IsDebugLogMode() && IsStopping()) {
      if (MainThread::IsMainThread()) {
        platform::MessageBox(line + "\n\r", "", platform::mb::kOk);
      } else {
        platform::Beep(750, 300);
        platform::MessageBox(line, "Error on Terminate", platform::mb::kOk);
      }
    }
    // The record is written even for a repeat that Post collapsed, since only the debug window
    // depends on emitted.
    log->WriteErrorRecord(line);
    t_in_error_record = false;
  } catch (...) {
    t_in_error_record = false;
  }
}

void XLog::Flush() {
  LogObject* log = State().log.load(std::memory_order_acquire);
  if (!log)
    return;
  try {
    log->FlushNow(false);
  } catch (...) {
  }
}

void XLog::Stop() {
  LogState& state = State();
  LogObject* log = nullptr;
  {
    std::lock_guard<std::mutex> lock(state.lifecycle_mutex);
    log = state.log.load();
    if (!log)
      return;
    try {
      // The final write runs under the lifecycle lock, so a concurrent Init waits for it.
      log->FlushNow(true);
    } catch (...) {
    }
    log->AskToEnd();
    // Cleared before the join so no new caller loads this object; callers already holding it have
    // their posts dropped by stopping_.
    state.log.store(nullptr);
    std::lock_guard<std::mutex> post_lock(state.post_mutex);
    // Only the non-track list is emptied; the track list stays for StopTrackLogs.
    state.lists.non_track.Release();
    state.lists.non_track_created = false;
  }
  // Joined after the lifecycle lock is released.
  log->Join();
}

bool XLog::IsCreated() {
  return State().log.load() != nullptr;
}

bool XLog::IsRunning() {
  LogObject* log = State().log.load();
  return log && !log->stopping();
}

bool XLog::WaitAlive() {
  LogObject* log = State().log.load();
  if (!log || log->stopping())
    return false;
  // Clears the mark, then polls up to 30 times 100 ms for the thread to finish a round and set it
  // again.
  log->alive() = false;
  for (int i = 0; i < 30; ++i) {
    platform::Sleep(100);
    if (log->alive())
      return true;
  }
  return false;
}

void XLog::StartTrackLogs() {
  std::lock_guard<std::mutex> lock(PostMutex());
  // Each start empties the track list, so earlier lines are not kept.
  Lists().track.Clear();
  Lists().tracking = true;
}

std::vector<std::string> XLog::StopTrackLogs() {
  std::lock_guard<std::mutex> lock(PostMutex());
  Lists().tracking = false;
  // Tracking stops and the lines are copied under one lock, so no line slips in between.
  return Lists().track.Lines();
}

std::vector<std::string> XLog::GetNonTrackLogs() {
  std::lock_guard<std::mutex> lock(PostMutex());
  return Lists().non_track.Lines();
}

void XLog::SetCrashReportMode(bool on) {
  std::lock_guard<std::mutex> lock(PostMutex());
  Lists().crash_report_mode = on;
}

void XLog::SetDebugWindowHandler(DebugWindowHandler handler) {
  std::lock_guard<std::mutex> lock(State().handler_mutex);
  State().debug_window = std::move(handler);
}

void XLog::ShowDebugWindow() {
  DebugWindowHandler handler;
  {
    std::lock_guard<std::mutex> lock(State().handler_mutex);
    handler = State().debug_window;
  }
  if (!handler)
    return;
  // Flushed first so the files read below hold every line posted so far.
  Flush();
  const std::string folder = Folder();
  const std::string log = folder + std::string(kLogFile);
  const std::string prev = folder + "program_prev.log";
  std::vector<std::string> lines;
  // The previous file is read only when the current one exists, and its lines come first.
  if (platform::FileExists(log)) {
    if (platform::FileExists(prev))
      lines = ReadLogFileLines(prev);
    const std::vector<std::string> current = ReadLogFileLines(log);
    lines.insert(lines.end(), current.begin(), current.end());
  }
  handler(lines);
}

bool IsDebugLogMode() {
  std::atomic<int>& mode = State().debug_log_mode;
  // The file is checked once; ForgetDebugLogMode makes the next call check again. Two first calls
  // at once may both check, which only repeats the same test.
  if (mode < 0)
    mode = platform::FileExists("c:\\debug.log.pc") ? 1 : 0;
  return mode == 1;
}

void ForgetDebugLogMode() {
  State().debug_log_mode = -1;
}

std::vector<std::string> ReadLogFileLines(std::string_view path) {
  platform::File file;
  std::vector<std::string> lines;
  if (!file.Open(path, platform::File::kRead,
                 platform::File::kShareRead | platform::File::kShareWrite,
                 platform::File::kOpenExisting)) {
    return lines;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    // Read in 64 KiB pieces until a read fails or returns nothing.
    if (!file.Read(buffer, sizeof buffer, &got) || got == 0)
      break;
    bytes.append(buffer, got);
  }
  std::string text;
  // UTF-16LE with its mark, as this log writes, is converted to UTF-8; a UTF-8 mark is dropped;
  // anything else is taken as it is.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    text = Utf16leBytesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, bytes.size() - 2);
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = bytes.substr(3);
  } else {
    text = bytes;
  }
  // A text ending in a line break has no empty line after it.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or LF as one each. Example: "a\r\n\nb" gives "a",
    // "" and "b".
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace tav
