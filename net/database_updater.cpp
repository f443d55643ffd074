/*
 * Keeps the local driver database current. UpdateDriverBases runs on the main thread: it restores
 * a leftover ".prev", reads the database's "date" setting and asks IsThereBaseUpdate whether the
 * service has something newer. When an update is due, it moves the database aside to ".prev" and
 * starts a TUpdateThread. The thread gets the archive's address and MD5 from the service,
 * downloads the archive, unpacks it, renames the result into place and indexes it; on failure it
 * moves a readable ".prev" back. Every report reaches the main thread through
 * MainThread::Synchronize, and the final report clears the shared updating flag.
 */
#include "net/database_updater.h"

#include "core/archive.h"
#include "core/crash_reporter.h"
#include "core/file_utils.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/md5.h"
#include "core/program_stop.h"
#include "core/settings.h"
#include "core/system_facts.h"
#include "core/text_utils.h"
#include "core/worker_thread.h"
#include "devices/device_dates.h"
#include "matching/driver_database.h"
#include "net/internet.h"
#include "net/progress_throttle.h"
#include "net/service_hosts.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace tav {

// Written on the main thread only (the reports run there).
struct TDatabaseUpdater::State {
  // Set by UpdateDriverBases before the thread starts. Cleared by the thread's final report, by
  // its exception handler, or by a failed thread start.
  bool updating = false;
  // Once this is set, a later call in the same run returns early whenever a database file exists.
  bool updated_this_run = false;
  // Written by the thread before its final report, read on the main thread
  // after it.
  std::string failure;
  // Set only when the thread, after a failed download, has put a readable ".prev" back in place.
  bool kept_previous = false;
};

