/*
 * Stores a virtual PC's registry in SQLite tables: reg_keys rows linked by parent id, and
 * reg_values rows tied to a key id. Every lookup matches case-folded names, while the original
 * spelling is kept for display. Root keys have the fixed ids 1 to 4. Most methods hold the
 * database's recursive mutex, so one call can make nested calls on the same thread. Short paths
 * are resolved in a single joined statement built once per length; longer ones are walked one part
 * at a time inside a read scope. Writes that touch several rows run in a MachineTransaction and
 * commit only after every step succeeds. Results are Windows error codes, which separate a deleted
 * key (kKeyDeleted) from a missing name (kFileNotFound).
 */
#include "vpc/registry/registry_store.h"

#include <chrono>

#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/database/machine_database.h"
#include "vpc/machine_transaction.h"

namespace tav::vpc {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

namespace {

// Multiplying microseconds since the Unix epoch by 10 gives 100-nanosecond ticks, and the constant
// moves them onto the FILETIME epoch that reg_keys.last_write is kept in.
int64_t NowFileTime() {
  using namespace std::chrono;
  const auto since_epoch =
      duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return since_epoch * 10 + 116444736000000000LL;
}

// "SELECT kN.id FROM reg_keys k0 JOIN reg_keys k1 ON k1.parent=k0.id AND
// k1.folded=?2 ... WHERE k0.id=?1": the key at the end of a path of N parts
// below key ?1, the parts' folded names bound from ?2 on. Made once per length.
std::string JoinedPath(size_t parts) {
  std::string from = " FROM reg_keys k0";
  // For parts=2 the text is " FROM reg_keys k0 JOIN reg_keys k1 ON k1.parent=k0.id AND
  // k1.folded=?2 JOIN reg_keys k2 ON k2.parent=k1.id AND k2.folded=?3".
  for (size_t i = 1; i <= parts; ++i) {
    const std::string k = "k" + std::to_string(i);
    from += " JOIN reg_keys " + k + " ON " + k + ".parent=k" + std::to_string(i - 1) + ".id AND " +
            k + ".folded=?" + std::to_string(i + 1);
  }
  return from;
}

const std::string& JoinedPathQuery(size_t parts) {
  // The statements are built once, on first use, as a function-local static. queries[parts] is not
  // bounds-checked, so callers must keep parts at most kJoinedPathParts; FindKey and GetValueBelow
  // check this before calling.
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> all(RegistryStore::kJoinedPathParts + 1);
    for (size_t n = 0; n < all.size(); ++n)
      all[n] = "SELECT k" + std::to_string(n) + ".id" + JoinedPath(n) + " WHERE k0.id=?1";
    return all;
  }();
  return queries[parts];
}

// The same with the key's value named by the last parameter: its type and data.
const std::string& JoinedValueQuery(size_t parts) {
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> all(RegistryStore::kJoinedPathParts + 1);
    for (size_t n = 0; n < all.size(); ++n) {
      // The value's folded name takes the parameter after the path's: for n=2 the parts bind ?2
      // and ?3 and the value name binds ?4.
      all[n] = "SELECT v.type, v.data" + JoinedPath(n) + " JOIN reg_values v ON v.key_id=k" +
               std::to_string(n) + ".id AND v.folded=?" + std::to_string(n + 2) + " WHERE k0.id=?1";
    }
    return all;
  }();
  return queries[parts];
}

// Reads column 0 as the type and column 1 as the data. A zero-length blob comes back as a null
// pointer with 0 bytes, and assigning that empty range leaves the data empty.
void ReadValueColumns(sqlite3_stmt* stmt, RegValue* value) {
  value->type = static_cast<RegType>(sqlite3_column_int64(stmt, 0));
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 1));
  value->data.assign(data, data + sqlite3_column_bytes(stmt, 1));
}

}  // namespace

