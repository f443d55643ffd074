#include "vpc/database/machine_database.h"

#include <cstdio>
#include <cstdlib>

namespace tav::vpc {

namespace {

// Key ids are never reused (AUTOINCREMENT): a handle to a deleted key must
// keep answering "deleted" after new keys are made.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  last_write INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS reg_values(
  key_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key_id, folded));
CREATE TABLE IF NOT EXISTS atoms(
  id INTEGER PRIMARY KEY,
  folded TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS machine_state(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tasks(
  name TEXT NOT NULL,
  folded TEXT NOT NULL UNIQUE,
  command TEXT NOT NULL,
  schedule TEXT NOT NULL,
  start_time TEXT NOT NULL DEFAULT '',
  run_level TEXT NOT NULL DEFAULT 'LIMITED',
  created INTEGER NOT NULL);
-- A key's sub-keys and values in the order they were made, without a sort:
-- every enumeration reads them so.
CREATE INDEX IF NOT EXISTS reg_keys_in_order ON reg_keys(parent);
CREATE INDEX IF NOT EXISTS reg_values_in_order ON reg_values(key_id);
-- The device tree's nodes; their Enum and Class keys are in the registry.
CREATE TABLE IF NOT EXISTS device_nodes(
  instance_id TEXT NOT NULL UNIQUE COLLATE NOCASE,
  ordinal INTEGER PRIMARY KEY,
  present INTEGER NOT NULL, status INTEGER NOT NULL, problem INTEGER NOT NULL,
  install_state INTEGER NOT NULL DEFAULT 0, physical_name TEXT NOT NULL DEFAULT '');
INSERT OR IGNORE INTO reg_keys(id, parent, name, folded) VALUES
  (1, 0, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),
  (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
  (3, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (4, 0, 'HKEY_USERS', 'HKEY_USERS');
)sql";

// The schema's own fingerprint, kept in the file's user_version: every
// process of the PC opens the database (the PC's reg.exe and regedit.exe
// once per call), and running the schema each time takes the write lock for
// nothing. A changed schema has another fingerprint and runs once.
constexpr int64_t Fingerprint(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int64_t>(hash & 0x7fffffffu);
}
constexpr int64_t kSchemaVersion = Fingerprint(kSchema);

}  // namespace

MachineDatabase::~MachineDatabase() {
  Close();
}

bool MachineDatabase::Open(const std::string& path, std::string* error) {
  if (sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = "cannot open " + path + ": " + sqlite3_errmsg(db_);
    return false;
  }
  // Several processes (the program, the tool, installers) share the machine.
  sqlite3_busy_timeout(db_, 10000);
  if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error))
    return false;
  if (SchemaVersion() == kSchemaVersion)
    return true;
  std::string schema_error;
  if (!Exec(kSchema, &schema_error) ||
      !Exec("PRAGMA user_version=" + std::to_string(kSchemaVersion), &schema_error)) {
    *error = "cannot set up " + path + ": " + schema_error;
    return false;
  }
  return true;
}

int64_t MachineDatabase::SchemaVersion() {
  sqlite3_stmt* stmt = nullptr;
  int64_t version = -1;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    version = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return version;
}

void MachineDatabase::Close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& [sql, stmt] : statements_)
    sqlite3_finalize(stmt);
  statements_.clear();
  if (db_)
    sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* MachineDatabase::Statement(std::string_view sql) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& [text, stmt] : statements_) {
    if (text == sql) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      return stmt;
    }
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "tavrolin: virtual PC: bad statement: %s\n", sqlite3_errmsg(db_));
    std::fflush(stderr);
    std::abort();
  }
  statements_.emplace_back(std::string(sql), stmt);
  return stmt;
}

bool MachineDatabase::Exec(std::string_view sql, std::string* error) {
  char* message = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    if (error)
      *error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

void MachineDatabase::Begin() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (transaction_depth_++ == 0)
    Exec("BEGIN IMMEDIATE");
}

void MachineDatabase::Commit() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (transaction_depth_ > 0 && --transaction_depth_ == 0)
    Exec("COMMIT");
}

void MachineDatabase::Rollback() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (transaction_depth_ > 0 && --transaction_depth_ == 0)
    Exec("ROLLBACK");
}

void MachineDatabase::BeginSnapshot() {
  snapshot_ = ++last_snapshot_;
  snapshot_changes_ = sqlite3_total_changes64(db_);
}

void MachineDatabase::EndSnapshot() {
  snapshot_ = 0;
}

uint64_t MachineDatabase::Snapshot() const {
  // A change made through this connection inside the scope (which only
  // reads, by contract) ends what was read before it.
  return snapshot_ != 0 && sqlite3_total_changes64(db_) == snapshot_changes_ ? snapshot_ : 0;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

}  // namespace tav::vpc
