// The driver database updater against the real service on 127.0.0.1.
#include "net/database_updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/format_settings.h"
#include "core/ini_file.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "core/settings.h"
#include "core/settings_access.h"
#include "core/text_utils.h"
#include "devices/device_dates.h"
#include "matching/driver_database.h"
#include "net/service_hosts.h"
#include "platform/file_system.h"
#include "tests/matching/test_database.h"
#include "tests/net/service_content.h"
#include "tests/net/service_process.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"
#include "tests/support/test_archive.h"

namespace tav {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Today's date part minus days, as text. Served and local databases both get their dates from
// here, so DatabaseDate can compare them as strings.
std::string DaysAgo(int days) {
  return DateToText(DatePart(Now()) - days, true);
}

// A database of the program's kind: enough driver rows to pass the quick check.
std::string DatabaseBytes(const std::string& windows_path,
                          const std::string& date,
                          int rows = 10000) {
  std::vector<testing::Offer> offers;
  for (int i = 0; i < rows; ++i) {
    testing::Offer o;
    // DEV_ cycles through 1000..9999 while SUBSYS_ carries i, so every one of the rows has a
    // distinct full ID. For example, i = 9000 repeats DEV_1000 but has SUBSYS_9000.
    o.id = "PCI\\VEN_8086&DEV_" + std::to_string(1000 + i % 9000) + "&SUBSYS_" + std::to_string(i);
    offers.push_back(o);
  }
  testing::MakeDriverDatabase(windows_path, offers, {{"date", date}, {"plain", "0"}});
  // The file is read back whole as bytes, so the caller can archive it or simply discard the
  // result.
  std::ifstream in(platform::NativePath(windows_path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartProgramCore();
    // Loaded once to create the updater, then again below, after ServiceHost points at the local
    // service.
    LoadProductValues();
    updater_ = std::make_unique<TDatabaseUpdater>();
    // One request at a time: see SettledRequests.
    service_ = std::make_unique<testing::ServiceProcess>(
        content_.root(), std::vector<std::string>{"--threads", "1"});
    ASSERT_TRUE(service_->ok());
    RegWriteString(kSettingsRoot, kSettingsKey, "ServiceHost", service_->host());
    LoadProductValues();
  }
  void TearDown() override {
    // Waits for any update thread (up to 30000) so it is not still running when logging stops.
    WaitForUpdateThread(30000);
    XLog::Stop();
  }

  // The service's 64-bit Windows 7 database.
  void ServeDatabase(const std::string& date) {
    // The archive path holds the 64-bit, Windows 7 folder the updater downloads from. The
    // temporary made.db is removed once its bytes are packed.
    testing::Write7z(content_.root() + "/databases/64/7/Drivers.7z", "Drivers.db",
                     DatabaseBytes(GetFolders().core_work + "made.db", date));
    platform::DeleteFile(GetFolders().core_work + "made.db");
  }
  // Writes the database straight to the program's default path, as an installed copy.
  void LocalDatabase(const std::string& date) { DatabaseBytes(DefaultDatabasePath(), date); }
  void LastChecked(DateTime when) {
    TMemIniFile settings(UpdaterSettingsPath());
    // Stores LastUpdate in the updater's settings file, which the weekly-check rule reads.
    settings.WriteDate("general", "LastUpdate", when, UserFormatSettings());
    ASSERT_TRUE(settings.UpdateFile());
  }

  // Runs the update to its end; the codes the callback got.
  std::vector<int> Update(bool* started, bool* db_exists, std::function<bool(int)> cancel_at = {}) {
    std::vector<int> codes;
    bool done = false;
    *started =
        updater_->UpdateDriverBases(db_exists, [&](int code, int32_t, int32_t, bool* cancel) {
          codes.push_back(code);
          if (cancel_at && cancel_at(code))
            *cancel = true;
          // Cancelled, failed and finished are the terminal codes; any of them ends the loop
          // below.
          done =
              done || code == kUpdateCancelled || code == kUpdateFailed || code == kUpdateFinished;
        });
    // Pumps the main thread until a terminal code arrives. Callbacks come through it, so without
    // the loop done would never turn true.
    if (*started)
      MainThread::RunLoop([&] { return done; });
    WaitForUpdateThread(30000);
    return codes;
  }
  std::string DatabaseDate() {
    SqliteDatabase db;
    if (!db.Open(DefaultDatabasePath(), true, nullptr))
      return "<none>";
    return Trim(ReadDatabaseSetting(db, "date"));
  }
  std::vector<std::string> Log() {
    XLog::Flush();
    return ReadLogFileLines(GetFolders().core_work + "program.log");
  }
  // The count once it reaches at_least, or as it is after timeout_ms.
  int Requests(const std::string& path, size_t at_least = 0, int timeout_ms = 0) {
    return static_cast<int>(service_->AccessFor(path, at_least, timeout_ms).size());
  }
  // Every request for a path the service has had so far.
  int SettledRequests(const std::string& path) {
    return static_cast<int>(service_->SettledAccessFor(path).size());
  }

  testing::TempMachine pc_;
  testing::ServiceContent content_;
  std::unique_ptr<testing::ServiceProcess> service_;
  std::unique_ptr<TDatabaseUpdater> updater_;  // the run's
};

TEST_F(UpdaterTest, AMissingDatabaseIsDownloadedCheckedAndIndexed) {
  ServeDatabase(DaysAgo(1));
  // Even a check made just now does not stop the download when no database exists.
  LastChecked(Now());  // a recent check does not hold back a missing database
  bool started = false, exists = true;
  const std::vector<int> codes = Update(&started, &exists);
  ASSERT_TRUE(started);
  EXPECT_FALSE(exists);
  EXPECT_EQ(codes.front(), kUpdateProgress);
  EXPECT_THAT(codes, Contains(kUpdateVerified));
  EXPECT_EQ(codes.back(), kUpdateFinished);
  EXPECT_EQ(DatabaseDate(), DaysAgo(1));
  EXPECT_TRUE(QuickCheckDatabase());
  EXPECT_FALSE(platform::FileExists(GetFolders().core_work + "Drivers.7z"));
  EXPECT_FALSE(platform::FileExists(DefaultDatabasePath() + ".prev"));
  EXPECT_FALSE(updater_->IsUpdating());
  // One update per run while a database exists.
  EXPECT_EQ(Update(&started, &exists), std::vector<int>{});
  EXPECT_FALSE(started);
  // Waits up to 5000 for the download request to be recorded before reading its query string.
  Requests("/databases/64/7/Drivers.7z", 1, 5000);
  const auto downloads = service_->AccessFor("/databases/64/7/Drivers.7z");
  ASSERT_FALSE(downloads.empty());
  EXPECT_THAT(downloads.back().target, HasSubstr("?partner=Tavrolin&version=4.0&nocache="));
}

TEST_F(UpdaterTest, TheServiceIsAskedOnlyForAnOldDatabaseAndAtMostWeekly) {
  struct Row {
    int local_age;
    DateTime last_checked;  // days ago; < 0 for never
    int service_age;
    bool asked;
    bool updated;
  };
  // The rows place the "old" limit between 9 and 10 days and the "newer" limit between 1 and 2
  // days. A check made 3 days ago holds back the request, while one made 7 days ago does not.
  const Row rows[] = {
      {9, -1, 0, false, false},  // young enough: never asked
      {10, -1, 9, true, false},  // asked: the service's is 1 day newer: up to date
      {10, -1, 8, true, true},   // 2 days newer: update
      {30, 3, 0, false, false},  // checked 3 days ago
      {30, 7, 0, true, true},    // checked a week ago
  };
  for (const Row& r : rows) {
    // A fresh updater and no settings file for each row, so neither the one-update-per-run rule
    // nor an earlier row's LastUpdate affects the next row.
    updater_ = std::make_unique<TDatabaseUpdater>();  // a new run
    platform::DeleteFile(UpdaterSettingsPath());
    LocalDatabase(DaysAgo(r.local_age));
    ServeDatabase(DaysAgo(r.service_age));
    if (r.last_checked >= 0)
      LastChecked(Now() - r.last_checked);
    // Counting settled requests before and after shows whether this row's update asked for the
    // date.
    const int asked_before = SettledRequests("/rpc/getlastupdatecxw");
    bool started = false, exists = false;
    const std::vector<int> codes = Update(&started, &exists);
    const int asked_after = SettledRequests("/rpc/getlastupdatecxw");
    EXPECT_EQ(asked_after > asked_before, r.asked) << "local age " << r.local_age;
    EXPECT_EQ(started, r.updated) << "local age " << r.local_age << ", service age "
                                  << r.service_age;
    EXPECT_EQ(DatabaseDate(), DaysAgo(r.updated ? r.service_age : r.local_age));
  }
}

TEST_F(UpdaterTest, AWrongMd5RestoresThePreviousDatabase) {
  LocalDatabase(DaysAgo(40));
  ServeDatabase(DaysAgo(1));
  // A corrupted archive fails the MD5 check on each of the three attempts, and the 40-day-old
  // database comes back as the final state.
  ASSERT_TRUE(service_->SetFaults(
      {{"rules", {{{"path", "/databases/64/7/Drivers.7z"}, {"corrupt", true}}}}}));
  bool started = false, exists = false;
  const std::vector<int> codes = Update(&started, &exists);
  ASSERT_TRUE(started);
  // Restoring the old database counts as finished, not failed.
  EXPECT_EQ(codes.back(), kUpdateFinished) << "the previous database is in place again";
  EXPECT_EQ(DatabaseDate(), DaysAgo(40));
  const auto log = Log();
  EXPECT_THAT(log, Contains(HasSubstr("CheckDatabaseMD5 fail, Attempt 3")));
  EXPECT_FALSE(platform::FileExists(DefaultDatabasePath() + ".prev"));
}

TEST_F(UpdaterTest, ThreeFailedDownloadsRestoreThePreviousDatabase) {
  LocalDatabase(DaysAgo(40));
  ServeDatabase(DaysAgo(1));
  // Every attempt breaks off after a few bytes (and the next resumes from there).
  ASSERT_TRUE(service_->SetFaults(
      {{"rules", {{{"path", "/databases/64/7/Drivers.7z"}, {"drop_after", 10}}}}}));
  bool started = false, exists = false;
  const std::vector<int> codes = Update(&started, &exists);
  ASSERT_TRUE(started);
  EXPECT_EQ(codes.back(), kUpdateFinished);
  EXPECT_EQ(DatabaseDate(), DaysAgo(40));
  EXPECT_THAT(Log(), Contains(HasSubstr("Cannot download Drivers, Attempt 3")));
}

// An error answer is never taken for the archive: each attempt fails.
TEST_F(UpdaterTest, AnErrorAnswerInPlaceOfTheArchiveFailsEveryAttempt) {
  LocalDatabase(DaysAgo(40));
  ServeDatabase(DaysAgo(1));
  ASSERT_TRUE(service_->SetFaults(
      {{"rules", {{{"path", "/databases/64/7/Drivers.7z"}, {"status", 500}}}}}));
  bool started = false, exists = false;
  const std::vector<int> codes = Update(&started, &exists);
  ASSERT_TRUE(started);
  EXPECT_EQ(codes.back(), kUpdateFinished);
  EXPECT_EQ(DatabaseDate(), DaysAgo(40));
  EXPECT_THAT(Log(), Contains(HasSubstr("Cannot download Drivers, Attempt 3")));
  // A 500 answer fails at download, so the MD5 check is never reached.
  EXPECT_THAT(Log(), Not(Contains(HasSubstr("CheckDatabaseMD5 fail"))));
}

TEST_F(UpdaterTest, AnAnswerWithoutTheMarkerIsRefused) {
  LocalDatabase(DaysAgo(40));
  ServeDatabase(DaysAgo(1));
  // A 404 on the database request is enough to refuse the update.
  ASSERT_TRUE(
      service_->SetFaults({{"rules", {{{"path", "/rpc/getdatabasecxw"}, {"status", 404}}}}}));
  bool started = false, exists = false;
  const std::vector<int> codes = Update(&started, &exists);
  EXPECT_EQ(codes.back(), kUpdateFinished);
  EXPECT_EQ(DatabaseDate(), DaysAgo(40));
}

// An update killed mid-way leaves the database only as ".prev": the next
// start puts it back before reading it, and asks the service nothing more
// than the database's own date calls for.
TEST_F(UpdaterTest, ADatabaseLeftAsPrevByAKilledUpdateIsPutBackFirst) {
  LocalDatabase(DaysAgo(3));
  // Moves the database to ".prev", as an update killed between moving it aside and installing a
  // new one would leave it.
  ASSERT_TRUE(platform::MoveFile(DefaultDatabasePath(), DefaultDatabasePath() + ".prev", false));
  bool started = true, exists = false;
  Update(&started, &exists);
  // Once restored, the 3-day-old database is young enough that no update starts.
  EXPECT_FALSE(started);
  EXPECT_TRUE(exists);
  EXPECT_EQ(DatabaseDate(), DaysAgo(3));
  EXPECT_FALSE(platform::FileExists(DefaultDatabasePath() + ".prev"));
  EXPECT_THAT(Log(), Contains(HasSubstr("Previous database restored: ")));
  EXPECT_EQ(SettledRequests("/rpc/getdatabasecxw"), 0);
}

// A ".prev" that is no readable database is never put back, neither at the
// start nor after a failed update.
TEST_F(UpdaterTest, ABrokenPrevIsNeverPutBack) {
  // Empty, all zero bytes, and text: none of them opens as a database.
  for (const std::string& broken : {std::string(), std::string(8192, '\0'), std::string("junk")}) {
    pc_.WriteFile(DefaultDatabasePath() + ".prev", broken);
    ASSERT_TRUE(
        service_->SetFaults({{"rules", {{{"path", "/rpc/getdatabasecxw"}, {"status", 404}}}}}));
    // A new updater for each case, since one run allows only one update.
    updater_ = std::make_unique<TDatabaseUpdater>();
    bool started = false, exists = true;
    const std::vector<int> codes = Update(&started, &exists);
    EXPECT_FALSE(exists);
    ASSERT_TRUE(started);
    // With no database to fall back on, the failed request ends as failed, not finished.
    EXPECT_EQ(codes.back(), kUpdateFailed);
    EXPECT_FALSE(platform::FileExists(DefaultDatabasePath()));
  }
  EXPECT_THAT(Log(), Contains(HasSubstr("Previous database not restored")));
}

TEST_F(UpdaterTest, AFirstUpdateThatFailsOrIsCancelled) {
  ServeDatabase(DaysAgo(1));
  ASSERT_TRUE(service_->SetFaults(
      {{"rules", {{{"path", "/databases/64/7/Drivers.7z"}, {"status", 500}}}}}));
  bool started = false, exists = true;
  EXPECT_EQ(Update(&started, &exists).back(), kUpdateFailed);
  EXPECT_FALSE(platform::FileExists(DefaultDatabasePath()));
  updater_ = std::make_unique<TDatabaseUpdater>();  // a new run
  ASSERT_TRUE(service_->ClearFaults());
  // Vetoed before the thread starts.
  EXPECT_EQ(Update(&started, &exists, [](int code) { return code == kUpdateProgress; }),
            (std::vector<int>{kUpdateProgress, kUpdateCancelled}));
  EXPECT_FALSE(started);
  // Cancelled while the archive comes in.
  ASSERT_TRUE(service_->SetFaults(
      {{"rules", {{{"path", "/databases/64/7/Drivers.7z"}, {"delay_ms", 200}}}}}));
  int progress = 0;
  const std::vector<int> codes = Update(
      &started, &exists, [&](int code) { return code == kUpdateProgress && ++progress == 2; });
  ASSERT_TRUE(started);
  EXPECT_EQ(codes.back(), kUpdateCancelled);
  // A first update cancelled mid-download leaves no database behind.
  EXPECT_FALSE(platform::FileExists(DefaultDatabasePath()));
}

}  // namespace
}  // namespace tav