std::vector<std::string_view> SplitRegistryPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Using <= lets the last part, which ends at path.size(), be pushed; after it, start becomes
  // size()+1 and the loop stops.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos)
      end = path.size();
    if (end > start)
      parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Ids 1 to 4 are the rows of the four roots. A value outside the enumerators falls out of the
// switch and gets 3, the same id kLocalMachine maps to.
int64_t RegistryStore::RootId(RegRoot root) {
  switch (root) {
    case RegRoot::kClassesRoot:
      return 1;
    case RegRoot::kCurrentUser:
      return 2;
    case RegRoot::kLocalMachine:
      return 3;
    case RegRoot::kUsers:
      return 4;
  }
  return 3;
}

bool RegistryStore::RootOf(int64_t id, RegRoot* root) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  // Follows parent links until the id is 4 or less, which is a root. The 512-step cap ends the
  // walk on a cycle, and a key still above 4 at that point, or one whose row is gone, gives false.
  for (int guard = 0; guard < 512 && id > 4; ++guard) {
    sqlite3_stmt* stmt = pc_.database().Statement("SELECT parent FROM reg_keys WHERE id=?1");
    sqlite3_bind_int64(stmt, 1, id);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
      sqlite3_reset(stmt);
      return false;
    }
    id = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
  }
  switch (id) {
    case 1:
      *root = RegRoot::kClassesRoot;
      return true;
    case 2:
      *root = RegRoot::kCurrentUser;
      return true;
    case 3:
      *root = RegRoot::kLocalMachine;
      return true;
    case 4:
      *root = RegRoot::kUsers;
      return true;
    default:
      return false;
  }
}

bool RegistryStore::KeyExists(int64_t id) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt = pc_.database().Statement("SELECT 1 FROM reg_keys WHERE id=?1");
  sqlite3_bind_int64(stmt, 1, id);
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_reset(stmt);
  return found;
}

int32_t RegistryStore::FindKey(int64_t from, std::string_view path, int64_t* id) {
  const std::vector<std::string_view> parts = SplitRegistryPath(path);
  // Paths longer than the prebuilt statements are walked part by part; this check also keeps
  // JoinedPathQuery's index in range.
  if (parts.size() > kJoinedPathParts)
    return FindKeyStepwise(from, parts, id);
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  // The whole path in one statement: each statement outside a transaction
  // takes and drops the database's shared lock (file locks, as other
  // processes share the machine), and a device's properties are read by
  // paths of three to seven keys. Looking the path up part by part made
  // every key open several times as dear as the read that followed it.
  sqlite3_stmt* stmt = pc_.database().Statement(JoinedPathQuery(parts.size()));
  // ?1 is the start key and ?2 onward are the folded parts in order, matching the numbering
  // JoinedPath gives.
  sqlite3_bind_int64(stmt, 1, from);
  for (size_t i = 0; i < parts.size(); ++i)
    BindText(stmt, static_cast<int>(i) + 2, FoldCase(parts[i]));
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  const int64_t found_id = found ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_reset(stmt);
  if (found) {
    *id = found_id;
    return win_error::kSuccess;
  }
  // One failed joined row cannot tell which part was missing, so a second query decides: a start
  // key that is gone gives kKeyDeleted, otherwise some part below it is missing.
  return KeyExists(from) ? win_error::kFileNotFound : win_error::kKeyDeleted;
}

int32_t RegistryStore::FindKeyStepwise(int64_t from,
                                       const std::vector<std::string_view>& parts,
                                       int64_t* id) {
  // The read scope keeps the existence check and every step in one snapshot, so the walk cannot
  // see two different states of the tree.
  MachineReadScope scope(pc_);
  if (!KeyExists(from))
    return win_error::kKeyDeleted;
  int64_t current = from;
  for (std::string_view part : parts) {
    sqlite3_stmt* stmt =
        pc_.database().Statement("SELECT id FROM reg_keys WHERE parent=?1 AND folded=?2");
    sqlite3_bind_int64(stmt, 1, current);
    BindText(stmt, 2, FoldCase(part));
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found)
      current = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    // The first missing part ends the walk; how many parts matched before it is not reported.
    if (!found)
      return win_error::kFileNotFound;
  }
  *id = current;
  return win_error::kSuccess;
}

