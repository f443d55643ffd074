/*
 * Turns a profile's device entries into registry keys and device nodes of a virtual PC, and
 * removes them again. AddDevice and ImportDeviceProfile run AddOneDevice inside a
 * MachineTransaction and commit it only after every step succeeded. AddOneDevice checks an entry's
 * fields and instance ID. AddDeviceFields resolves its class, prefix and problem, replaces an
 * earlier entry of that ID, then writes the Enum key, driver key, properties, extra values and
 * device node. It then recurses into "children", each given a Parent with the parent's service,
 * prefix and position. RemoveDevice deletes the driver key, the Enum key, emptied parent keys and
 * the node.
 */
#include "vpc/devices/device_tree.h"

#include <cctype>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/text.h"
#include "vpc/devices/device_faults.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_properties.h"
#include "vpc/devices/device_registry.h"
#include "vpc/devices/device_status.h"
#include "vpc/devices/profile_fields.h"
#include "vpc/devices/setup_classes.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_json.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

using platform::RegValue;

namespace {

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

std::string LastPart(const std::string& id) {
  // rfind gives npos for an ID without a backslash, and npos + 1 wraps to 0, so the whole ID is
  // returned.
  return id.substr(id.rfind('\\') + 1);
}

// A ParentIdPrefix in Windows' shape, "<level>&<hash>&0", for a device whose
// profile gives none: one level below the device's own instance, and a hash
// of its instance ID so that every parent has its own.
std::string GeneratedParentIdPrefix(const std::string& instance_id) {
  const std::string last = LastPart(instance_id);
  unsigned level = 0;
  size_t i = 0;
  while (i < last.size() && std::isdigit(static_cast<unsigned char>(last[i]))) {
    level = level * 10 + static_cast<unsigned>(last[i] - '0');
    ++i;
  }
  // Leading digits followed by '&' give that number plus one: "3&11583659&0&B0" gives level 4. A
  // last part without that shape, such as "0000", gives 5.
  level = (i > 0 && i < last.size() && last[i] == '&') ? level + 1 : 5;
  // FNV-1a over the uppercased instance ID, so IDs that differ only in case get the same prefix.
  uint32_t hash = 2166136261u;
  for (char c : ToUpperAscii(instance_id)) {
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  char text[32];
  // The hash is lowercase hex without padding, giving a prefix such as "4&<hash>&0".
  std::snprintf(text, sizeof text, "%u&%x&0", level, hash);
  return text;
}

struct Parent {
  std::string instance_id;
  std::string service;
  std::string prefix;
  // The child's place among its siblings. It is the default last part of the child's instance and
  // names the child in errors.
  size_t position = 0;
};

bool ChildInstanceId(const nlohmann::json& child,
                     const Parent& parent,
                     std::string* id,
                     std::string* error) {
  // A child lies under its parent's service name, uppercased, as enumerator.
  const std::string enumerator = ToUpperAscii(parent.service);
  *id = Text(child, "instance_id");
  if (!id->empty()) {
    // An explicit ID must start with the enumerator and a backslash. Its last part must also
    // contain the prefix somewhere, compared ignoring case.
    if (!StartsWithIgnoreCase(*id, enumerator + "\\") ||
        ToLowerAscii(LastPart(*id)).find(ToLowerAscii(parent.prefix)) == std::string::npos) {
      *error = "child " + *id + " of " + parent.instance_id + " must lie under " + enumerator +
               "\\ and carry the parent's ParentIdPrefix " + parent.prefix;
      return false;
    }
    return true;
  }
  const std::string device_id = Text(child, "device_id");
  // device_id must be a single, non-empty part of an instance ID.
  if (device_id.empty() || device_id.find('\\') != std::string::npos) {
    *error = "child " + std::to_string(parent.position) + " of " + parent.instance_id +
             " needs a \"device_id\" (the middle part of its instance ID) or an \"instance_id\"";
    return false;
  }
  std::string instance = Text(child, "instance");
  if (instance.empty())
    instance = std::to_string(parent.position);
  *id = enumerator + "\\" + device_id + "\\" + parent.prefix + "&" + instance;
  return true;
}

// Declared ahead because AddChildren, below, calls back into it for each child.
bool AddOneDevice(VirtualPc* pc,
                  RegistryStore& store,
                  const nlohmann::json& d,
                  const Parent* parent,
                  std::string* error);

// The class of an entry: "class_guid" and "class" each completed from the
// other (a standard class, or one the profile lists in "classes").
bool ResolveClass(RegistryStore& store,
                  const nlohmann::json& d,
                  std::string* class_guid,
                  std::string* class_name,
                  std::string* error) {
  *class_guid = ToUpperAscii(Text(d, "class_guid"));
  *class_name = Text(d, "class");
  // A given GUID must be a braced GUID. The name is filled in from a standard class only when the
  // entry gives none. A GUID and name given together are not checked against each other.
  if (!class_guid->empty()) {
    if (!IsClassGuid(*class_guid))
      return Fail(error, "\"class_guid\" " + *class_guid + " is not a GUID in braces");
    const SetupClass* c = FindStandardClass(*class_guid);
    if (class_name->empty() && c)
      *class_name = c->name;
  } else if (!class_name->empty()) {
    // A standard class replaces the name with its own spelling. Any other name is looked up among
    // the Class keys already in the registry, so ImportClasses must have written the profile's
    // classes first.
    if (const SetupClass* c = FindStandardClass(*class_name)) {
      *class_guid = c->guid;
      *class_name = c->name;
    } else {
      *class_guid = FindClassByName(store, *class_name);
    }
    if (class_guid->empty()) {
      return Fail(error, "unknown class \"" + *class_name +
                             "\": give its \"class_guid\" or list it in \"classes\"");
    }
  }
  // An entry with neither field has no class. That is accepted here, but WriteDriver refuses a
  // driver without one.
  return true;
}

// What an entry states or implies beyond its own fields: its class (a
// standard one, or one the profile lists in "classes"), its ParentIdPrefix
// (made up for a device that lists children, which also needs the service
// that enumerates them), its problem code and configuration flags.
struct ResolvedEntry {
  std::string class_guid;
  std::string class_name;
  std::string prefix;
  uint32_t problem = 0;
  uint32_t config_flags = 0;
  bool has_children = false;
};

bool ResolveEntry(RegistryStore& store,
                  const nlohmann::json& d,
                  const std::string& id,
                  ResolvedEntry* entry,
                  std::string* error) {
  if (!ResolveClass(store, d, &entry->class_guid, &entry->class_name, error))
    return false;
  entry->problem = Number(d, "problem").value_or(0);
  // Without "config_flags", the flags follow the problem: problem 22 gives 0x1 and problem 0 gives
  // 0.
  entry->config_flags = Number(d, "config_flags").value_or(DefaultConfigFlags(entry->problem));
  const auto children = d.find("children");
  entry->has_children = children != d.end() && children->is_array() && !children->empty();
  entry->prefix = Text(d, "parent_id_prefix");
  // Children need a service because ChildInstanceId builds their enumerator from it.
  if (entry->has_children && Text(d, "service").empty())
    return Fail(error, "a device with \"children\" needs the \"service\" that enumerates them");
  // A prefix the entry gives is kept, with or without children. One is generated only for a device
  // with children that gives none.
  if (entry->has_children && entry->prefix.empty())
    entry->prefix = GeneratedParentIdPrefix(id);
  return true;
}

// Takes away what an earlier entry of the same instance ID wrote, its Enum
// key and its driver key; the old driver key's name.
std::string RemoveEarlierEntry(RegistryStore& store, const std::string& enum_path) {
  std::string old_driver;
  const int64_t old = FindPath(store, enum_path);
  if (old == 0)
    return old_driver;
  RegValue value;
  if (store.GetValue(old, "Driver", &value) == 0)
    old_driver = value.AsString();
  if (const int64_t old_key =
          old_driver.empty() ? 0 : FindPath(store, std::string(kClassPath) + old_driver)) {
    store.DeleteTree(old_key, true);
  }
  store.DeleteTree(old, true);
  // The name is returned so WriteDriver can give the device its old driver key number again.
  return old_driver;
}

// The Enum key's values, from the entry with its class, prefix and
// configuration flags resolved.
void WriteEnumValues(RegistryStore& store, int64_t key, const nlohmann::json& resolved) {
  for (const EnumValue& v : kEnumValues) {
    if (v.kind == Kind::kText) {
      const std::string text = Text(resolved, v.field);
      if (!text.empty())
        store.SetValue(key, v.value, RegValue::String(text));
    } else if (v.kind == Kind::kTexts) {
      const std::vector<std::string> texts = Texts(resolved, v.field);
      if (!texts.empty())
        store.SetValue(key, v.value, RegValue::MultiString(texts));
    } else if (const auto n = Number(resolved, v.field)) {
      store.SetValue(key, v.value, RegValue::Dword(*n));
    }
  }
}

// The Enum key of an entry, and the Class key of its class; 0 when the
// Enum key cannot be made.
int64_t WriteEnumKey(RegistryStore& store,
                     const std::string& enum_path,
                     const nlohmann::json& d,
                     const ResolvedEntry& entry) {
  const int64_t key = CreatePath(store, enum_path);
  if (key == 0)
    return 0;
  // A copy, so the resolved class, GUID, prefix and flags replace the entry's own fields without
  // changing the entry. Empty texts among them are then not written.
  nlohmann::json resolved = d;
  resolved["class"] = entry.class_name;
  resolved["class_guid"] = entry.class_guid;
  resolved["parent_id_prefix"] = entry.prefix;
  resolved["config_flags"] = entry.config_flags;
  WriteEnumValues(store, key, resolved);
  if (!entry.class_guid.empty()) {
    const SetupClass* c = FindStandardClass(entry.class_guid);
    // A class that is not standard gets a Class key with its name only. WriteClass keeps values
    // already there, so a class the profile imported keeps its description and icon.
    WriteClass(store, c ? *c : SetupClass{entry.class_guid, entry.class_name, "", 0});
  }
  return key;
}

// The driver key of the entry's "driver" object and the Enum key's "Driver"
// value; the properties Windows derives from the driver go into *derived.
// A device added again keeps its driver key's number unless the entry gives
// one.
bool WriteDriver(const VirtualPc& pc,
                 RegistryStore& store,
                 int64_t key,
                 const nlohmann::json& driver,
                 const std::string& class_guid,
                 const std::string& old_driver,
                 nlohmann::json* derived,
                 std::string* error) {
  if (!CheckFields(driver, kDriverFields, error))
    return Fail(error, "driver: " + *error);
  if (class_guid.empty())
    return Fail(error, "a device with a driver needs a class");
  std::string number = Text(driver, "key");
  if (!number.empty() &&
      (number.size() != 4 || number.find_first_not_of("0123456789") != std::string::npos)) {
    return Fail(error, "driver key \"" + number + "\" is not four digits such as 0003");
  }
  // A device added again with the same class keeps its number: old "{GUID}\0003" gives "0003". The
  // old key is already deleted by then, so without this step NextDriverKey could hand out a lower
  // free number.
  if (number.empty() && StartsWithIgnoreCase(old_driver, class_guid + "\\"))
    number = old_driver.substr(class_guid.size() + 1);
  if (number.empty())
    number = NextDriverKey(store, class_guid);
  const std::string driver_key = class_guid + "\\" + number;
  if (!WriteDriverKey(pc, store, driver_key, driver, error))
    return false;
  store.SetValue(key, "Driver", RegValue::String(driver_key));
  for (const auto& [property, field] : kDerivedFromDriver)
    (*derived)[property] = Text(driver, field);
  return true;
}

// The properties to write: those Windows derives from the driver and the
// Enum key, where they are not empty, with the entry's "properties" over them.
bool CollectProperties(const nlohmann::json& d, nlohmann::json* derived, std::string* error) {
  for (const auto& [property, field] : kDerivedFromDevice)
    (*derived)[property] = Text(d, field);
  for (auto it = derived->begin(); it != derived->end();) {
    // erase returns the next element, so the loop steps only when it keeps one. At this point
    // every value is a string.
    it = it->get<std::string>().empty() ? derived->erase(it) : std::next(it);
  }
  const auto properties = d.find("properties");
  if (properties == d.end() || !properties->is_object())
    return true;
  for (auto& [name, value] : properties->items()) {
    if (!FindProperty(name))
      return Fail(error, "unknown property \"" + name + "\"");
    if (!value.is_null() && !value.is_string())
      return Fail(error, "property \"" + name + "\" must be a text or null");
    (*derived)[name] = value;
  }
  return true;
}

// The device node, with the status, install state and device object name
// Windows gives it where the entry names none.
bool WriteNode(VirtualPc* pc,
               const nlohmann::json& d,
               const std::string& id,
               const ResolvedEntry& entry,
               std::string* error) {
  DeviceNode node;
  node.instance_id = id;
  // "present" falls back to true when it is missing or not a boolean.
  if (auto it = d.find("present"); it != d.end() && it->is_boolean())
    node.present = it->get<bool>();
  else
    node.present = true;
  node.problem = entry.problem;
  node.status =
      Number(d, "status").value_or(DefaultDeviceStatus(id, entry.class_guid, entry.problem));
  node.install_state = Number(d, "install_state").value_or(InstallStateOf(entry.config_flags));
  node.physical_name = Text(d, "physical_name");
  // The node is stored first so it has an ordinal. The default name needs that ordinal, so the
  // node is stored a second time with the name.
  if (!SetDeviceNode(pc, node, error))
    return false;
  // A node that is not present keeps an empty device object name.
  if (!node.physical_name.empty() || !node.present)
    return true;
  DeviceNode stored;
  FindDeviceNode(pc, id, &stored);
  node.physical_name = DefaultPhysicalName(pc, id, stored.ordinal);
  return SetDeviceNode(pc, node, error);
}

bool AddChildren(VirtualPc* pc,
                 RegistryStore& store,
                 const nlohmann::json& children,
                 Parent parent,
                 std::string* error) {
  for (const auto& child : children) {
    if (!AddOneDevice(pc, store, child, &parent, error))
      return false;
    // Parent is taken by value, so each list of children counts its own positions from 0.
    ++parent.position;
  }
  return true;
}

bool AddDeviceFields(VirtualPc* pc,
                     RegistryStore& store,
                     const nlohmann::json& d,
                     const std::string& id,
                     std::string* error) {
  ResolvedEntry entry;
  if (!ResolveEntry(store, d, id, &entry, error))
    return false;
  // A device added again replaces the old one, driver key included.
  const std::string enum_path = std::string(kEnumPath) + id;
  const std::string old_driver = RemoveEarlierEntry(store, enum_path);
  const int64_t key = WriteEnumKey(store, enum_path, d, entry);
  if (key == 0)
    return Fail(error, "cannot create the Enum key");
  nlohmann::json derived = nlohmann::json::object();
  const auto driver = d.find("driver");
  if (driver != d.end() && !driver->is_null() &&
      !WriteDriver(*pc, store, key, *driver, entry.class_guid, old_driver, &derived, error)) {
    return false;
  }
  if (!CollectProperties(d, &derived, error))
    return false;
  // Windows XP keeps no device properties.
  if (pc->facts().major >= 6 && !WriteProperties(*pc, store, key, derived, error))
    return false;
  if (const auto list = d.find("registry");
      list != d.end() && list->is_array() && !WriteValueList(store, key, *list, error)) {
    return false;
  }
  if (!WriteNode(pc, d, id, entry, error))
    return false;
  // Children are added after the parent's node is written, so their nodes come after it in
  // enumeration order.
  return !entry.has_children || AddChildren(pc, store, d.at("children"),
                                            Parent{id, Text(d, "service"), entry.prefix, 0}, error);
}

bool AddOneDevice(VirtualPc* pc,
                  RegistryStore& store,
                  const nlohmann::json& d,
                  const Parent* parent,
                  std::string* error) {
  if (!d.is_object()) {
    *error = parent ? "a child of " + parent->instance_id + " must be an object"
                    : "a device must be an object";
    return false;
  }
  std::string id = Text(d, "instance_id");
  // A child's ID is checked or built from its parent. A top-level entry's "instance_id" is used as
  // it stands.
  if (parent && !ChildInstanceId(d, *parent, &id, error))
    return false;
  const std::string where =
      id.empty() ? std::string(" (a device without instance_id)") : " (device " + id + ")";
  if (!CheckFields(d, kDeviceFields, error,
                   parent ? std::span<const Field>(kChildFields) : std::span<const Field>())) {
    *error += where;
    return false;
  }
  if (!IsInstanceId(id)) {
    *error = id.empty() ? "a device needs an \"instance_id\" such as "
                          "PCI\\VEN_8086&DEV_1C3A&SUBSYS_04AA1028&REV_04\\3&11583659&0&B0"
                        : "instance ID " + id +
                              " is not enumerator\\device ID\\instance, such as "
                              "PCI\\VEN_8086&DEV_1C3A&SUBSYS_04AA1028&REV_04\\3&11583659&0&B0";
    return false;
  }
  if (!AddDeviceFields(pc, store, d, id, error)) {
    // An error from a nested child already names its device, so only the innermost instance ID is
    // appended.
    if (error->find(" (device ") == std::string::npos)
      *error += where;
    return false;
  }
  return true;
}

// The profile's own setup classes, beside Windows' standard ones.
bool ImportClasses(RegistryStore& store, const nlohmann::json& profile, std::string* error) {
  // The standard classes go in first on every import. WriteClass keeps existing values, so a
  // profile class with a standard GUID cannot change what the standard one set.
  for (const SetupClass& c : StandardSetupClasses())
    WriteClass(store, c);
  const auto classes = profile.find("classes");
  if (classes == profile.end())
    return true;
  if (!classes->is_array())
    return Fail(error, "\"classes\" must be a list");
  for (const auto& c : *classes) {
    if (!c.is_object())
      return Fail(error, "a class must be an object");
    std::string why;
    if (!CheckFields(c, kClassFields, &why))
      return Fail(error, "class: " + why);
    const std::string guid = ToUpperAscii(Text(c, "guid"));
    if (!IsClassGuid(guid))
      return Fail(error, "a class needs a \"guid\" in braces");
    // A missing icon gives 0, which WriteClass stores as "0".
    const int icon = static_cast<int>(Number(c, "icon").value_or(0));
    WriteClass(store, {guid, Text(c, "name"), Text(c, "description"), icon});
  }
  return true;
}

// The device-ID and enumerator keys above a removed instance key go with
// their last instance.
void RemoveEmptyParents(RegistryStore& store, std::string path) {
  // At most two levels: the device-ID key, then the enumerator key. It stops at the first one that
  // still has subkeys or values, so Enum\USB\VID_1\5 takes VID_1 and then USB only if they become
  // empty.
  for (int level = 0; level < 2; ++level) {
    path.erase(path.rfind('\\'));
    const int64_t up = FindPath(store, path);
    std::vector<std::string> names;
    if (up == 0 || store.SubKeyNames(up, &names) != 0 || !names.empty())
      break;
    std::vector<std::string> values;
    if (store.ValueNames(up, &values) != 0 || !values.empty())
      break;
    store.DeleteLeafKey(up);
  }
}

}  // namespace

bool AddDevice(VirtualPc* pc, const nlohmann::json& d, std::string* error) {
  RegistryStore store(*pc);
  MachineTransaction transaction(*pc);
  // The transaction is committed only when the whole entry, children included, was added.
  if (!AddOneDevice(pc, store, d, nullptr, error))
    return false;
  transaction.Commit();
  return true;
}

bool RemoveDevice(VirtualPc* pc, std::string_view instance_id, std::string* error) {
  RegistryStore store(*pc);
  const std::string enum_path = std::string(kEnumPath) + std::string(instance_id);
  DeviceNode node;
  const int64_t key = FindPath(store, enum_path);
  // A device exists if either its Enum key or its node does, and whichever part exists is removed.
  if (key == 0 && !FindDeviceNode(pc, instance_id, &node))
    return Fail(error, "no device " + std::string(instance_id));
  // The transaction starts only after the device is known to exist.
  MachineTransaction transaction(*pc);
  RegValue driver;
  if (key != 0 && store.GetValue(key, "Driver", &driver) == 0 && !driver.AsString().empty()) {
    if (const int64_t driver_key = FindPath(store, std::string(kClassPath) + driver.AsString()))
      store.DeleteTree(driver_key, true);
  }
  if (key != 0) {
    store.DeleteTree(key, true);
    RemoveEmptyParents(store, enum_path);
  }
  RemoveDeviceNode(pc, instance_id);
  transaction.Commit();
  return true;
}

bool ImportDeviceProfile(VirtualPc* pc, const nlohmann::json& profile, std::string* error) {
  // The fault list is checked before any registry or database write.
  if (auto it = profile.find("faults"); it != profile.end() && !CheckFaultList(*it, error))
    return false;
  RegistryStore store(*pc);
  MachineTransaction transaction(*pc);
  if (!ImportClasses(store, profile, error))
    return false;
  if (auto it = profile.find("devices"); it != profile.end()) {
    if (!it->is_array())
      return Fail(error, "\"devices\" must be a list");
    for (const auto& d : *it) {
      std::string why;
      // A separate string, so the first failing entry's reason replaces *error wholesale.
      if (!AddOneDevice(pc, store, d, nullptr, &why))
        return Fail(error, why);
    }
  }
  transaction.Commit();
  return true;
}

}  // namespace tav::vpc