namespace {

constexpr std::string_view kWorkerName = "TUpdateThread";

constexpr int32_t kTimeoutMs = 5000;
// The service's answer must contain this text to count as offering a database.
constexpr std::string_view kDatabaseFragment = "\"ok\":1,\"error\":0,\"url\":\"";

std::string Work(std::string_view name) {
  return GetFolders().core_work + std::string(name);
}

DateTime ReadLastUpdate(const TMemIniFile& settings) {
  return settings.ReadDate("general", "LastUpdate", 0, UserFormatSettings());
}

// On a failed write, waits one second and tries once more; only a second failure is logged as an
// error.
void SaveSettings(const TMemIniFile& settings,
                  const char* routine,
                  const char* first,
                  const char* second) {
  if (settings.UpdateFile())
    return;
  XLog::Log(routine, std::string(first) + settings.FileName());
  platform::Sleep(1000);
  if (!settings.UpdateFile())
    XLog::Error(routine, second, 0, settings.FileName());
}

// The text after a fragment up to the next double quote.
std::string After(const std::string& text, std::string_view fragment) {
  // A missing fragment gives an empty string; a missing closing quote gives the rest of the text.
  const size_t at = text.find(fragment);
  if (at == std::string::npos)
    return {};
  const size_t start = at + fragment.size();
  const size_t end = text.find('"', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Returns false when the database cannot be opened, prepared or stepped. Otherwise it returns
// true, and *found tells whether a "date" row exists; without one, *date is left as it was.
bool ReadDatabaseDate(const std::string& path, DateTime* date, bool* found) {
  SqliteDatabase db;
  std::string error;
  if (!db.Open(path, true, &error)) {
    XLog::Error("UpdateDriverBases", "TSQLiteDatabase.Create failed: " + error);
    XLog::Error("UpdateDriverBases", "Wrong database", 0, error);
    return false;
  }
  SqliteStatement* stmt = db.Prepare(driver_sql::kSetting, &error);
  if (!stmt) {
    XLog::Error("UpdateDriverBases", "sldb.GetTable fail");
    XLog::Error("UpdateDriverBases", "Wrong database", 0, error);
    return false;
  }
  stmt->Bind(1, "date");
  *found = stmt->Step();
  if (*found)
    *date = TextToDate(Trim(stmt->Text("value")), true);
  // ok() is checked after the step, because Step returns false both at the end and on an error.
  if (!stmt->ok()) {
    XLog::Error("UpdateDriverBases", "sldb.GetTable fail");
    XLog::Error("UpdateDriverBases", "Wrong database", 0, db.LastError());
    return false;
  }
  return true;
}

}  // namespace

std::string UpdaterSettingsPath() {
  return Work("settings.ini");
}

bool IsThereBaseUpdate(DateTime database_date) {
  constexpr const char* kRoutine = "IsThereBaseUpdate";
  const DateTime now = Now();
  // LastUpdate is written only when the service answers with a readable date, so a failed request
  // is tried again on the next call instead of being skipped for seven days.
  if (now - database_date < 10)
    return false;
  XLog::Log(kRoutine, "Old database: checking");
  const TFormatSettings user = UserFormatSettings();
  TMemIniFile settings(UpdaterSettingsPath());
  const DateTime last_update = ReadLastUpdate(settings);
  bool found_new = false;
  if (now - last_update < 7) {
    XLog::Log(kRoutine, "Recently checked. Skip: " + DateToStr(last_update, user));
  } else {
    std::vector<std::string> lines;
    if (!XInternet::LoadInternetPage(kServiceAgent, ServiceHost(), "/rpc/getlastupdatecxw",
                                     kTimeoutMs, {}, false, &lines)) {
      XLog::Error(kRoutine, "Fail get info about update");
    } else if (lines.empty() || lines[0].find("date") == std::string::npos) {
      XLog::Error(kRoutine, "Date not found", 0, Join(lines, "\r\n"));
    } else {
      // Skips the 7 characters of `date":"` and takes the 10 characters that follow. A text that
      // cannot be read as a date gives 0, which is treated as broken.
      const std::string text = lines[0].substr(lines[0].find("date") + 7, 10);
      const DateTime service_date = TextToDate(text, true);
      if (service_date == 0) {
        XLog::Error(kRoutine, "LastUpdate broken", 0, Join(lines, "\r\n"));
      } else {
        settings.WriteDate("general", "LastUpdate", DatePart(now), user);
        if (service_date - database_date >= 2) {
          XLog::Log(kRoutine, "Found new: " + DateToStr(database_date, user) + " -> " +
                                  DateToStr(service_date, user));
          found_new = true;
        } else {
          XLog::Log(kRoutine, "Up-to-date");
        }
      }
    }
  }
  SaveSettings(settings, kRoutine, "Ini.UpdateFile: ", "Ini.UpdateFile 2");
  return found_new;
}

TDatabaseUpdater::TDatabaseUpdater() : state_(std::make_shared<State>()) {}
TDatabaseUpdater::~TDatabaseUpdater() {
  // The wait is bounded. A thread that is still running keeps the shared State alive through its
  // own pointer to it.
  worker_.Wait(kWorkerStopWaitMs);
}

// An update killed mid-way leaves the old database only as ".prev": it is
// put back before anything reads the database, when it can be read itself.
void PutBackPreviousDatabase(const std::string& path, std::string_view routine) {
  const std::string prev = path + ".prev";
  // Does nothing when the database exists or no ".prev" exists; an unreadable ".prev" is left
  // where it is.
  if (platform::FileExists(path) || !platform::FileExists(prev))
    return;
  if (!DatabaseIsReadable(prev, routine)) {
    XLog::Error(routine, "Previous database not restored", 0, prev);
    return;
  }
  int32_t error = 0;
  if (platform::MoveFile(prev, path, false, &error)) {
    XLog::Log(routine, "Previous database restored: " + path);
  } else {
    XLog::Error(routine, "RenameFile fail", error, prev);
  }
}

bool TDatabaseUpdater::UpdateDriverBases(bool* db_exists, UpdateCallback callback) {
  constexpr const char* kRoutine = "UpdateDriverBases";
  // A second call while a thread runs is refused before any database file is touched.
  if (state_->updating) {
    XLog::Error(kRoutine, "Already updating", 0, "UpdateDriverBases: Already updating");
    return false;
  }
  const std::string path = DefaultDatabasePath();
  // Runs before the existence check, so a database lost during an update counts as present once
  // its ".prev" is restored.
  PutBackPreviousDatabase(path, kRoutine);
  *db_exists = platform::FileExists(path);
  bool need_update = !*db_exists;
  if (!*db_exists)
    XLog::Log(kRoutine, "No database: Update requires " + path);
  if (*db_exists) {
    DateTime date = 0;
    bool found = false;
    // A database that cannot be read, or that has no date, forces an update without asking the
    // service.
    if (!ReadDatabaseDate(path, &date, &found)) {
      need_update = true;
    } else if (!found) {
      XLog::Log(kRoutine, "sltb.Count = 0: Update requires");
      need_update = true;
    } else if (IsThereBaseUpdate(date)) {
      XLog::Log(kRoutine, "There is new database: " + DateToText(date, true) + " - " +
                              DateToStr(date, UserFormatSettings()));
      need_update = true;
    }
  }
  // Only one update per run while a database exists, even when the checks above still want one.
  // With no database file, another attempt is allowed.
  if (state_->updated_this_run && *db_exists)
    return false;
  // With no update due, the database is replaced only when QuickCheckDatabase returns false.
  if (!need_update && QuickCheckDatabase())
    return false;
  XLog::Log(kRoutine, "Update requires");
  bool cancel = false;
  // The first report goes out before any file moves, so a cancel here leaves every file as it was.
  callback(kUpdateProgress, 0, 0, &cancel);
  if (cancel) {
    bool ignored = false;
    callback(kUpdateCancelled, 0, 0, &ignored);
    return false;
  }
  state_->updating = true;
  state_->updated_this_run = true;
  state_->failure.clear();
  state_->kept_previous = false;
  // The old database becomes ".prev" before the thread starts. Execute deletes it after a success
  // or tries to move it back after a failure.
  if (platform::FileExists(path)) {
    const std::string prev = path + ".prev";
    if (!XFile::DeleteFile(prev))
      XLog::Error(kRoutine, "DeleteFile fail", 0, prev);
    int32_t error = 0;
    if (!platform::MoveFile(path, prev, false, &error))
      XLog::Error(kRoutine, "RenameFile fail", error, path);
  }
  // The worker lambda holds the thread object, so it lives as long as the thread's body runs.
  auto thread = std::make_shared<TUpdateThread>(state_, callback);
  std::string error;
  worker_ = StartWorker(
      kWorkerName, [thread](const StopToken&) { thread->Execute(); }, &error);
  if (!worker_) {
    // No thread to be had: the previous database comes back and the caller
    // still gets its final report.
    XLog::Error(kRoutine, "CreateThread fail", 0, error);
    if (platform::FileExists(path + ".prev"))
      platform::MoveFile(path + ".prev", path, true);
    state_->updating = false;
    bool ignored = false;
    // Finished when a database file is in place after the restore, failed otherwise. The call
    // still returns true because the callback has received its final code.
    callback(platform::FileExists(path) ? kUpdateFinished : kUpdateFailed, 0, 0, &ignored);
  }
  return true;
}

bool TDatabaseUpdater::IsUpdating() const {
  return state_->updating;
}

std::string TDatabaseUpdater::LastFailure() const {
  // Both getters hide the values while a thread runs, because the thread writes them before its
  // final report.
  return state_->updating ? std::string() : state_->failure;
}

bool TDatabaseUpdater::KeptPreviousDatabase() const {
  return !state_->updating && state_->kept_previous;
}

bool WaitForUpdateThread(uint32_t timeout_ms) {
  return WaitForWorkers(kWorkerName, timeout_ms);
}

TUpdateThread::TUpdateThread(std::shared_ptr<TDatabaseUpdater::State> state,
                             UpdateCallback callback)
    : state_(std::move(state)), callback_(std::move(callback)) {}

bool TUpdateThread::ShouldStop() const {
  // Checked between steps and inside the download progress callback. cancel_ is set by the
  // caller's callback through Report.
  return IsApplicationTerminated() || IsStopping() || cancel_;
}

// A final code clears updating before the callback runs, so the callback already sees IsUpdating()
// as false.
void TUpdateThread::Report(int code, int32_t position, int32_t total) {
  last_position_ = position;
  last_total_ = total;
  MainThread::Synchronize([&] {
    if (code == kUpdateCancelled || code == kUpdateFailed || code == kUpdateFinished) {
      state_->updating = false;
    }
    callback_(code, position, total, &cancel_);
  });
}

bool TUpdateThread::CheckDatabaseMD5(const std::string& expected, const std::string& file) {
  constexpr const char* kRoutine = "TUpdateThread.CheckDatabaseMD5";
  // An empty expected hash passes the check; it is only logged.
  if (expected.empty()) {
    XLog::Error(kRoutine, "BaseMd5 empty");
    return true;
  }
  Md5Digest digest;
  // On a failed read, waits one second and tries once more. A digest that still cannot be computed
  // is zero-filled and compared as it is.
  if (!MD5File(file, &digest)) {
    platform::Sleep(1000);
    if (!MD5File(file, &digest))
      digest.fill(0);
  }
  const std::string computed = MD5DigestToHex(digest);
  if (computed == expected)
    return true;
  XLog::Error(kRoutine, "Fail", 0, computed + " " + expected);
  // A file that does not match is deleted, so the next attempt downloads it afresh.
  if (!XFile::DeleteFile(file))
    XLog::Error(kRoutine, "Delete fail", 0, file);
  return false;
}

bool TUpdateThread::DownloadArchive(const std::string& host,
                                    const std::string& path,
                                    const std::string& md5) {
  constexpr const char* kRoutine = "TUpdateThread.DownloadDataBase";
  const std::string archive = Work("Drivers.7z");
  ProgressThrottle throttle;
  // Progress goes through the throttle, so not every chunk crosses to the main thread.
  const TransferProgress progress = [&](int32_t position, int32_t total) {
    if (throttle.ShouldReport(position, total))
      Report(kUpdateProgress, position, total);
    return !ShouldStop();
  };
  bool downloaded = false;
  // Up to three attempts. A failed download waits a second before the next attempt, while an MD5
  // mismatch retries at once. downloaded records whether any attempt got a file, which chooses the
  // failure text.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (!XInternet::LoadInternetFile(kServiceAgent, host, path, kTimeoutMs, progress, false,
                                     archive)) {
      XLog::Error(kRoutine, "Cannot download Drivers, Attempt " + std::to_string(attempt), 0,
                  archive);
      if (ShouldStop()) {
        Report(kUpdateCancelled, 0, 0);
        return false;
      }
      if (attempt < 3)
        platform::Sleep(1000);
      continue;
    }
    downloaded = true;
    if (CheckDatabaseMD5(md5, archive))
      return true;
    XLog::Error(kRoutine, "CheckDatabaseMD5 fail, Attempt " + std::to_string(attempt), 0, archive);
  }
  state_->failure = downloaded ? "the database archive did not match its MD5"
                               : "the database archive could not be downloaded from " + host;
  return false;
}

