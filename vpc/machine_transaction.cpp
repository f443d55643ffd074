/*
 * Scoped wrappers over the machine database. MachineTransaction begins on construction and rolls
 * back on destruction unless committed. MachineReadScope holds the database mutex for its whole
 * life and wraps its reads in one SQLite transaction and snapshot.
 */
#include "vpc/machine_transaction.h"

#include <mutex>

#include "vpc/database/machine_database.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

MachineTransaction::MachineTransaction(VirtualPc& pc) : database_(pc.database()) {
  database_.Begin();
}

MachineTransaction::~MachineTransaction() {
  if (!done_)
    database_.Rollback();
}

void MachineTransaction::Commit() {
  if (done_)
    return;
  // Set before committing, so a second Commit or the destructor does nothing.
  done_ = true;
  database_.Commit();
}

MachineReadScope::MachineReadScope(VirtualPc& pc) : database_(pc.database()) {
  database_.mutex().lock();
  // A nonzero autocommit result means no transaction is open; otherwise the scope joins the open
  // one and only locks.
  if (!sqlite3_get_autocommit(database_.handle()))
    return;
  sqlite3_stmt* begin = database_.Statement("BEGIN");
  began_ = sqlite3_step(begin) == SQLITE_DONE;
  sqlite3_reset(begin);
  if (began_)
    database_.BeginSnapshot();
}

MachineReadScope::~MachineReadScope() {
  if (began_) {
    database_.EndSnapshot();
    sqlite3_stmt* commit = database_.Statement("COMMIT");
    sqlite3_step(commit);
    sqlite3_reset(commit);
  }
  database_.mutex().unlock();
}

uint64_t CurrentReadSnapshot(VirtualPc& pc) {
  MachineDatabase& database = pc.database();
  std::lock_guard<std::recursive_mutex> lock(database.mutex());
  return database.Snapshot();
}

}  // namespace tav::vpc
