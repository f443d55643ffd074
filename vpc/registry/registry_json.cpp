/*
 * Converts registry values between RegValue and JSON objects of name, type and data, and writes a
 * profile's "registry" list of keys into the store. ApplyRegistryList creates each key, then
 * writes its values through WriteValueList and RegValueFromJson. All of it runs inside one
 * MachineTransaction, so one bad key or value leaves the registry as it was.
 */
#include "vpc/registry/registry_json.h"

#include <cstdio>

#include "platform/text.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

using platform::ParseRegRoot;
using platform::RegRoot;
using platform::RegType;
using platform::RegTypeName;
using platform::RegValue;

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

bool RegValueFromJson(const nlohmann::json& j,
                      std::string* name,
                      RegValue* value,
                      std::string* error) {
  if (!j.is_object()) {
    *error = "a registry value must be an object";
    return false;
  }
  *name = j.value("name", "");
  const std::string type = j.value("type", "REG_SZ");
  const nlohmann::json data = j.value("data", nlohmann::json());
  if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
    if (!data.is_string()) {
      *error = "value " + *name + ": " + type + " data must be a text";
      return false;
    }
    *value = RegValue::String(data.get<std::string>(),
                              type == "REG_SZ" ? RegType::kSz : RegType::kExpandSz);
  } else if (type == "REG_DWORD" || type == "REG_QWORD") {
    // Only JSON integers are taken: 1.5 or "5" is refused.
    if (!data.is_number_integer()) {
      *error = "value " + *name + ": " + type + " data must be a number";
      return false;
    }
    *value = type == "REG_DWORD" ? RegValue::Dword(data.get<uint32_t>())
                                 : RegValue::Qword(data.get<uint64_t>());
  } else if (type == "REG_MULTI_SZ") {
    if (!data.is_array()) {
      *error = "value " + *name + ": REG_MULTI_SZ data must be a list of texts";
      return false;
    }
    std::vector<std::string> items;
    for (const auto& item : data) {
      if (!item.is_string()) {
        *error = "value " + *name + ": REG_MULTI_SZ data must be a list of texts";
        return false;
      }
      items.push_back(item.get<std::string>());
    }
    *value = RegValue::MultiString(items);
  } else if (type == "REG_BINARY" || type == "REG_NONE") {
    // Data that is not a string counts as no bytes. Within a string only hex digits are kept, so
    // "01 ab,FF" and "01abff" give the same three bytes.
    const std::string hex = data.is_string() ? data.get<std::string>() : "";
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
      if (Hex(c) >= 0)
        digits += c;
    }
    // An odd count of digits would leave half a byte, so "abc" is refused.
    if (digits.size() % 2) {
      *error = "value " + *name + ": binary data needs pairs of hexadecimal digits";
      return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
      bytes.push_back(static_cast<uint8_t>(Hex(digits[i]) * 16 + Hex(digits[i + 1])));
    }
    *value = RegValue::Binary(std::move(bytes));
    // REG_NONE is read like REG_BINARY, and only its type is changed afterwards.
    if (type == "REG_NONE")
      value->type = RegType::kNone;
  } else {
    *error = "value " + *name + ": unknown type " + type;
    return false;
  }
  return true;
}

// Produces the form RegValueFromJson reads: text and numbers as JSON values, REG_MULTI_SZ as a
// list, and any other type as lowercase hex pairs without separators, e.g. bytes 01 AB give
// "01ab".
nlohmann::json RegValueToJson(const std::string& name, const RegValue& v) {
  nlohmann::json j = {{"name", name}, {"type", RegTypeName(v.type)}};
  switch (v.type) {
    case RegType::kSz:
    case RegType::kExpandSz:
      j["data"] = v.AsString();
      break;
    case RegType::kDword:
      j["data"] = v.AsDword();
      break;
    case RegType::kQword:
      j["data"] = v.AsQword();
      break;
    case RegType::kMultiSz:
      j["data"] = v.AsMultiString();
      break;
    default: {
      std::string hex;
      char pair[4];
      for (uint8_t b : v.data) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
      }
      j["data"] = hex;
    }
  }
  return j;
}

// Stops at the first value that does not parse; values before it are already written, and the
// caller's transaction takes them back.
bool WriteValueList(RegistryStore& store,
                    int64_t key,
                    const nlohmann::json& list,
                    std::string* error) {
  for (const auto& v : list) {
    std::string name;
    RegValue value;
    if (!RegValueFromJson(v, &name, &value, error))
      return false;
    store.SetValue(key, name, value);
  }
  return true;
}

bool ApplyRegistryList(VirtualPc* pc, const nlohmann::json& list, std::string* error) {
  if (!list.is_array()) {
    *error = "\"registry\" must be a list of keys";
    return false;
  }
  RegistryStore store(*pc);
  MachineTransaction transaction(*pc);
  for (const auto& entry : list) {
    // An entry that is not an object gets an empty key, which then fails the root check.
    const std::string key = entry.is_object() ? entry.value("key", "") : "";
    const size_t slash = key.find('\\');
    RegRoot root;
    // The key must hold a backslash after its root, as in HKEY_CURRENT_USER\Software\Demo, so a
    // bare root name alone is refused.
    if (slash == std::string::npos || !ParseRegRoot(key.substr(0, slash), &root)) {
      *error = "registry key \"" + key + "\" does not start with a root key";
      return false;
    }
    int64_t id = 0;
    if (store.CreateKey(RegistryStore::RootId(root), key.substr(slash + 1), &id, nullptr) != 0) {
      *error = "cannot create registry key " + key;
      return false;
    }
    // A missing "values" means an empty list, so a key can be created with no values. Returning
    // false here lets the transaction's destructor take back the keys made so far.
    if (!WriteValueList(store, id, entry.value("values", nlohmann::json::array()), error))
      return false;
  }
  transaction.Commit();
  return true;
}

}  // namespace tav::vpc
