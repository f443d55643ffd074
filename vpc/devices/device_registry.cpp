/*
 * Helpers that place a device entry's class and driver in the registry below HKEY_LOCAL_MACHINE,
 * all through a RegistryStore. Class keys are created when missing, and only their missing values
 * are filled in, so whatever is already there wins. Driver keys take the first free four-digit
 * number below their class's key and get the driver object's texts, its date in two forms and any
 * extra registry values.
 */
#include "vpc/devices/device_registry.h"

#include <cstdio>

#include "platform/text.h"
#include "vpc/devices/device_tree.h"
#include "vpc/devices/profile_dates.h"
#include "vpc/registry/registry_json.h"
#include "vpc/registry/registry_store.h"

namespace tav::vpc {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

int64_t CreatePath(RegistryStore& store, std::string_view path) {
  int64_t id = 0;
  store.CreateKey(RegistryStore::RootId(RegRoot::kLocalMachine), path, &id, nullptr);
  return id;
}

int64_t FindPath(RegistryStore& store, std::string_view path) {
  int64_t id = 0;
  // FindKey returns 0 on success, and any other result becomes the key ID 0.
  return store.FindKey(RegistryStore::RootId(RegRoot::kLocalMachine), path, &id) == 0 ? id : 0;
}

std::string NextDriverKey(RegistryStore& store, const std::string& class_guid) {
  const int64_t class_key = CreatePath(store, std::string(kClassPath) + class_guid);
  std::vector<std::string> names;
  store.SubKeyNames(class_key, &names);
  // Candidates run "0000", "0001", and so on: 10000 + 3 is "10003", and dropping its first digit
  // gives "0003". The lowest free number is taken, so gaps left by removed drivers are reused.
  for (int n = 0; n < 10000; ++n) {
    const std::string candidate = std::to_string(10000 + n).substr(1);
    bool used = false;
    for (const std::string& name : names)
      used = used || name == candidate;
    if (!used)
      return candidate;
  }
  return "9999";
}

bool WriteClass(RegistryStore& store, const SetupClass& c) {
  const int64_t key = CreatePath(store, std::string(kClassPath) + c.guid);
  if (key == 0)
    return false;
  RegValue existing;
  // A nonzero GetValue result means the value is missing. Only then is it written, so a class
  // written twice keeps the first name, description and icon.
  if (store.GetValue(key, "Class", &existing) != 0 && !c.name.empty()) {
    store.SetValue(key, "Class", RegValue::String(c.name));
  }
  if (!c.description.empty() && store.GetValue(key, "", &existing) != 0) {
    store.SetValue(key, "", RegValue::String(c.description));
  }
  if (store.GetValue(key, "Icon", &existing) != 0) {
    // The icon is stored as the text of its negated number: icon 5 gives "-5".
    store.SetValue(key, "Icon", RegValue::String(std::to_string(-c.icon)));
  }
  return true;
}

std::string FindClassByName(RegistryStore& store, const std::string& name) {
  const int64_t classes = FindPath(store, kClassPath);
  std::vector<std::pair<int64_t, std::string>> keys;
  if (classes == 0 || store.SubKeys(classes, &keys) != 0)
    return "";
  for (const auto& [key, guid] : keys) {
    RegValue value;
    // The name is compared ignoring case and the first match in SubKeys order wins. The key's name
    // is returned uppercased as the GUID.
    if (store.GetValue(key, "Class", &value) == 0 && EqualsIgnoreCase(value.AsString(), name)) {
      return ToUpperAscii(guid);
    }
  }
  return "";
}

bool WriteDriverKey(const VirtualPc& pc,
                    RegistryStore& store,
                    const std::string& driver_key,
                    const nlohmann::json& driver,
                    std::string* error) {
  const int64_t key = CreatePath(store, std::string(kClassPath) + driver_key);
  for (const auto& [value, field] : kDriverValues) {
    const std::string text = Text(driver, field);
    if (!text.empty())
      store.SetValue(key, value, RegValue::String(text));
  }
  const std::string date = Text(driver, "date");
  if (!date.empty()) {
    uint64_t ft = 0;
    unsigned y = 0, m = 0, d = 0;
    // The date must parse and be exactly ten characters, so a time part is rejected here.
    // "2019-03-07" becomes DriverDate "3-7-2019", with no leading zeros.
    if (!ParseLocalDate(pc, date, &ft) || date.size() != 10 ||
        std::sscanf(date.c_str(), "%u-%u-%u", &y, &m, &d) != 3) {
      *error = "driver date \"" + date + "\" is not yyyy-mm-dd";
      return false;
    }
    // Windows keeps the INF's date twice: as m-d-yyyy text and as FILETIME.
    store.SetValue(
        key, "DriverDate",
        RegValue::String(std::to_string(m) + "-" + std::to_string(d) + "-" + std::to_string(y)));
    store.SetValue(key, "DriverDateData", FileTimeValue(ft, RegType::kBinary));
  }
  // The entry's own registry values are written last, so they can replace any value written above.
  if (auto it = driver.find("registry"); it != driver.end() && it->is_array()) {
    if (!WriteValueList(store, key, *it, error))
      return false;
  }
  return true;
}

}  // namespace tav::vpc
