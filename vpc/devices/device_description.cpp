#include "vpc/devices/device_description.h"

#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "vpc/devices/device_nodes.h"
#include "vpc/devices/device_properties.h"
#include "vpc/devices/device_registry.h"
#include "vpc/devices/device_status.h"
#include "vpc/devices/device_tree.h"
#include "vpc/devices/profile_dates.h"
#include "vpc/devices/profile_fields.h"
#include "vpc/registry/registry_json.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

using platform::RegType;
using platform::RegValue;

namespace {

bool ValueHasKind(const RegValue& v, Kind kind) {
  switch (kind) {
    case Kind::kText:
      return v.type == RegType::kSz;
    case Kind::kTexts:
      return v.type == RegType::kMultiSz;
    case Kind::kNumber:
      return v.type == RegType::kDword && v.data.size() == 4;
    default:
      return false;
  }
}

// The Enum key's values: the known ones as the entry's fields, "Driver"
// apart, the others as its "registry" list.
void DescribeEnumValues(RegistryStore& store,
                        int64_t key,
                        nlohmann::json* d,
                        nlohmann::json* registry,
                        std::string* driver_key) {
  std::vector<std::pair<std::string, RegValue>> values;
  store.Values(key, &values);
  for (const auto& [name, value] : values) {
    const EnumValue* known = nullptr;
    for (const EnumValue& v : kEnumValues) {
      if (EqualsIgnoreCase(v.value, name) && ValueHasKind(value, v.kind))
        known = &v;
    }
    if (EqualsIgnoreCase(name, "Driver") && value.type == RegType::kSz) {
      *driver_key = value.AsString();
    } else if (!known) {
      registry->push_back(RegValueToJson(name, value));
    } else if (known->kind == Kind::kText) {
      (*d)[std::string(known->field)] = value.AsString();
    } else if (known->kind == Kind::kTexts) {
      (*d)[std::string(known->field)] = value.AsMultiString();
    } else {
      (*d)[std::string(known->field)] = value.AsDword();
    }
  }
}

// The entry's "driver" object from the driver key; null without one.
nlohmann::json DescribeDriver(const VirtualPc& pc,
                              RegistryStore& store,
                              const std::string& driver_key) {
  const int64_t key =
      driver_key.empty() ? 0 : FindPath(store, std::string(kClassPath) + driver_key);
  if (key == 0)
    return nullptr;
  nlohmann::json driver = nlohmann::json::object();
  driver["key"] = driver_key.substr(driver_key.rfind('\\') + 1);
  std::vector<std::pair<std::string, RegValue>> values;
  store.Values(key, &values);
  nlohmann::json extra = nlohmann::json::array();
  for (const auto& [name, value] : values) {
    std::string_view field;
    for (const auto& [value_name, field_name] : kDriverValues) {
      if (EqualsIgnoreCase(value_name, name) && value.type == RegType::kSz)
        field = field_name;
    }
    if (!field.empty()) {
      driver[std::string(field)] = value.AsString();
    } else if (EqualsIgnoreCase(name, "DriverDateData") && value.type == RegType::kBinary) {
      driver["date"] = LocalDateText(pc, FileTimeOf(value.data)).substr(0, 10);
    } else if (!EqualsIgnoreCase(name, "DriverDate")) {
      extra.push_back(RegValueToJson(name, value));
    }
  }
  if (!extra.empty())
    driver["registry"] = extra;
  return driver;
}

// The device properties that differ from what AddDevice derives from the
// entry and its driver; a derived one the device lacks as null.
nlohmann::json DescribeProperties(const VirtualPc& pc,
                                  RegistryStore& store,
                                  int64_t key,
                                  const nlohmann::json& d,
                                  const nlohmann::json& driver) {
  std::map<std::string, std::string> derived;
  if (driver.is_object()) {
    for (const auto& [property, field] : kDerivedFromDriver)
      derived[std::string(property)] = Text(driver, field);
  }
  for (const auto& [property, field] : kDerivedFromDevice)
    derived[std::string(property)] = Text(d, field);
  nlohmann::json properties = nlohmann::json::object();
  for (const NamedProperty& p : kProperties) {
    const std::string name(p.name);
    const std::string expected = derived.count(name) ? derived[name] : std::string();
    int64_t property_key = 0;
    RegValue value;
    const bool stored = store.FindKey(key, PropertyKeyPath(p), &property_key) == 0 &&
                        store.GetValue(property_key, "", &value) == 0;
    if (!stored) {
      if (!expected.empty())
        properties[name] = nullptr;
    } else if (expected.empty() || !SameProperty(pc, p, value, expected)) {
      properties[name] = PropertyText(pc, p, value);
    }
  }
  return properties;
}

// The node's state where it differs from what AddDevice derives.
void DescribeNode(const DeviceNode& node,
                  std::string_view instance_id,
                  const std::string& class_guid,
                  nlohmann::json* d) {
  const uint32_t config_flags =
      Number(*d, "config_flags").value_or(DefaultConfigFlags(node.problem));
  if (!node.present)
    (*d)["present"] = false;
  if (node.problem != 0)
    (*d)["problem"] = node.problem;
  if (node.status != DefaultDeviceStatus(instance_id, class_guid, node.problem))
    (*d)["status"] = node.status;
  if (node.install_state != InstallStateOf(config_flags))
    (*d)["install_state"] = node.install_state;
  if (!node.physical_name.empty())
    (*d)["physical_name"] = node.physical_name;
}

}  // namespace

nlohmann::json DescribeDevice(VirtualPc* pc, std::string_view instance_id) {
  RegistryStore store(*pc);
  const int64_t key = FindPath(store, std::string(kEnumPath) + std::string(instance_id));
  if (key == 0)
    return nullptr;
  nlohmann::json d = nlohmann::json::object();
  d["instance_id"] = std::string(instance_id);
  nlohmann::json registry = nlohmann::json::array();
  std::string driver_key;
  DescribeEnumValues(store, key, &d, &registry, &driver_key);
  const std::string class_guid = Text(d, "class_guid");
  if (const SetupClass* c = FindStandardClass(class_guid); c && Text(d, "class") == c->name)
    d.erase("class_guid");
  DeviceNode node;
  const bool has_node = FindDeviceNode(pc, instance_id, &node);
  if (auto it = d.find("config_flags");
      it != d.end() && it->get<uint32_t>() == DefaultConfigFlags(node.problem)) {
    d.erase(it);
  }
  const nlohmann::json driver = DescribeDriver(*pc, store, driver_key);
  if (!driver.is_null())
    d["driver"] = driver;
  // Windows XP keeps no device properties.
  if (pc->facts().major >= 6) {
    const nlohmann::json properties = DescribeProperties(*pc, store, key, d, driver);
    if (!properties.empty())
      d["properties"] = properties;
  }
  if (!registry.empty())
    d["registry"] = registry;
  if (has_node)
    DescribeNode(node, instance_id, class_guid, &d);
  return d;
}

}  // namespace tav::vpc
