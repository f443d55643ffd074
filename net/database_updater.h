// The driver database updater: decides whether the local database must be
// (re)placed, and when so downloads "Drivers.7z" from the service on a worker
// thread, checks its MD5, unpacks it, puts the database in place and builds
// its indexes. The previous database waits as a ".prev" file meanwhile and is
// put back when the update fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "core/worker_thread.h"

namespace tav {

enum UpdateCode : int {
  kUpdateProgress = 0,  // bytes so far of the archive and its size (0, 0 before the thread starts)
  kUpdateVerified = 1,  // downloaded and checked; unpacking and installing begin
  kUpdateCancelled = 2,
  kUpdateFailed = 3,    // no database was put in place
  kUpdateFinished = 4,  // a database is in place (the new one, or the previous one again)
};

// Always called on the main thread; setting *cancel stops the update.
using UpdateCallback = std::function<void(int code, int32_t position, int32_t total, bool* cancel)>;

// The updater of one run of the program, owned by whoever runs its scans
// (the main window, a command of the command-line tool, a test): it
// remembers that the run has updated once and whether an update thread is
// running. Its state is shared with its thread, which may outlive it.
class TDatabaseUpdater {
 public:
  TDatabaseUpdater();
  // Waits (bounded, serving the main thread) for an update still running:
  // its reports reach a callback that may refer to the owner's objects.
  ~TDatabaseUpdater();
  TDatabaseUpdater(const TDatabaseUpdater&) = delete;
  TDatabaseUpdater& operator=(const TDatabaseUpdater&) = delete;

  // Starts the update thread when an update is needed; true means the
  // callback will get codes until 2, 3 or 4. *db_exists tells whether a
  // database file was there when the call began. Main thread.
  bool UpdateDriverBases(bool* db_exists, UpdateCallback callback);
  // Main thread: an update thread runs and has not reported its end.
  bool IsUpdating() const;
  // After the last update's final report: why it failed (empty when it did
  // not), and whether the previous database was put back in its place.
  std::string LastFailure() const;
  bool KeptPreviousDatabase() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  WorkerHandle worker_;
};

// Whether the service has a database at least 2 days newer than this date;
// asked only for a database 10 days old or more, at most once in 7 days.
bool IsThereBaseUpdate(DateTime database_date);

// Waits (serving the main thread) until the update thread has ended.
bool WaitForUpdateThread(uint32_t timeout_ms);

// "settings.ini" of the core work folder, section "general".
std::string UpdaterSettingsPath();

class TUpdateThread {
 public:
  // state: the updater's, whose "updating" flag the final report clears.
  TUpdateThread(std::shared_ptr<TDatabaseUpdater::State> state, UpdateCallback callback);
  void Execute();
  bool DownloadDataBase();
  static bool CheckDatabaseMD5(const std::string& expected, const std::string& file);

 private:
  bool ShouldStop() const;
  void Report(int code, int32_t position, int32_t total);
  bool DownloadArchive(const std::string& host, const std::string& path, const std::string& md5);

  std::shared_ptr<TDatabaseUpdater::State> state_;
  UpdateCallback callback_;
  bool cancel_ = false;
  int32_t last_total_ = 0;
  int32_t last_position_ = 0;
};

}  // namespace tav