bool TUpdateThread::DownloadDataBase() {
  constexpr const char* kRoutine = "TUpdateThread.DownloadDataBase";
  // arch is "64" when IsWow64() is true and "32" otherwise; os is the OS code.
  const std::string request = std::string("/rpc/getdatabasecxw?arch=") + (IsWow64() ? "64" : "32") +
                              "&os=" + std::to_string(GetOsCode());
  XLog::Log(kRoutine, "Url=" + request);
  std::vector<std::string> lines;
  // Three attempts. Each failure sends a progress report so the callback can cancel, then waits a
  // second; after the third failure, the failure text names the host.
  for (int attempt = 1;; ++attempt) {
    if (XInternet::LoadInternetPage(kServiceAgent, ServiceHost(), request, kTimeoutMs, {}, false,
                                    &lines))
      break;
    XLog::Error(kRoutine, "Fail get info about update, Attempt " + std::to_string(attempt));
    Report(kUpdateProgress, 0, 0);
    if (ShouldStop()) {
      Report(kUpdateCancelled, 0, 0);
      return false;
    }
    if (attempt >= 3) {
      state_->failure = "the service " + ServiceHost() + " could not be reached";
      return false;
    }
    platform::Sleep(1000);
  }
  const std::string text = Trim(Join(lines, ""));
  if (text.find(kDatabaseFragment) == std::string::npos) {
    XLog::Error("DownloadDataBase", "Invalid result", 0, text);
    state_->failure = "the service's answer offered no database";
    return false;
  }
  XLog::Log("DownloadDataBase", "Result: " + text);
  const std::string md5 = After(text, "\"file_hash\":\"");
  const std::string url = ReplaceAll(After(text, "\"url\":\""), "\\/", "/");
  const std::string without_scheme = url.size() > 7 ? url.substr(7) : std::string();
  const size_t slash = without_scheme.find('/');
  const std::string host = without_scheme.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : without_scheme.substr(slash);
  if (path.size() <= 4) {
    XLog::Error("DownloadDataBase", "Invalid Url", 0, path);
    state_->failure = "the service's answer held no usable address";
    return false;
  }
  // The nocache value changes with every request.
  path += "?partner=" + GetProductValues().ads_name +
          "&version=4.0&nocache=" + std::to_string(platform::GetTickCount());
  if (!DownloadArchive(host, path, md5))
    return false;
  // Sent only after the MD5 check has passed; unpacking starts next.
  Report(kUpdateVerified, 0, 0);
  const std::string unpacked = Work("Drivers.db");
  if (!XFile::DeleteFile(unpacked))
    XLog::Error(kRoutine, "DeleteFile fail 2", 0, unpacked);
  const std::string archive = Work("Drivers.7z");
  bool unzipped = false;
  try {
    unzipped = UnZipFile(archive, GetFolders().core_work, {});
  } catch (const std::exception& e) {
    // A broken archive must end the update like any other failure, so that
    // the caller still gets its final report and the old database comes back.
    XLog::Log(kRoutine, std::string("UnZipFile: ") + e.what());
  }
  if (!unzipped || !platform::FileExists(unpacked)) {
    XLog::Error(kRoutine, "UnZipFile fail", 0, archive);
    state_->failure = "the database archive could not be unpacked";
    return false;
  }
  const std::string database = DefaultDatabasePath();
  // A failed delete is only logged; the rename below decides whether this step fails.
  if (!XFile::DeleteFile(database))
    XLog::Error(kRoutine, "DeleteFile fail 3", 0, database);
  if (!platform::MoveFile(unpacked, database, false)) {
    XLog::Error(kRoutine, "Cannot rename Drivers", 0, database);
    state_->failure = "the new database could not be put in place";
    return false;
  }
  // A failed index build fails the update even though the new database is already in place;
  // Execute then tries to bring ".prev" back.
  if (!CreateBaseIndexes(database)) {
    XLog::Error(kRoutine, "CreateBaseIndexes fail", 0, database);
    state_->failure = "the new database could not be indexed";
    return false;
  }
  // The archive is deleted only here; every failure path leaves it in the work folder.
  if (!XFile::DeleteFile(archive))
    XLog::Error(kRoutine, "DeleteFile fail 4", 0, archive);
  return true;
}

