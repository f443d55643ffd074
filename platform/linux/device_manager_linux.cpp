/*
 * SetupAPI-style device enumeration answered from the current virtual PC. CreateForAllDevices
 * pairs each node of the PC's device tree with its instance key below Enum and hands out the node
 * ordinal as the element's handle. Later calls find elements by that handle and read properties
 * from the Enum key, cached per element within a read snapshot. Install params and driver lists
 * are kept per set, so SetDeviceInstallParams with kInstalledDriver must precede
 * BuildCompatibleDriverList, which must precede EnumDriverInfo. Most calls first consult injected
 * faults, which can fail them with a chosen code.
 */
#include "platform/device_manager.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/devices/device_faults.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_tree.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"

namespace tav::platform {

using vpc::CurrentPc;
using vpc::DeviceNode;
using vpc::RegistryStore;
using vpc::VirtualPc;

namespace {

// One device of a set: its tree node, the id of its instance key below Enum, and that key's
// ClassGUID value, which is empty when absent.
struct Element {
  DeviceNode node;
  int64_t enum_key = 0;
  std::string class_guid;
};

// Stores code in *error only when error is non-null, and returns false so callers can write return
// Fail(...).
bool Fail(int32_t* error, int64_t code) {
  if (error)
    *error = static_cast<int32_t>(code);
  return false;
}

// Asks the PC's fault injection whether this call should fail, optionally narrowed by device,
// property, class and index. A value is the error code to report.
std::optional<int64_t> Fault(std::string_view call,
                             std::string_view device = {},
                             std::string_view property = {},
                             std::string_view class_guid = {},
                             int64_t index = -1) {
  return vpc::InjectedFault({call, device, property, class_guid, index});
}

// The Enum value behind each registry property.
const char* EnumValueName(uint32_t property) {
  // Properties with no Enum value give null, which GetDeviceRegistryProperty reports as
  // kInvalidData.
  switch (property) {
    case spdrp::kDeviceDesc:
      return "DeviceDesc";
    case spdrp::kHardwareId:
      return "HardwareID";
    case spdrp::kCompatibleIds:
      return "CompatibleIDs";
    case spdrp::kService:
      return "Service";
    case spdrp::kClass:
      return "Class";
    case spdrp::kClassGuid:
      return "ClassGUID";
    case spdrp::kDriver:
      return "Driver";
    case spdrp::kConfigFlags:
      return "ConfigFlags";
    case spdrp::kMfg:
      return "Mfg";
    case spdrp::kFriendlyName:
      return "FriendlyName";
    case spdrp::kLocationInformation:
      return "LocationInformation";
    case spdrp::kCapabilities:
      return "Capabilities";
    case spdrp::kUiNumber:
      return "UINumber";
    case spdrp::kUpperFilters:
      return "UpperFilters";
    case spdrp::kLowerFilters:
      return "LowerFilters";
    case spdrp::kCharacteristics:
      return "Characteristics";
    case spdrp::kAddress:
      return "Address";
    case spdrp::kUiNumberDescFormat:
      return "UINumberDescFormat";
    default:
      return nullptr;
  }
}

// At least four uppercase hex digits, the id part of a property path: pid 2 gives "0002".
std::string Hex4(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// Packs a dotted version into four 16-bit fields, highest first: "10.0.19041.1" gives 10<<48 |
// 19041<<16 | 1. Missing parts stay 0. Only a non-numeric first part fails, and that leaves
// *version unchanged.
bool ParseVersion(const std::string& text, uint64_t* version) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) < 1)
    return false;
  *version = (static_cast<uint64_t>(a & 0xFFFF) << 48) | (static_cast<uint64_t>(b & 0xFFFF) << 32) |
             (static_cast<uint64_t>(c & 0xFFFF) << 16) | (d & 0xFFFF);
  return true;
}

// The value as a string, or empty when it is missing.
std::string KeyString(RegistryStore& store, int64_t key, std::string_view name) {
  RegValue value;
  return store.GetValue(key, name, &value) == 0 ? value.AsString() : std::string();
}

