/*
 * Tests the driver-database helpers against SQLite files that MakeDatabase writes on a temporary
 * machine: the quick check, the index creation, the settings lookup and the row count. Each test
 * starts the program core and stops the log when it ends. Log() flushes the log and reads
 * program.log from disk, while LogLinesWith reads the lines kept in memory, so it can be polled
 * while other threads are still running. The concurrency helper holds an exclusive lock from a
 * second connection while two index creations race against it.
 */
#include "matching/driver_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/core_params.h"
#include "core/folders.h"
#include "core/log_engine.h"
#include "core/main_thread.h"
#include "platform/file_system.h"
#include "tests/support/program_core.h"
#include "tests/support/temp_machine.h"

namespace tav {
namespace {

using ::testing::HasSubstr;

// A database with the tables the program relies on, n driver rows and the
// given settings rows.
void MakeDatabase(const std::string& path,
                  int rows,
                  const std::vector<std::pair<std::string, std::string>>& settings) {
  sqlite3* db = nullptr;
  // The path goes through NativePath before SQLite opens it, the same as for every other direct
  // open in these tests.
  ASSERT_EQ(sqlite3_open(platform::NativePath(path).c_str(), &db), SQLITE_OK);
  const char* schema =
      "CREATE TABLE hardids(id INTEGER PRIMARY KEY, hardid TEXT);"
      "CREATE TABLE drivers(hardid_index INTEGER, hardid_full_index INTEGER, file_id INTEGER,"
      " vendor_id INTEGER, version_id INTEGER, installer_id INTEGER, device_id INTEGER,"
      " hardid_index_in_line INTEGER, os INTEGER);"
      "CREATE TABLE settings(name TEXT, value TEXT);"
      "CREATE TABLE ven_vendors(ven TEXT, vendor TEXT);"
      "CREATE TABLE vid_vendors(vid TEXT, vendor TEXT);";
  ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
  // A single transaction around all the inserts. Otherwise SQLite would commit each of the 10000
  // rows on its own.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < rows; ++i) {
    // Row i has hardid_index and hardid_full_index equal to i, every other id equal to 1,
    // index_in_line 0 and os 7.
    const std::string sql = "INSERT INTO drivers VALUES(" + std::to_string(i) + "," +
                            std::to_string(i) + ",1,1,1,1,1,0,7)";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  for (const auto& [name, value] : settings) {
    // The settings are bound as parameters, so names holding quotes are stored exactly as given.
    // SettingsAreBoundNotFormatted depends on this.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO settings VALUES(?1, ?2)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Lines in the log's memory that hold the text; no file is read.
size_t LogLinesWith(std::string_view part) {
  size_t count = 0;
  for (const std::string& line : XLog::GetNonTrackLogs())
    count += line.find(part) != std::string::npos ? 1 : 0;
  return count;
}

class DriverDatabaseTest : public ::testing::Test {
 protected:
  // The default argument keeps the fixture default-constructible for TEST_F, and an empty profile
  // gives the standard temporary machine.
  explicit DriverDatabaseTest(nlohmann::json profile = nlohmann::json::object()) : pc_(profile) {}
  void SetUp() override { testing::StartProgramCore(); }
  void TearDown() override { XLog::Stop(); }
  std::vector<std::string> Log() {
    // Flushed first so that lines still buffered reach the file before it is read.
    XLog::Flush();
    return ReadLogFileLines(GetFolders().core_work + "program.log");
  }
  testing::TempMachine pc_;
};

TEST_F(DriverDatabaseTest, TheFileFollowsTheBitness) {
  // With the default profile, the database name carries the 64 suffix.
  EXPECT_EQ(DefaultDatabasePath(), GetFolders().core_work + "Drivers64.db");
}

TEST_F(DriverDatabaseTest, QuickCheckTable) {
  struct Row {
    int rows;
    std::vector<std::pair<std::string, std::string>> settings;
    bool usable;
    const char* logged;  // a text the log must hold, or null
  };
  // 10000 driver rows is the least that passes, since 9999 fails and is logged with its count.
  // plain must be present and "0". When cut is "1", os must equal 7, and 81 is refused with both
  // values logged. When cut is "0", os is not compared.
  const Row rows[] = {
      {10000, {{"plain", "0"}}, true, nullptr},
      {9999, {{"plain", "0"}}, false, "Get count fail: 9999"},
      {10000, {{"plain", "1"}}, false, nullptr},
      {10000, {}, false, nullptr},
      {10000, {{"plain", "0"}, {"cut", "1"}, {"os", "7"}}, true, nullptr},
      {10000, {{"plain", "0"}, {"cut", "1"}, {"os", "81"}}, false, "Different OS: 81 vs 7"},
      {10000, {{"plain", "0"}, {"cut", "0"}, {"os", "81"}}, true, nullptr},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string path = DefaultDatabasePath();
    // Deleted first so that each row starts from a fresh file and not from the previous row's
    // tables.
    platform::DeleteFile(path);
    MakeDatabase(path, row.rows, row.settings);
    EXPECT_EQ(QuickCheckDatabase(), row.usable) << "row " << n;
    if (row.logged) {
      EXPECT_THAT(Log(), ::testing::Contains(HasSubstr(row.logged))) << "row " << n;
    }
    ++n;
  }
}

TEST_F(DriverDatabaseTest, QuickCheckOfAMissingOrBrokenFile) {
  // With no file at all, the check logs "Not exists". A file that is not a database logs "Create
  // fail".
  EXPECT_FALSE(QuickCheckDatabase());
  pc_.WriteFile(DefaultDatabasePath(), "this is not a database");
  EXPECT_FALSE(QuickCheckDatabase());
  const auto log = Log();
  EXPECT_THAT(log, ::testing::Contains(HasSubstr("QuickCheckDatabase MESS: Not exists")));
  EXPECT_THAT(log, ::testing::Contains(HasSubstr("QuickCheckDatabase MESS: Create fail")));
}

TEST_F(DriverDatabaseTest, IndexesAreCreatedOnceAndAgain) {
  MakeDatabase(DefaultDatabasePath(), 10, {{"plain", "0"}});
  EXPECT_TRUE(CreateBaseIndexes());
  EXPECT_TRUE(CreateBaseIndexes()) << "IF NOT EXISTS";
  SqliteDatabase db;
  ASSERT_TRUE(db.Open(DefaultDatabasePath(), true, nullptr));
  SqliteStatement* stmt =
      db.Prepare("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name");
  std::vector<std::string> names;
  while (stmt->Step())
    names.push_back(stmt->Text(0));
  // The three index names in alphabetical order. A second creation neither adds nor duplicates any
  // of them.
  EXPECT_THAT(names, ::testing::ElementsAre("hardid_full_index", "hardid_index", "ind_col"));
}

TEST_F(DriverDatabaseTest, IndexCreationFailures) {
  // No database file yet: the first call fails with "Not exists". The file with only hardids then
  // fails at the first index, on the drivers table.
  EXPECT_FALSE(CreateBaseIndexes());
  // A database without the drivers table fails at the first statement.
  sqlite3* db = nullptr;
  sqlite3_open(platform::NativePath(DefaultDatabasePath()).c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE hardids(id, hardid)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(CreateBaseIndexes());
  const auto log = Log();
  EXPECT_THAT(log, ::testing::Contains(HasSubstr("CreateBaseIndexes MESS: Not exists")));
  EXPECT_THAT(
      log, ::testing::Contains(HasSubstr("Creating filter 1 fail: no such table: main.drivers")));
}

// Two creations at once while the database is locked: one of them creates,
// the other waits for it, up to 3 s, and takes its end as its own success.
// Which call is which is up to the threads: the test follows the calls by
// their ends and the waiter by its log line. The lock is let go when the
// waiter waits, or only once it has given up. Returns the calls' results in
// the order they ended.
std::vector<bool> TwoCreationsOnALockedDatabase(bool release_while_waiting) {
  const std::string path = DefaultDatabasePath();
  MakeDatabase(path, 10, {{"plain", "0"}});
  sqlite3* holder = nullptr;
  // A second connection takes an exclusive lock, so the first creation cannot finish until COMMIT
  // releases it.
  EXPECT_EQ(sqlite3_open(platform::NativePath(path).c_str(), &holder), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<bool> results;
  // Each result is appended under the mutex in the order the calls end, and the notification wakes
  // the wait below.
  auto call = [&] {
    const bool result = CreateBaseIndexes();
    std::lock_guard<std::mutex> lock(mutex);
    results.push_back(result);
    ended.notify_all();
  };
  std::thread one(call), two(call);
  // In the first branch, the lock is released once the waiter has logged that it is waiting, so
  // the creator finishes and the waiter takes that as success, giving {true, true}. In the second,
  // the lock is held until the first call ends, which is the waiter giving up after 3 s with
  // false; then the creator succeeds, giving {false, true}.
  if (release_while_waiting) {
    while (LogLinesWith("CreateBaseIndexes MESS: Already creating") == 0)
      std::this_thread::yield();
  } else {
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait(lock, [&] { return !results.empty(); });
  }
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // Both threads are joined before the results are returned, so the vector is complete and no lock
  // is needed to read it.
  one.join();
  two.join();
  return results;
}

TEST_F(DriverDatabaseTest, ASecondCreationTakesTheFirstOnesEndAsItsSuccess) {
  EXPECT_EQ(TwoCreationsOnALockedDatabase(true), (std::vector<bool>{true, true}));
  // Only one of the two calls waits, so the line appears exactly once.
  EXPECT_EQ(LogLinesWith("CreateBaseIndexes MESS: Already creating"), 1u);
}

TEST_F(DriverDatabaseTest, ASecondCreationGivesUpAfterThreeSeconds) {
  EXPECT_EQ(TwoCreationsOnALockedDatabase(false), (std::vector<bool>{false, true}))
      << "the waiter ends first, with false; the creation then succeeds";
  EXPECT_EQ(LogLinesWith("CreateBaseIndexes MESS: Already creating"), 1u);
}

TEST_F(DriverDatabaseTest, SettingsAreBoundNotFormatted) {
  // The stored name is x" OR "1"="1. Looking up " OR "1"="1 must find nothing, as it would only
  // match if the name were pasted into the SQL text.
  MakeDatabase(DefaultDatabasePath(), 1, {{"date", "2015-10-01"}, {"x\" OR \"1\"=\"1", "no"}});
  SqliteDatabase db;
  ASSERT_TRUE(db.Open(DefaultDatabasePath(), true, nullptr));
  EXPECT_EQ(ReadDatabaseSetting(db, "date"), "2015-10-01");
  EXPECT_EQ(ReadDatabaseSetting(db, "missing"), "");
  EXPECT_EQ(ReadDatabaseSetting(db, "\" OR \"1\"=\"1"), "") << "the name is a value, never SQL";
  int64_t count = 0;
  // The single row written above is counted.
  ASSERT_TRUE(CountDriverRows(db, &count));
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace tav
