/*
 * Reads and writes the device_nodes table of a virtual PC's database, one row per device node.
 * Each function holds the database's recursive mutex while it binds, steps and resets its
 * statement. Each then resets the statement so it can run again. The three readers select the same
 * seven columns, in the order NodeFromRow expects. DefaultPhysicalName counts the names already
 * stored to number a new PCI or USB node.
 */
#include "vpc/devices/device_nodes.h"

#include <cstdio>
#include <mutex>

#include "platform/text.h"
#include "vpc/database/machine_database.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace {

// The column indexes follow the SELECT lists below: instance_id, ordinal, present, status,
// problem, install_state, physical_name.
DeviceNode NodeFromRow(sqlite3_stmt* stmt) {
  DeviceNode n;
  n.instance_id = ColumnText(stmt, 0);
  n.ordinal = static_cast<uint32_t>(sqlite3_column_int64(stmt, 1));
  n.present = sqlite3_column_int64(stmt, 2) != 0;
  n.status = static_cast<uint32_t>(sqlite3_column_int64(stmt, 3));
  n.problem = static_cast<uint32_t>(sqlite3_column_int64(stmt, 4));
  n.install_state = static_cast<uint32_t>(sqlite3_column_int64(stmt, 5));
  n.physical_name = ColumnText(stmt, 6);
  return n;
}

}  // namespace

std::vector<DeviceNode> ListDeviceNodes(VirtualPc* pc) {
  // The lock is recursive, so a caller that already holds it can still call these functions.
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  sqlite3_stmt* stmt = pc->database().Statement(
      "SELECT instance_id, ordinal, present, status, problem, install_state, physical_name "
      "FROM device_nodes ORDER BY ordinal");
  std::vector<DeviceNode> nodes;
  // Rows come in ordinal order, which is the enumeration order callers rely on.
  while (sqlite3_step(stmt) == SQLITE_ROW)
    nodes.push_back(NodeFromRow(stmt));
  sqlite3_reset(stmt);
  return nodes;
}

bool FindDeviceNode(VirtualPc* pc, std::string_view instance_id, DeviceNode* node) {
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  sqlite3_stmt* stmt = pc->database().Statement(
      "SELECT instance_id, ordinal, present, status, problem, install_state, physical_name "
      "FROM device_nodes WHERE instance_id=?1");
  BindText(stmt, 1, instance_id);
  // Only one row is read, and instance_id equality picks it.
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  if (found)
    *node = NodeFromRow(stmt);
  sqlite3_reset(stmt);
  return found;
}

bool FindDeviceNodeByOrdinal(VirtualPc* pc, uint32_t ordinal, DeviceNode* node) {
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  sqlite3_stmt* stmt = pc->database().Statement(
      "SELECT instance_id, ordinal, present, status, problem, install_state, physical_name "
      "FROM device_nodes WHERE ordinal=?1");
  sqlite3_bind_int64(stmt, 1, ordinal);
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  if (found)
    *node = NodeFromRow(stmt);
  sqlite3_reset(stmt);
  return found;
}

bool SetDeviceNode(VirtualPc* pc, const DeviceNode& node, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  // ordinal is not written. An update keeps the row's ordinal, and a new row gets whatever the
  // table's schema gives it.
  sqlite3_stmt* stmt = pc->database().Statement(
      "INSERT INTO device_nodes(instance_id, present, status, problem, install_state, "
      "physical_name)"
      " VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(instance_id) DO UPDATE SET"
      " present=excluded.present, status=excluded.status, problem=excluded.problem,"
      " install_state=excluded.install_state, physical_name=excluded.physical_name");
  BindText(stmt, 1, node.instance_id);
  sqlite3_bind_int64(stmt, 2, node.present ? 1 : 0);
  sqlite3_bind_int64(stmt, 3, node.status);
  sqlite3_bind_int64(stmt, 4, node.problem);
  sqlite3_bind_int64(stmt, 5, node.install_state);
  BindText(stmt, 6, node.physical_name);
  // Only SQLITE_DONE counts as success. Any other result reports the database's message.
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(pc->database().handle());
    return false;
  }
  return true;
}

void RemoveDeviceNode(VirtualPc* pc, std::string_view instance_id) {
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  sqlite3_stmt* stmt = pc->database().Statement("DELETE FROM device_nodes WHERE instance_id=?1");
  BindText(stmt, 1, instance_id);
  // The step's result is not looked at, so removing an unknown instance ID changes nothing and
  // reports nothing.
  sqlite3_step(stmt);
  sqlite3_reset(stmt);
}

// Windows names the device objects of PCI and USB devices after their bus
// and numbers the others.
std::string DefaultPhysicalName(VirtualPc* pc, const std::string& instance_id, uint32_t ordinal) {
  // The enumerator is the text before the first backslash, uppercased. An ID without a backslash
  // is taken whole, since find gives npos and substr(0, npos) keeps everything.
  const std::string enumerator = ToUpperAscii(instance_id.substr(0, instance_id.find('\\')));
  std::string prefix;
  if (enumerator == "PCI")
    prefix = "\\Device\\NTPNP_PCI";
  if (enumerator == "USB")
    prefix = "\\Device\\USBPDO-";
  char text[64];
  if (prefix.empty()) {
    // Other buses are numbered by ordinal, offset by 0x20: ordinal 5 gives "\Device\00000025".
    std::snprintf(text, sizeof text, "\\Device\\%08x", 0x20 + ordinal);
    return text;
  }
  std::lock_guard<std::recursive_mutex> lock(pc->database().mutex());
  sqlite3_stmt* stmt = pc->database().Statement(
      "SELECT COUNT(*) FROM device_nodes WHERE substr(physical_name, 1, ?2) = ?1");
  BindText(stmt, 1, prefix);
  sqlite3_bind_int64(stmt, 2, static_cast<int64_t>(prefix.size()));
  const int64_t count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_reset(stmt);
  // PCI names take the count plus one, padded to four digits: with two NTPNP_PCI names stored the
  // new one is "\Device\NTPNP_PCI0003". USB names take the count itself, so the first is
  // "\Device\USBPDO-0".
  if (enumerator == "PCI") {
    std::snprintf(text, sizeof text, "%04lld", static_cast<long long>(count + 1));
  } else {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(count));
  }
  return prefix + text;
}

}  // namespace tav::vpc