// Walks the path like FindKeyStepwise but inserts each missing part below the last key found;
// "A\B" under a key that has only A creates B alone and sets *created. created may be null, and
// *id is written only on success.
int32_t RegistryStore::CreateKey(int64_t from, std::string_view path, int64_t* id, bool* created) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  if (!KeyExists(from))
    return win_error::kKeyDeleted;
  if (created)
    *created = false;
  MachineTransaction transaction(pc_);
  int64_t current = from;
  for (std::string_view part : SplitRegistryPath(path)) {
    // A part longer than 255 characters ends the call before Commit, so keys inserted for earlier
    // parts stay in the uncommitted transaction.
    if (part.size() > 255) {
      return win_error::kInvalidParameter;
    }
    const std::string folded = FoldCase(part);
    sqlite3_stmt* find =
        pc_.database().Statement("SELECT id FROM reg_keys WHERE parent=?1 AND folded=?2");
    sqlite3_bind_int64(find, 1, current);
    BindText(find, 2, folded);
    const bool found = sqlite3_step(find) == SQLITE_ROW;
    const int64_t found_id = found ? sqlite3_column_int64(find, 0) : 0;
    sqlite3_reset(find);
    if (found) {
      current = found_id;
      continue;
    }
    sqlite3_stmt* insert = pc_.database().Statement(
        "INSERT INTO reg_keys(parent, name, folded, last_write) VALUES(?1, ?2, ?3, ?4)");
    sqlite3_bind_int64(insert, 1, current);
    // name keeps the original spelling for enumeration and KeyName, while folded is what every
    // lookup, including the find above, matches on.
    BindText(insert, 2, part);
    BindText(insert, 3, folded);
    sqlite3_bind_int64(insert, 4, NowFileTime());
    const int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (rc != SQLITE_DONE) {
      return win_error::kWriteFault;
    }
    // The new row's id becomes the parent that the next part is searched or inserted under.
    current = sqlite3_last_insert_rowid(pc_.database().handle());
    if (created)
      *created = true;
  }
  transaction.Commit();
  *id = current;
  return win_error::kSuccess;
}

// Matches on the folded name, so "Path" and "PATH" name the same value.
int32_t RegistryStore::GetValue(int64_t key, std::string_view name, RegValue* value) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt =
      pc_.database().Statement("SELECT type, data FROM reg_values WHERE key_id=?1 AND folded=?2");
  sqlite3_bind_int64(stmt, 1, key);
  BindText(stmt, 2, FoldCase(name));
  int32_t result = win_error::kFileNotFound;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    ReadValueColumns(stmt, value);
    result = win_error::kSuccess;
  }
  sqlite3_reset(stmt);
  // A value exists only in an existing key, so the key is looked up only
  // when the value was not found.
  if (result != win_error::kSuccess && !KeyExists(key))
    return win_error::kKeyDeleted;
  return result;
}

int32_t RegistryStore::GetValueBelow(int64_t key,
                                     std::string_view path,
                                     std::string_view name,
                                     RegValue* value) {
  const std::vector<std::string_view> parts = SplitRegistryPath(path);
  // Long paths are resolved stepwise, and the read scope covers both the walk and the value read
  // so they see one snapshot.
  if (parts.size() > kJoinedPathParts) {
    MachineReadScope scope(pc_);
    int64_t below = 0;
    const int32_t rc = FindKeyStepwise(key, parts, &below);
    return rc == win_error::kSuccess ? GetValue(below, name, value) : rc;
  }
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt = pc_.database().Statement(JoinedValueQuery(parts.size()));
  sqlite3_bind_int64(stmt, 1, key);
  for (size_t i = 0; i < parts.size(); ++i)
    BindText(stmt, static_cast<int>(i) + 2, FoldCase(parts[i]));
  BindText(stmt, static_cast<int>(parts.size()) + 2, FoldCase(name));
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  if (found)
    ReadValueColumns(stmt, value);
  sqlite3_reset(stmt);
  // Unlike FindKey, no extra query separates a deleted start key from a missing part or value; in
  // the joined case all of these give kFileNotFound.
  return found ? win_error::kSuccess : win_error::kFileNotFound;
}

