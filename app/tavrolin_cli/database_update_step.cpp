/*
 * Runs the driver database updater once and waits for it in the main thread's loop, showing its
 * reports on standard error. Each report comes through a callback: a progress code redraws a bar,
 * the verified code announces unpacking, and any other code is the final one that ends the wait.
 * RunDatabaseUpdate then maps that final code to an UpdateOutcome. When the previous database was
 * kept, PrintUpdateFailure reads the date setting from the database on disk.
 */
#include "app/tavrolin_cli/database_update_step.h"

#include <cstdio>

#include "app/tavrolin_cli/cli_session.h"
#include "core/main_thread.h"
#include "core/text_utils.h"
#include "matching/driver_database.h"
#include "net/database_updater.h"

namespace tav::cli {

namespace {

void DrawBar(int32_t position, int32_t total) {
  // A total of zero or less means the size is unknown, so only the kilobytes received so far are
  // shown.
  if (total <= 0) {
    std::fprintf(stderr, "\r\033[KDownloading the driver database... %d KB", position / 1024);
  } else {
    const int width = 40;
    // The product is taken in 64 bits because position * 40 overflows int32 above about 53 MB. For
    // example, 524288 of 2097152 bytes gives 10 '#' and 30 '.', shown as 25%.
    const int filled = static_cast<int>(static_cast<int64_t>(position) * width / total);
    std::fprintf(stderr, "\r\033[KDriver database [%s%s] %3d%%", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(),
                 static_cast<int>(static_cast<int64_t>(position) * 100 / total));
  }
  std::fflush(stderr);
}

}  // namespace

UpdateOutcome RunDatabaseUpdate(std::string* failure) {
  // A command runs the step once: its updater is the run's.
  TDatabaseUpdater updater;
  bool exists = false;
  // -1 means no final code has arrived yet; the loop below runs until a final code of 0 or more is
  // stored.
  int final_code = -1;
  const bool started = updater.UpdateDriverBases(
      &exists, [&](int code, int32_t position, int32_t total, bool* cancel) {
        // Once Ctrl-C was seen, every later report asks the updater to cancel.
        if (CliSession::Interrupted())
          *cancel = true;
        if (code == kUpdateProgress) {
          DrawBar(position, total);
        } else if (code == kUpdateVerified) {
          std::fprintf(stderr, "\r\033[KUnpacking and installing the driver database...");
        } else {
          final_code = code;
          std::fprintf(stderr, "\r\033[K");
        }
      });
  // A run that never started may still have reported a cancel; otherwise exists tells a current
  // database apart from none at all.
  if (!started) {
    if (final_code == kUpdateCancelled)
      return UpdateOutcome::kCancelled;
    return exists ? UpdateOutcome::kNotNeeded : UpdateOutcome::kImpossible;
  }
  MainThread::RunLoop([&] { return final_code >= 0; });
  // The update thread is waited for, bounded by the given timeout, before LastFailure is read.
  WaitForUpdateThread(30000);
  *failure = updater.LastFailure();
  if (failure->empty())
    *failure = "see the log";
  switch (final_code) {
    case kUpdateFinished:
      return updater.KeptPreviousDatabase() ? UpdateOutcome::kKeptPrevious
                                            : UpdateOutcome::kUpdated;
    case kUpdateCancelled:
      return UpdateOutcome::kCancelled;
    default:
      return UpdateOutcome::kFailed;
  }
}

void PrintUpdateFailure(UpdateOutcome outcome, const std::string& failure) {
  std::fprintf(stderr, "The driver database update failed: %s.\n", failure.c_str());
  if (outcome != UpdateOutcome::kKeptPrevious)
    return;
  SqliteDatabase db;
  std::string date;
  if (db.Open(DefaultDatabasePath(), true, nullptr))
    date = Trim(ReadDatabaseSetting(db, "date"));
  std::fprintf(stderr, "The driver database of %s stays in use.\n",
               date.empty() ? "an unknown date" : date.c_str());
}

}  // namespace tav::cli
