// The registry of a virtual PC, kept in its machine database: keys as rows
// with a parent, values as rows of a key. RegistryKey, the .reg import and
// export and the machine set-up all go through this one store. Several
// changes go in together inside a MachineTransaction, several reads as one
// snapshot inside a MachineReadScope (vpc/machine_transaction.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

class RegistryStore {
 public:
  explicit RegistryStore(VirtualPc& pc) : pc_(pc) {}

  // Paths of up to this many parts are looked up in one statement.
  static constexpr size_t kJoinedPathParts = 12;

  static int64_t RootId(platform::RegRoot root);
  // Root of a key id (walking up); false for a deleted key.
  bool RootOf(int64_t id, platform::RegRoot* root);

  bool KeyExists(int64_t id);
  // Walks a "\"-separated path from a key. kFileNotFound when a part is missing.
  int32_t FindKey(int64_t from, std::string_view path, int64_t* id);
  int32_t CreateKey(int64_t from, std::string_view path, int64_t* id, bool* created);

  int32_t GetValue(int64_t key, std::string_view name, platform::RegValue* value);
  // A value of the key at the end of a path below a key, in one read:
  // kFileNotFound when the key, a key of the path or the value is missing.
  int32_t GetValueBelow(int64_t key,
                        std::string_view path,
                        std::string_view name,
                        platform::RegValue* value);
  int32_t SetValue(int64_t key, std::string_view name, const platform::RegValue& value);
  int32_t DeleteValue(int64_t key, std::string_view name);

  int32_t SubKeyNames(int64_t key, std::vector<std::string>* names);
  int32_t SubKeys(int64_t key, std::vector<std::pair<int64_t, std::string>>* keys);
  int32_t ValueNames(int64_t key, std::vector<std::string>* names);
  int32_t Values(int64_t key, std::vector<std::pair<std::string, platform::RegValue>>* values);

  // The keys three levels below a key (the device instance keys below
  // Enum: enumerator\device\instance), each with its path from there (the
  // folded names joined by "\") and the data of its value value_name, when
  // it has that value: every device's key in one read.
  struct TreeKey {
    int64_t id = 0;
    std::string folded_path;
    bool has_value = false;
    platform::RegValue value;
  };
  int32_t KeysThreeLevelsBelow(int64_t key,
                               std::string_view value_name,
                               std::vector<TreeKey>* keys);

  // The values named value_name of the keys two levels below the sub-key
  // name of a key (a device's Properties\{set}\NNNN), each with the two
  // keys' folded names joined by "\": the values of a whole subtree in one
  // read. None when the sub-key is missing.
  int32_t ValuesTwoLevelsBelow(int64_t key,
                               std::string_view name,
                               std::string_view value_name,
                               std::vector<std::pair<std::string, platform::RegValue>>* values);

  // Deletes a key that has no sub-keys.
  int32_t DeleteLeafKey(int64_t key);
  // Deletes everything below a key, and the key itself when include_self.
  int32_t DeleteTree(int64_t key, bool include_self);

  std::string KeyName(int64_t key);
  // "HKEY_LOCAL_MACHINE\SOFTWARE\..." of a key.
  std::string KeyPath(int64_t key);

  // Whether this machine lets the program write below a root (an ordinary
  // user may not write below HKEY_LOCAL_MACHINE).
  bool WriteAllowed(platform::RegRoot root) const;

 private:
  int32_t FindKeyStepwise(int64_t from, const std::vector<std::string_view>& parts, int64_t* id);

  VirtualPc& pc_;
};

// Splits a registry path at "\" and drops empty parts.
std::vector<std::string_view> SplitRegistryPath(std::string_view path);

}  // namespace tav::vpc