int32_t RegistryStore::SetValue(int64_t key, std::string_view name, const RegValue& value) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  // An update keeps the value's place in the enumeration, as on Windows.
  sqlite3_stmt* stmt = pc_.database().Statement(
      "INSERT INTO reg_values(key_id, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(key_id, folded) DO UPDATE SET type=excluded.type, data=excluded.data");
  sqlite3_bind_int64(stmt, 1, key);
  BindText(stmt, 2, name);
  BindText(stmt, 3, FoldCase(name));
  sqlite3_bind_int64(stmt, 4, static_cast<int64_t>(value.type));
  // An empty value binds "" with length 0, not data() of an empty vector, which may be null and
  // would make SQLite store NULL instead of an empty blob.
  sqlite3_bind_blob(stmt, 5, value.data.empty() ? "" : static_cast<const void*>(value.data.data()),
                    static_cast<int>(value.data.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE)
    return win_error::kWriteFault;
  // After a successful write, the key's last_write is set to now; this update's outcome does not
  // change the returned code.
  sqlite3_stmt* touch = pc_.database().Statement("UPDATE reg_keys SET last_write=?2 WHERE id=?1");
  sqlite3_bind_int64(touch, 1, key);
  sqlite3_bind_int64(touch, 2, NowFileTime());
  sqlite3_step(touch);
  sqlite3_reset(touch);
  return win_error::kSuccess;
}

// Deletes the value matching the folded name. sqlite3_changes counts the rows changed by the
// connection's last statement, so 0 means there was no such value and the call returns
// kFileNotFound.
int32_t RegistryStore::DeleteValue(int64_t key, std::string_view name) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  sqlite3_stmt* stmt =
      pc_.database().Statement("DELETE FROM reg_values WHERE key_id=?1 AND folded=?2");
  sqlite3_bind_int64(stmt, 1, key);
  BindText(stmt, 2, FoldCase(name));
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return sqlite3_changes(pc_.database().handle()) > 0 ? win_error::kSuccess
                                                      : win_error::kFileNotFound;
}

// The output list is cleared first, so a failure leaves it empty; children come back in ascending
// id order.
int32_t RegistryStore::SubKeys(int64_t key, std::vector<std::pair<int64_t, std::string>>* keys) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  keys->clear();
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  sqlite3_stmt* stmt =
      pc_.database().Statement("SELECT id, name FROM reg_keys WHERE parent=?1 ORDER BY id");
  sqlite3_bind_int64(stmt, 1, key);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    keys->emplace_back(sqlite3_column_int64(stmt, 0), ColumnText(stmt, 1));
  }
  sqlite3_reset(stmt);
  return win_error::kSuccess;
}