void TUpdateThread::Execute() {
  try {
    // A program that is already stopping gets no report at all.
    if (ShouldStop())
      return;
    const std::string database = DefaultDatabasePath();
    const std::string prev = database + ".prev";
    if (DownloadDataBase()) {
      TMemIniFile settings(UpdaterSettingsPath());
      // LastUpdate is reset after a successful update, so IsThereBaseUpdate does not ask the
      // service again for seven days.
      settings.WriteDate("general", "LastUpdate", DatePart(Now()), UserFormatSettings());
      SaveSettings(settings, "TUpdateThread.Execute",
                   "Ini.UpdateFile fail: ", "Ini.UpdateFile fail");
      if (!XFile::DeleteFile(prev))
        XLog::Error("TUpdateThread.Execute", "DeleteFile fail", 0, prev);
      const std::string vendors = Work("Vendors.txt");
      if (!XFile::DeleteFile(vendors))
        XLog::Error("TUpdateThread.Execute", "DeleteFile fail", 0, vendors);
      Report(kUpdateFinished, 0, 0);
      return;
    }
    // A broken previous database is no database to fall back on; it stays
    // as ".prev" for a look at what broke it.
    if (platform::FileExists(prev) && DatabaseIsReadable(prev, "TUpdateThread.Execute")) {
      if (platform::MoveFile(prev, database, true)) {
        state_->kept_previous = true;
        Report(kUpdateFinished, 0, 0);
      } else {
        XLog::Log("TUpdateThread.Execute", "RenameFile fail");
        Report(kUpdateFailed, 0, 0);
      }
      return;
    }
    // Without a usable ".prev", the final code is kUpdateCancelled only when the callback has
    // asked to cancel.
    Report(cancel_ ? kUpdateCancelled : kUpdateFailed, 0, 0);
  } catch (const std::exception& e) {
    // An exception skips the final report, so updating is cleared here on the main thread, and the
    // callback gets no final code.
    MainThread::Synchronize([this] { state_->updating = false; });
    // Exceptions raised while the program is stopping are not logged or reported.
    if (!IsStopping() && !IsApplicationTerminated()) {
      XLog::Error("TUpdateThread.Execute", std::string("Common error:") + e.what());
      ReportThreadException("TUpdateThread", std::current_exception());
    }
  }
}

}  // namespace tav
