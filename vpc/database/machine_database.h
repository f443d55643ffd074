// Internal to vpc/: the machine database of a virtual PC (machine.db), one
// SQLite connection that the process's threads share, with its prepared
// statements and its transactions. The stores built on it (registry, device
// nodes, tasks, machine state, registered messages) are what the rest of
// the program, the tools and the tests use; none of them sees SQLite.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav::vpc {

class MachineDatabase {
 public:
  MachineDatabase() = default;
  ~MachineDatabase();
  MachineDatabase(const MachineDatabase&) = delete;
  MachineDatabase& operator=(const MachineDatabase&) = delete;

  // Opens (or creates) the file and makes its tables; false with a reason.
  bool Open(const std::string& path, std::string* error);
  // Frees the connection; the object must not be used afterwards.
  void Close();

  // Every use of a statement holds this lock: statements are shared.
  std::recursive_mutex& mutex() const { return mutex_; }
  sqlite3* handle() const { return db_; }

  // A prepared statement kept for the life of the connection, reset and
  // without bindings. A statement SQLite refuses ends the process: it is a
  // fault of this code, not of the machine.
  sqlite3_stmt* Statement(std::string_view sql);
  // Runs one SQL text (several statements allowed); false with the SQLite error.
  bool Exec(std::string_view sql, std::string* error = nullptr);

  // A transaction over several changes. Nested calls are counted; only the
  // outermost commits or rolls back.
  void Begin();
  void Commit();
  void Rollback();

  // The read snapshot of an outermost MachineReadScope (mutex() held): begun
  // and ended by the scope; Snapshot() is its number while it lasts and this
  // connection changed nothing meanwhile, 0 otherwise.
  void BeginSnapshot();
  void EndSnapshot();
  uint64_t Snapshot() const;

 private:
  // The file's user_version; -1 when it cannot be read.
  int64_t SchemaVersion();

  sqlite3* db_ = nullptr;
  mutable std::recursive_mutex mutex_;
  int transaction_depth_ = 0;  // guarded by mutex_
  // The snapshot's number (0: none), the last one given, and this
  // connection's count of changed rows when it began; guarded by mutex_.
  uint64_t snapshot_ = 0;
  uint64_t last_snapshot_ = 0;
  int64_t snapshot_changes_ = 0;
  std::vector<std::pair<std::string, sqlite3_stmt*>> statements_;
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text);
// A text column, empty for NULL.
std::string ColumnText(sqlite3_stmt* stmt, int column);

}  // namespace tav::vpc