// The joins go from a (a child of key) through b to c, yielding every key three levels down. The
// LEFT JOIN keeps keys that lack value_name, with has_value false. folded_path looks like a\b\c,
// and with no ORDER BY the rows come in whatever order SQLite returns.
int32_t RegistryStore::KeysThreeLevelsBelow(int64_t key,
                                            std::string_view value_name,
                                            std::vector<TreeKey>* keys) {
  MachineReadScope scope(pc_);
  keys->clear();
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  sqlite3_stmt* stmt = pc_.database().Statement(
      "SELECT c.id, a.folded || '\\' || b.folded || '\\' || c.folded, v.type, v.data"
      " FROM reg_keys a JOIN reg_keys b ON b.parent = a.id JOIN reg_keys c ON c.parent = b.id"
      " LEFT JOIN reg_values v ON v.key_id = c.id AND v.folded = ?2 WHERE a.parent = ?1");
  sqlite3_bind_int64(stmt, 1, key);
  BindText(stmt, 2, FoldCase(value_name));
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    TreeKey k;
    k.id = sqlite3_column_int64(stmt, 0);
    k.folded_path = ColumnText(stmt, 1);
    k.has_value = sqlite3_column_type(stmt, 2) != SQLITE_NULL;
    if (k.has_value) {
      k.value.type = static_cast<RegType>(sqlite3_column_int64(stmt, 2));
      const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 3));
      k.value.data.assign(data, data + sqlite3_column_bytes(stmt, 3));
    }
    keys->push_back(std::move(k));
  }
  sqlite3_reset(stmt);
  return win_error::kSuccess;
}

// No KeyExists check comes first, so a missing key or a missing sub-key called name gives an empty
// list with kSuccess. The inner join drops keys that lack value_name.
int32_t RegistryStore::ValuesTwoLevelsBelow(int64_t key,
                                            std::string_view name,
                                            std::string_view value_name,
                                            std::vector<std::pair<std::string, RegValue>>* values) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  values->clear();
  sqlite3_stmt* stmt = pc_.database().Statement(
      "SELECT a.folded || '\\' || b.folded, v.type, v.data FROM reg_keys s"
      " JOIN reg_keys a ON a.parent = s.id JOIN reg_keys b ON b.parent = a.id"
      " JOIN reg_values v ON v.key_id = b.id AND v.folded = ?3"
      " WHERE s.parent = ?1 AND s.folded = ?2");
  sqlite3_bind_int64(stmt, 1, key);
  BindText(stmt, 2, FoldCase(name));
  BindText(stmt, 3, FoldCase(value_name));
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    RegValue v;
    v.type = static_cast<RegType>(sqlite3_column_int64(stmt, 1));
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 2));
    v.data.assign(data, data + sqlite3_column_bytes(stmt, 2));
    values->emplace_back(ColumnText(stmt, 0), std::move(v));
  }
  sqlite3_reset(stmt);
  return win_error::kSuccess;
}

// names is emptied even when SubKeys fails, and SubKeys's code is returned unchanged.
int32_t RegistryStore::SubKeyNames(int64_t key, std::vector<std::string>* names) {
  std::vector<std::pair<int64_t, std::string>> keys;
  const int32_t rc = SubKeys(key, &keys);
  names->clear();
  for (auto& k : keys)
    names->push_back(std::move(k.second));
  return rc;
}

int32_t RegistryStore::Values(int64_t key, std::vector<std::pair<std::string, RegValue>>* values) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  values->clear();
  // The key's own row tells that it exists; a key without values gives one
  // row whose name is null.
  sqlite3_stmt* stmt = pc_.database().Statement(
      "SELECT v.name, v.type, v.data FROM reg_keys k LEFT JOIN reg_values v ON v.key_id = k.id"
      " WHERE k.id=?1 ORDER BY v.rowid");
  sqlite3_bind_int64(stmt, 1, key);
  bool exists = false;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    exists = true;
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
      continue;
    RegValue v;
    v.type = static_cast<RegType>(sqlite3_column_int64(stmt, 1));
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 2));
    v.data.assign(data, data + sqlite3_column_bytes(stmt, 2));
    values->emplace_back(ColumnText(stmt, 0), std::move(v));
  }
  sqlite3_reset(stmt);
  // Rows come in rowid order, which SetValue's upsert leaves unchanged for an updated value.
  // Getting no row at all means the key is gone.
  return exists ? win_error::kSuccess : win_error::kKeyDeleted;
}

// Orders names the same way as Values, but checks existence first with KeyExists.
int32_t RegistryStore::ValueNames(int64_t key, std::vector<std::string>* names) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  names->clear();
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  sqlite3_stmt* stmt =
      pc_.database().Statement("SELECT name FROM reg_values WHERE key_id=?1 ORDER BY rowid");
  sqlite3_bind_int64(stmt, 1, key);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    names->push_back(ColumnText(stmt, 0));
  sqlite3_reset(stmt);
  return win_error::kSuccess;
}

