/*
 * Keeps the Windows list of file moves and deletions due at the next boot in the virtual
 * registry's Session Manager value, and later carries them out on the host. ScheduleBootMove
 * appends a source item and, for a move, a "!"-marked target item to the multi-string.
 * CarryOutBootMoves walks that list in pairs, maps each Windows path to a host path, renames or
 * removes the file, and then deletes the whole value. Each function commits its machine
 * transaction only on its success path.
 */
#include "vpc/setup/pending_renames.h"

#include <filesystem>
#include <vector>

#include "vpc/files/path_map.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"
#include "vpc/virtual_pc.h"

namespace tav::vpc {

namespace fs = std::filesystem;
using platform::RegValue;

namespace {

constexpr std::string_view kValueName = "PendingFileRenameOperations";
constexpr std::string_view kNtPrefix = "\\??\\";

// Creates the key when it is absent. The key starts at 0, and ScheduleBootMove treats 0 as a key
// it cannot write.
int64_t SessionManagerKey(RegistryStore& store) {
  int64_t key = 0;
  store.CreateKey(RegistryStore::RootId(platform::RegRoot::kLocalMachine), kSessionManagerPath,
                  &key, nullptr);
  return key;
}

std::string WithoutNtPrefix(std::string_view path) {
  if (!path.empty() && path.front() == '!')
    path.remove_prefix(1);
  if (path.starts_with(kNtPrefix))
    path.remove_prefix(kNtPrefix.size());
  return std::string(path);
}

void CarryOut(const std::string& source, const std::string& target) {
  const std::string from = NativeFromWindows(WithoutNtPrefix(source));
  std::error_code ec;
  // A path with no host mapping is skipped, and rename or remove failures are swallowed in ec.
  if (from.empty())
    return;
  if (target.empty()) {
    fs::remove(from, ec);
    return;
  }
  const std::string to = NativeFromWindows(WithoutNtPrefix(target));
  if (!to.empty())
    fs::rename(from, to, ec);
}

}  // namespace

bool ScheduleBootMove(VirtualPc& pc,
                      std::string_view source,
                      std::string_view target,
                      std::string* error) {
  MachineTransaction transaction(pc);
  RegistryStore store(pc);
  const int64_t key = SessionManagerKey(store);
  RegValue value;
  std::vector<std::string> items;
  // When the value cannot be read, the list starts empty; otherwise the earlier entries keep their
  // order ahead of the new ones.
  if (store.GetValue(key, kValueName, &value) == 0)
    items = value.AsMultiString();
  items.push_back(std::string(kNtPrefix) + std::string(source));
  // Windows writes an empty item for a deletion; a multi-string cannot
  // carry one in the middle, so a deletion is a source without a target.
  if (!target.empty())
    items.push_back("!" + std::string(kNtPrefix) + std::string(target));
  if (key == 0 || store.SetValue(key, kValueName, RegValue::MultiString(items)) != 0) {
    *error = "the Session Manager key cannot be written";
    return false;
  }
  transaction.Commit();
  return true;
}

int CarryOutBootMoves(VirtualPc& pc) {
  MachineTransaction transaction(pc);
  RegistryStore store(pc);
  const int64_t key = SessionManagerKey(store);
  RegValue value;
  if (store.GetValue(key, kValueName, &value) != 0)
    return 0;
  const std::vector<std::string> items = value.AsMultiString();
  int done = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool has_target = i + 1 < items.size() && !items[i + 1].empty() && items[i + 1][0] == '!';
    CarryOut(items[i], has_target ? items[i + 1] : std::string());
    if (has_target)
      ++i;
    ++done;
  }
  store.DeleteValue(key, kValueName);
  transaction.Commit();
  return done;
}

}  // namespace tav::vpc
