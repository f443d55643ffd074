/*
 * Gives each message name one number for the whole PC by storing its case-folded form in the
 * machine database's atoms table and turning the row's id into a number. The insert and the lookup
 * run under the database's lock, one after the other.
 */
#include "vpc/windows/registered_messages.h"

#include <mutex>
#include <string>

#include "platform/text.h"
#include "vpc/database/machine_database.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

uint32_t RegisterMessageName(VirtualPc& pc, std::string_view name) {
  if (name.empty())
    return 0;
  MachineDatabase& database = pc.database();
  std::lock_guard<std::recursive_mutex> lock(database.mutex());
  const std::string folded = FoldCase(name);
  sqlite3_stmt* insert =
      database.Statement("INSERT OR IGNORE INTO atoms(folded, name) VALUES(?1, ?2)");
  BindText(insert, 1, folded);
  BindText(insert, 2, name);
  sqlite3_step(insert);
  sqlite3_reset(insert);
  sqlite3_stmt* find = database.Statement("SELECT id FROM atoms WHERE folded=?1");
  BindText(find, 1, folded);
  uint32_t id = 0;
  // Row id 1 gives 0xC000, and id 0x4000 gives 0xFFFF, the last number that passes the check
  // below.
  if (sqlite3_step(find) == SQLITE_ROW)
    id = 0xC000 + static_cast<uint32_t>(sqlite3_column_int64(find, 0) - 1);
  sqlite3_reset(find);
  return id <= 0xFFFF ? id : 0;
}

}  // namespace tav::vpc