// Ids up to 4 are the roots and are never deleted here. A key with children gives kAccessDenied,
// and a missing key gives SubKeys's kKeyDeleted.
int32_t RegistryStore::DeleteLeafKey(int64_t key) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  if (key <= 4)
    return win_error::kAccessDenied;
  std::vector<std::pair<int64_t, std::string>> children;
  const int32_t rc = SubKeys(key, &children);
  if (rc != win_error::kSuccess)
    return rc;
  if (!children.empty())
    return win_error::kAccessDenied;  // as RegDeleteKey answers
  return DeleteTree(key, true);
}

int32_t RegistryStore::DeleteTree(int64_t key, bool include_self) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  if (!KeyExists(key))
    return win_error::kKeyDeleted;
  // A root can still be emptied when include_self is false; only deleting a root itself is
  // refused.
  if (include_self && key <= 4)
    return win_error::kAccessDenied;
  MachineTransaction transaction(pc_);
  // Values are removed before keys, and each statement finds the subtree with a recursive CTE
  // starting at the key. Both run in one transaction, and a failed key delete returns before
  // Commit.
  sqlite3_stmt* values = pc_.database().Statement(
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
      "SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
      "DELETE FROM reg_values WHERE key_id IN sub");
  sqlite3_bind_int64(values, 1, key);
  sqlite3_step(values);
  sqlite3_reset(values);
  sqlite3_stmt* keys = pc_.database().Statement(
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
      "SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) "
      "DELETE FROM reg_keys WHERE id IN sub AND (id <> ?1 OR ?2)");
  sqlite3_bind_int64(keys, 1, key);
  sqlite3_bind_int(keys, 2, include_self ? 1 : 0);
  const int rc = sqlite3_step(keys);
  sqlite3_reset(keys);
  if (rc != SQLITE_DONE) {
    return win_error::kWriteFault;
  }
  transaction.Commit();
  return win_error::kSuccess;
}

// An unknown id gives an empty name.
std::string RegistryStore::KeyName(int64_t key) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  sqlite3_stmt* stmt = pc_.database().Statement("SELECT name FROM reg_keys WHERE id=?1");
  sqlite3_bind_int64(stmt, 1, key);
  std::string name;
  if (sqlite3_step(stmt) == SQLITE_ROW)
    name = ColumnText(stmt, 0);
  sqlite3_reset(stmt);
  return name;
}

// Collects names from the key upward until a parent id of 0 or a missing row ends the walk, capped
// at 512 steps. It then joins them top down with "\"; an unknown key gives "".
std::string RegistryStore::KeyPath(int64_t key) {
  std::lock_guard<std::recursive_mutex> lock(pc_.database().mutex());
  std::vector<std::string> parts;
  for (int guard = 0; guard < 512 && key != 0; ++guard) {
    sqlite3_stmt* stmt = pc_.database().Statement("SELECT parent, name FROM reg_keys WHERE id=?1");
    sqlite3_bind_int64(stmt, 1, key);
    if (sqlite3_step(stmt) != SQLITE_ROW) {
      sqlite3_reset(stmt);
      break;
    }
    key = sqlite3_column_int64(stmt, 0);
    parts.push_back(ColumnText(stmt, 1));
    sqlite3_reset(stmt);
  }
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!path.empty())
      path += '\\';
    path += *it;
  }
  return path;
}

// Writing below HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT needs the machine's is_admin fact; the
// other roots are always writable.
bool RegistryStore::WriteAllowed(RegRoot root) const {
  if (root == RegRoot::kLocalMachine || root == RegRoot::kClassesRoot) {
    return pc_.facts().is_admin;
  }
  return true;
}

}  // namespace tav::vpc