// What one element's reads answered within one read snapshot of the PC (a
// RegistryReadBatch): its Enum key's values and its device properties, each
// kind read whole at its first read. Without the snapshot every property is
// read live, as Windows reads it; within it nothing can change, and the
// device list's forty reads of a device become two.
struct ElementReads {
  // The element and snapshot these reads belong to. A change of either discards them.
  uint32_t dev_inst = 0;
  uint64_t snapshot = 0;
  bool has_values = false;
  std::vector<std::pair<std::string, RegValue>> values;
  bool has_properties = false;
  std::vector<std::pair<std::string, RegValue>> properties;  // by "{SET}\NNNN"
};

// With folded set, names are compared exactly, so name must already be folded. Otherwise they are
// compared case-insensitively. The first match wins.
bool FindRead(const std::vector<std::pair<std::string, RegValue>>& reads,
              std::string_view name,
              bool folded,
              RegValue* value) {
  for (const auto& [stored, v] : reads) {
    if (folded ? stored == name : EqualsFolded(stored, name)) {
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

// State behind one set: elements in enumeration order, a read cache for the element read last, and
// install params and driver lists keyed by dev_inst.
struct DeviceInfoSet::Impl {
  std::vector<Element> elements;
  ElementReads reads;

  // The element's reads in the calling thread's snapshot; null outside one.
  ElementReads* ReadsOf(const Element& e, VirtualPc& pc) {
    // Zero means no snapshot on this thread, and the caller then reads live.
    const uint64_t snapshot = vpc::CurrentReadSnapshot(pc);
    if (snapshot == 0)
      return nullptr;
    // Only one element's reads are kept, so a scan that finishes each device before the next reads
    // each kind once per device.
    if (reads.snapshot != snapshot || reads.dev_inst != e.node.ordinal) {
      reads = ElementReads();
      reads.snapshot = snapshot;
      reads.dev_inst = e.node.ordinal;
    }
    return &reads;
  }

  // A value of the element's Enum key: kFileNotFound when it is missing.
  int32_t EnumValue(const Element& e, std::string_view name, RegValue* value) {
    VirtualPc& pc = CurrentPc::Get();
    RegistryStore store(pc);
    ElementReads* r = ReadsOf(e, pc);
    if (!r)
      return store.GetValue(e.enum_key, name, value);
    // The first read in a snapshot loads all of the Enum key's values. Later reads search that
    // list case-insensitively.
    if (!r->has_values) {
      store.Values(e.enum_key, &r->values);
      r->has_values = true;
    }
    return FindRead(r->values, name, false, value) ? win_error::kSuccess : win_error::kFileNotFound;
  }

  // A device property's value: kFileNotFound when it is missing.
  int32_t DeviceProperty(const Element& e, const DevPropKey& key, RegValue* value) {
    VirtualPc& pc = CurrentPc::Get();
    RegistryStore store(pc);
    // A property lives in the unnamed value of Properties\{fmtid}\NNNN below the Enum key.
    const std::string path = key.fmtid + "\\" + Hex4(key.pid);
    ElementReads* r = ReadsOf(e, pc);
    if (!r)
      return store.GetValueBelow(e.enum_key, "Properties\\" + path, "", value);
    if (!r->has_properties) {
      // Every property is loaded once under its two-level path. Lookups then match the folded path
      // exactly.
      store.ValuesTwoLevelsBelow(e.enum_key, "Properties", "", &r->properties);
      r->has_properties = true;
    }
    return FindRead(r->properties, FoldCase(path), true, value) ? win_error::kSuccess
                                                                : win_error::kFileNotFound;
  }
  // An element's handle finds it at once, as a SetupAPI element does; the
  // scan asks for every device's properties by handle.
  std::unordered_map<uint32_t, size_t> by_ordinal;
  // Written by SetDeviceInstallParams. A device never set reads as default DeviceInstallParams.
  std::map<uint32_t, DeviceInstallParams> install_params;
  // Filled by BuildCompatibleDriverList and read by EnumDriverInfo. A device never built has no
  // entry.
  std::map<uint32_t, std::vector<DriverInfo>> driver_lists;

  // Null for a handle not in this set, which callers report as kInvalidParameter.
  const Element* Find(const DeviceInfoData& data) const {
    const auto it = by_ordinal.find(data.dev_inst);
    return it == by_ordinal.end() ? nullptr : &elements[it->second];
  }

  // The values of a driver key ("{class GUID}\0000") below the Class key,
  // which is looked up once for the set; false when there is no such key.
  bool ReadDriverKey(RegistryStore& store,
                     std::string_view driver,
                     std::vector<std::pair<std::string, RegValue>>* values) {
    // A class_root of 0 means not yet looked up. A failed lookup leaves it 0, so the next call
    // tries again.
    if (class_root == 0 && store.FindKey(RegistryStore::RootId(RegRoot::kLocalMachine),
                                         vpc::kClassPath, &class_root) != 0) {
      class_root = 0;
      return false;
    }
    int64_t key = 0;
    return store.FindKey(class_root, driver, &key) == 0 && store.Values(key, values) == 0;
  }
  int64_t class_root = 0;
};

// Impl is complete here, so the unique_ptr's destruction and moves are defined in this file.
DeviceInfoSet::DeviceInfoSet() = default;
DeviceInfoSet::~DeviceInfoSet() = default;
DeviceInfoSet::DeviceInfoSet(DeviceInfoSet&&) noexcept = default;
DeviceInfoSet& DeviceInfoSet::operator=(DeviceInfoSet&&) noexcept = default;

bool DeviceInfoSet::CreateForAllDevices(int32_t* error) {
  // The previous set is dropped first, so an injected fault leaves the set invalid.
  impl_.reset();
  if (auto f = Fault("SetupDiGetClassDevs"))
    return Fail(error, *f);
  VirtualPc& pc = CurrentPc::Get();
  RegistryStore store(pc);
  vpc::MachineReadScope scope(pc);
  auto impl = std::make_unique<Impl>();
  // The instance keys (enumerator\device\instance) read in one statement;
  // a node whose ID has another shape is looked up on its own.
  int64_t enum_root = 0;
  const bool has_enum =
      store.FindKey(RegistryStore::RootId(RegRoot::kLocalMachine), vpc::kEnumPath, &enum_root) == 0;
  std::vector<RegistryStore::TreeKey> tree;
  // Every key three levels below Enum comes back with its ClassGUID in one call. Without an Enum
  // key the tree stays empty, no node matches, and the set is valid but empty.
  if (has_enum)
    store.KeysThreeLevelsBelow(enum_root, "ClassGUID", &tree);
  // Keyed by folded path. The views point into tree, which outlives this map.
  std::unordered_map<std::string_view, const RegistryStore::TreeKey*> by_path;
  for (const RegistryStore::TreeKey& k : tree)
    by_path.emplace(k.folded_path, &k);
  for (DeviceNode& node : vpc::ListDeviceNodes(&pc)) {
    std::string path;
    // Joins the instance id's folded parts with backslashes, matching the tree's folded paths.
    for (std::string_view part : vpc::SplitRegistryPath(node.instance_id))
      path.append(path.empty() ? "" : "\\").append(FoldCase(part));
    Element e;
    if (const auto found = by_path.find(path); found != by_path.end()) {
      e.enum_key = found->second->id;
      if (found->second->has_value)
        e.class_guid = found->second->value.AsString();
    } else if (has_enum && store.FindKey(enum_root, node.instance_id, &e.enum_key) == 0) {
      e.class_guid = KeyString(store, e.enum_key, "ClassGUID");
    } else {
      continue;  // a node whose device was removed from the registry
    }
    e.node = std::move(node);
    // Turns the handle, the node ordinal, back into the element's index.
    impl->by_ordinal.emplace(e.node.ordinal, impl->elements.size());
    impl->elements.push_back(std::move(e));
  }
  impl_ = std::move(impl);
  return true;
}

// True from a successful CreateForAllDevices until Destroy.
bool DeviceInfoSet::IsValid() const {
  return impl_ != nullptr;
}

bool DeviceInfoSet::Destroy(int32_t* error) {
  if (!impl_)
    return Fail(error, win_error::kInvalidHandle);
  // An injected fault leaves the set alive.
  if (auto f = Fault("SetupDiDestroyDeviceInfoList"))
    return Fail(error, *f);
  impl_.reset();
  return true;
}

bool DeviceInfoSet::EnumDeviceInfo(uint32_t index, DeviceInfoData* element, int32_t* error) const {
  if (!impl_)
    return Fail(error, win_error::kInvalidHandle);
  // Past the end reports kNoMoreItems, which ends an enumeration loop; on an empty set index 0
  // already does.
  if (index >= impl_->elements.size())
    return Fail(error, win_error::kNoMoreItems);
  const Element& e = impl_->elements[index];
  // Narrowed by device, class and index, so a fault can hit one element of the enumeration.
  if (auto f = Fault("SetupDiEnumDeviceInfo", e.node.instance_id, {}, e.class_guid, index))
    return Fail(error, *f);
  element->class_guid = e.class_guid;
  // This ordinal is the handle every later call passes to Find.
  element->dev_inst = e.node.ordinal;
  return true;
}

bool DeviceInfoSet::GetDeviceInstanceId(const DeviceInfoData& element,
                                        std::string* id,
                                        int32_t* error) const {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiGetDeviceInstanceId", e->node.instance_id, {}, e->class_guid))
    return Fail(error, *f);
  *id = e->node.instance_id;
  return true;
}

bool DeviceInfoSet::GetDeviceRegistryProperty(const DeviceInfoData& element,
                                              uint32_t property,
                                              PropertyValue* value,
                                              int32_t* error) const {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiGetDeviceRegistryProperty", e->node.instance_id,
                     std::to_string(property), e->class_guid)) {
    return Fail(error, *f);
  }
  // Three properties come from the node itself; all others are values of the Enum key.
  const bool present = e->node.present;
  if (property == spdrp::kPhysicalDeviceObjectName) {
    // Absent devices and nodes without a physical name report kInvalidData.
    if (!present || e->node.physical_name.empty())
      return Fail(error, win_error::kInvalidData);
    *value = {static_cast<uint32_t>(RegType::kSz), Utf8ToUtf16leBytes(e->node.physical_name, true)};
    return true;
  }
  if (property == spdrp::kInstallState) {
    if (!present)
      return Fail(error, win_error::kInvalidData);
    *value = {static_cast<uint32_t>(RegType::kDword), RegValue::Dword(e->node.install_state).data};
    return true;
  }
  if (property == spdrp::kEnumeratorName) {
    // The text before the first backslash. An id without one yields the whole id.
    const std::string enumerator = e->node.instance_id.substr(0, e->node.instance_id.find('\\'));
    *value = {static_cast<uint32_t>(RegType::kSz), Utf8ToUtf16leBytes(enumerator, true)};
    return true;
  }
  const char* name = EnumValueName(property);
  if (!name)
    return Fail(error, win_error::kInvalidData);
  RegValue stored;
  // A missing value reports kInvalidData, the same as an unsupported property.
  if (impl_->EnumValue(*e, name, &stored) != 0)
    return Fail(error, win_error::kInvalidData);
  *value = {static_cast<uint32_t>(stored.type), std::move(stored.data)};
  return true;
}

bool DeviceInfoSet::GetDeviceProperty(const DeviceInfoData& element,
                                      const DevPropKey& key,
                                      PropertyValue* value,
                                      int32_t* error) const {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  // Reports kInvalidFunction whenever DevicePropertyCallAvailable is false.
  if (!DevicePropertyCallAvailable())
    return Fail(error, win_error::kInvalidFunction);
  if (auto f = Fault("SetupDiGetDeviceProperty", e->node.instance_id,
                     ToUpperAscii(key.fmtid) + " " + std::to_string(key.pid), e->class_guid)) {
    return Fail(error, *f);
  }
  RegValue stored;
  if (impl_->DeviceProperty(*e, key, &stored) != 0)
    return Fail(error, win_error::kNotFound);
  *value = {static_cast<uint32_t>(stored.type) & 0xFFFF, std::move(stored.data)};
  return true;
}

bool DeviceInfoSet::GetDeviceInstallParams(const DeviceInfoData& element,
                                           DeviceInstallParams* params,
                                           int32_t* error) const {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiGetDeviceInstallParams", e->node.instance_id, {}, e->class_guid))
    return Fail(error, *f);
  // A device never set gets default params, not an error.
  const auto it = impl_->install_params.find(element.dev_inst);
  *params = it == impl_->install_params.end() ? DeviceInstallParams() : it->second;
  return true;
}

bool DeviceInfoSet::SetDeviceInstallParams(const DeviceInfoData& element,
                                           const DeviceInstallParams& params,
                                           int32_t* error) {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiSetDeviceInstallParams", e->node.instance_id, {}, e->class_guid))
    return Fail(error, *f);
  // Replaces any earlier params for this device. BuildCompatibleDriverList reads them back.
  impl_->install_params[element.dev_inst] = params;
  return true;
}

bool DeviceInfoSet::BuildCompatibleDriverList(const DeviceInfoData& element, int32_t* error) {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiBuildDriverInfoList", e->node.instance_id, {}, e->class_guid))
    return Fail(error, *f);
  std::vector<DriverInfo>& list = impl_->driver_lists[element.dev_inst];
  // The list is cleared on every call, so an earlier result is lost even when no driver is found.
  list.clear();
  // The PC knows the drivers that are installed; the installed-driver flag
  // asks for exactly that one.
  const auto params = impl_->install_params.find(element.dev_inst);
  // Without params carrying kInstalledDriver the list stays empty and the call still succeeds.
  if (params == impl_->install_params.end() ||
      !(params->second.flags_ex & di_flags_ex::kInstalledDriver)) {
    return true;
  }
  VirtualPc& pc = CurrentPc::Get();
  RegistryStore store(pc);
  vpc::MachineReadScope scope(pc);
  // Each key's values in one read: a scan builds every device's list.
  std::vector<std::pair<std::string, RegValue>> values;
  store.Values(e->enum_key, &values);
  std::string driver, manufacturer;
  // Driver names the driver key below Class, and Mfg gives the manufacturer.
  for (const auto& [name, value] : values) {
    if (EqualsFolded(name, "Driver"))
      driver = value.AsString();
    else if (EqualsFolded(name, "Mfg"))
      manufacturer = value.AsString();
  }
  // No Driver value, or no such key below Class, succeeds with an empty list. values is reused for
  // the driver key's values.
  if (driver.empty() || !impl_->ReadDriverKey(store, driver, &values))
    return true;
  DriverInfo info;
  info.manufacturer = manufacturer;
  for (const auto& [name, value] : values) {
    if (EqualsFolded(name, "DriverDesc")) {
      info.description = value.AsString();
    } else if (EqualsFolded(name, "ProviderName")) {
      info.provider = value.AsString();
    } else if (EqualsFolded(name, "DriverVersion")) {
      // An unparsable version leaves driver_version unchanged.
      ParseVersion(value.AsString(), &info.driver_version);
    } else if (EqualsFolded(name, "DriverDateData") && value.data.size() >= 8) {
      // The first 8 bytes are copied raw. Shorter data leaves driver_date unchanged.
      std::memcpy(&info.driver_date, value.data.data(), 8);
    } else if (EqualsFolded(name, "InfPath")) {
      info.inf_file = value.AsString();
    } else if (EqualsFolded(name, "InfSection")) {
      info.section = value.AsString();
    } else if (EqualsFolded(name, "MatchingDeviceId")) {
      info.hardware_id = value.AsString();
    }
  }
  // At most one entry, the installed driver.
  list.push_back(std::move(info));
  return true;
}

bool DeviceInfoSet::EnumDriverInfo(const DeviceInfoData& element,
                                   uint32_t index,
                                   DriverInfo* driver,
                                   int32_t* error) const {
  const Element* e = impl_ ? impl_->Find(element) : nullptr;
  if (!e)
    return Fail(error, win_error::kInvalidParameter);
  if (auto f = Fault("SetupDiEnumDriverInfo", e->node.instance_id, {}, e->class_guid))
    return Fail(error, *f);
  const auto it = impl_->driver_lists.find(element.dev_inst);
  // Also kNoMoreItems when no list was ever built for the device.
  if (it == impl_->driver_lists.end() || index >= it->second.size()) {
    return Fail(error, win_error::kNoMoreItems);
  }
  *driver = it->second[index];
  return true;
}

bool DevicePropertyCallAvailable() {
  return CurrentPc::Get().facts().major >= 6;
}

// Looks the node up by ordinal, so no set is needed. Faults are checked only for known nodes.
// Unknown or absent nodes give kNoSuchDevnode and leave status and problem unwritten.
uint32_t GetDevNodeStatus(uint32_t dev_inst, uint32_t* status, uint32_t* problem) {
  DeviceNode node;
  VirtualPc& pc = CurrentPc::Get();
  const bool known = vpc::FindDeviceNodeByOrdinal(&pc, dev_inst, &node);
  if (known) {
    if (auto f = Fault("CM_Get_DevNode_Status", node.instance_id))
      return static_cast<uint32_t>(*f);
  }
  if (!known || !node.present)
    return cr::kNoSuchDevnode;
  *status = node.status;
  *problem = node.problem;
  return cr::kSuccess;
}

namespace {

// An empty GUID fails without a lookup. Otherwise the GUID is appended directly to kClassPath.
bool OpenClass(std::string_view class_guid, int64_t* key) {
  RegistryStore store(CurrentPc::Get());
  return !class_guid.empty() &&
         store.FindKey(RegistryStore::RootId(RegRoot::kLocalMachine),
                       std::string(vpc::kClassPath) + std::string(class_guid), key) == 0;
}

}  // namespace

bool GetClassDescription(std::string_view class_guid, std::string* description, int32_t* error) {
  if (auto f = Fault("SetupDiGetClassDescription", {}, {}, class_guid))
    return Fail(error, *f);
  int64_t key = 0;
  if (!OpenClass(class_guid, &key))
    return Fail(error, setup_error::kInvalidClass);
  RegistryStore store(CurrentPc::Get());
  RegValue value;
  // Prefers the key's unnamed value and falls back to its Class value. With neither, the class
  // counts as invalid.
  if (store.GetValue(key, "", &value) != 0 && store.GetValue(key, "Class", &value) != 0) {
    return Fail(error, setup_error::kInvalidClass);
  }
  *description = value.AsString();
  return true;
}

bool GetClassImageIndex(std::string_view class_guid, int* index, int32_t* error) {
  int64_t key = 0;
  if (!OpenClass(class_guid, &key))
    return Fail(error, setup_error::kInvalidClass);
  RegistryStore store(CurrentPc::Get());
  RegValue value;
  // The class's "Icon" names a resource of the class installer as a negative
  // number; the PC's system image list keeps the classes' images at those places.
  const std::string icon = store.GetValue(key, "Icon", &value) == 0 ? value.AsString() : "";
  // An Icon of "-5" gives index 5, and text atoi cannot read gives 0. A class without Icon gets
  // 18.
  const int number = icon.empty() ? 18 : std::abs(std::atoi(icon.c_str()));
  *index = number;
  return true;
}

bool GetClassGuids(std::vector<std::string>* guids, int32_t* error) {
  // Emptied first, so a failed call returns no GUIDs.
  guids->clear();
  RegistryStore store(CurrentPc::Get());
  int64_t key = 0;
  if (store.FindKey(RegistryStore::RootId(RegRoot::kLocalMachine), vpc::kClassPath, &key) != 0) {
    return Fail(error, win_error::kFileNotFound);
  }
  // Each subkey name of the Class key is returned. The result is SubKeyNames' outcome.
  return store.SubKeyNames(key, guids) == 0;
}

}  // namespace tav::platform
