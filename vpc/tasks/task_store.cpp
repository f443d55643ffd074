/*
 * Stores the PC's scheduled tasks as rows of the machine database's tasks table. Rows are keyed by
 * the case-folded name, while the name column keeps the original spelling. Every method holds the
 * database's recursive mutex for its whole statement and resets the statement afterwards so it can
 * be stepped again.
 */
#include "vpc/tasks/task_store.h"

#include "platform/text.h"
#include "vpc/database/machine_database.h"

namespace tav::vpc {

namespace {

// Column indexes follow kColumns, so the two must change together.
ScheduledTask Row(sqlite3_stmt* stmt) {
  ScheduledTask t;
  t.name = ColumnText(stmt, 0);
  t.command = ColumnText(stmt, 1);
  t.schedule = ColumnText(stmt, 2);
  t.start_time = ColumnText(stmt, 3);
  t.run_level = ColumnText(stmt, 4);
  t.created = static_cast<uint64_t>(sqlite3_column_int64(stmt, 5));
  return t;
}

constexpr const char* kColumns = "name, command, schedule, start_time, run_level, created";

}  // namespace

bool TaskStore::Find(std::string_view name, ScheduledTask* task) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt =
      pc_.database().Statement(std::string("SELECT ") + kColumns + " FROM tasks WHERE folded=?1");
  BindText(stmt, 1, FoldCase(name));
  // The folded key makes "MyTask" and "mytask" the same task, and task is left untouched when
  // there is no row.
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  if (found)
    *task = Row(stmt);
  sqlite3_reset(stmt);
  return found;
}

std::vector<ScheduledTask> TaskStore::All() {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  // Ordering by the folded name sorts the tasks case-insensitively.
  sqlite3_stmt* stmt =
      pc_.database().Statement(std::string("SELECT ") + kColumns + " FROM tasks ORDER BY folded");
  std::vector<ScheduledTask> tasks;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    tasks.push_back(Row(stmt));
  sqlite3_reset(stmt);
  return tasks;
}

bool TaskStore::Save(const ScheduledTask& task, bool replace) {
  // With replace, a conflicting row is overwritten in place: it keeps its folded key but takes the
  // new name's spelling.
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  // One statement, so that two programs creating the same task cannot both
  // be told it was new.
  sqlite3_stmt* stmt = pc_.database().Statement(
      replace ? "INSERT INTO tasks(name, folded, command, schedule, start_time, run_level, "
                "created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(folded) DO UPDATE SET "
                "name=excluded.name, command=excluded.command, schedule=excluded.schedule, "
                "start_time=excluded.start_time, run_level=excluded.run_level, "
                "created=excluded.created"
              : "INSERT OR IGNORE INTO tasks(name, folded, command, schedule, start_time, "
                "run_level, created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  BindText(stmt, 1, task.name);
  BindText(stmt, 2, FoldCase(task.name));
  BindText(stmt, 3, task.command);
  BindText(stmt, 4, task.schedule);
  BindText(stmt, 5, task.start_time);
  BindText(stmt, 6, task.run_level);
  sqlite3_bind_int64(stmt, 7, static_cast<int64_t>(task.created));
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  // Success needs a row that actually changed, so INSERT OR IGNORE against an existing name
  // changes none and returns false. The mutex is still held, so no other statement run under it
  // can alter sqlite3_changes first.
  return done && sqlite3_changes(pc_.database().handle()) > 0;
}

bool TaskStore::Remove(std::string_view name) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt = pc_.database().Statement("DELETE FROM tasks WHERE folded=?1");
  BindText(stmt, 1, FoldCase(name));
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
  // True only when a row with that folded name was deleted; a missing task returns false.
  return sqlite3_changes(pc_.database().handle()) > 0;
}

void TaskStore::RemoveAll() {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt = pc_.database().Statement("DELETE FROM tasks");
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
}

}  // namespace tav::vpc
