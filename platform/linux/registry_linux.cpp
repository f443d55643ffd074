/*
 * Implements registry key handles over the current virtual PC's registry store, which each call
 * reaches through a fresh RegistryStore on CurrentPc::Get(). A key's Impl holds the store's key
 * id, its root and whether it was opened for writing; subkeys start from that id and inherit the
 * root. Closed keys give kInvalidHandle, and writes through a read-only key give kAccessDenied
 * before reaching the store.
 */
#include "platform/registry.h"

#include "platform/win_errors.h"
#include "vpc/current_pc.h"
#include "vpc/machine_transaction.h"
#include "vpc/registry/registry_store.h"

namespace tav::platform {

using vpc::CurrentPc;
using vpc::RegistryStore;

// The root is kept so that subkeys opened from this key face the same root's write check.
struct RegistryKey::Impl {
  int64_t id = 0;
  RegRoot root = RegRoot::kLocalMachine;
  // True for any access but kRead, and for every created key.
  bool writable = false;
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

namespace {

// Any non-read access first needs write permission on the root; *out is set only on success.
int32_t OpenFrom(RegRoot root,
                 int64_t from,
                 std::string_view path,
                 RegAccess access,
                 std::unique_ptr<RegistryKey::Impl>* out) {
  RegistryStore store(CurrentPc::Get());
  const bool write = access != RegAccess::kRead;
  if (write && !store.WriteAllowed(root))
    return win_error::kAccessDenied;
  int64_t id = 0;
  const int32_t rc = store.FindKey(from, path, &id);
  if (rc != win_error::kSuccess)
    return rc;
  auto impl = std::make_unique<RegistryKey::Impl>();
  impl->id = id;
  impl->root = root;
  impl->writable = write;
  *out = std::move(impl);
  return win_error::kSuccess;
}

// Unlike OpenFrom, this always requires write permission and always yields a writable key.
int32_t CreateFrom(RegRoot root,
                   int64_t from,
                   std::string_view path,
                   bool* created,
                   std::unique_ptr<RegistryKey::Impl>* out) {
  RegistryStore store(CurrentPc::Get());
  if (!store.WriteAllowed(root))
    return win_error::kAccessDenied;
  int64_t id = 0;
  const int32_t rc = store.CreateKey(from, path, &id, created);
  if (rc != win_error::kSuccess)
    return rc;
  auto impl = std::make_unique<RegistryKey::Impl>();
  impl->id = id;
  impl->root = root;
  impl->writable = true;
  *out = std::move(impl);
  return win_error::kSuccess;
}

}  // namespace

int32_t RegistryKey::Open(RegRoot root, std::string_view path, RegAccess access) {
  // Reset first so that a failed open leaves the key closed rather than still on the previous key.
  impl_.reset();
  return OpenFrom(root, RegistryStore::RootId(root), path, access, &impl_);
}

int32_t RegistryKey::Create(RegRoot root, std::string_view path, bool* created) {
  impl_.reset();
  return CreateFrom(root, RegistryStore::RootId(root), path, created, &impl_);
}

int32_t RegistryKey::OpenSubKey(std::string_view path, RegAccess access, RegistryKey* out) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  // The output is closed first so that a failed open does not leave it on an older key.
  out->impl_.reset();
  return OpenFrom(impl_->root, impl_->id, path, access, &out->impl_);
}

int32_t RegistryKey::CreateSubKey(std::string_view path, RegistryKey* out, bool* created) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  out->impl_.reset();
  return CreateFrom(impl_->root, impl_->id, path, created, &out->impl_);
}

void RegistryKey::Close() {
  impl_.reset();
}
bool RegistryKey::IsOpen() const {
  return impl_ != nullptr;
}

int32_t RegistryKey::QueryValue(std::string_view name, RegValue* value) const {
  if (!impl_)
    return win_error::kInvalidHandle;
  return RegistryStore(CurrentPc::Get()).GetValue(impl_->id, name, value);
}

int32_t RegistryKey::SetValue(std::string_view name, const RegValue& value) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  return RegistryStore(CurrentPc::Get()).SetValue(impl_->id, name, value);
}

int32_t RegistryKey::DeleteValue(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  return RegistryStore(CurrentPc::Get()).DeleteValue(impl_->id, name);
}

int32_t RegistryKey::EnumSubKeys(std::vector<std::string>* names) const {
  // Emptied even on a closed key, so stale names never remain.
  names->clear();
  if (!impl_)
    return win_error::kInvalidHandle;
  return RegistryStore(CurrentPc::Get()).SubKeyNames(impl_->id, names);
}

int32_t RegistryKey::EnumValues(std::vector<std::string>* names) const {
  names->clear();
  if (!impl_)
    return win_error::kInvalidHandle;
  return RegistryStore(CurrentPc::Get()).ValueNames(impl_->id, names);
}

int32_t RegistryKey::DeleteSubKey(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  RegistryStore store(CurrentPc::Get());
  int64_t id = 0;
  // The name is resolved below this key, and only that one key is then deleted.
  const int32_t rc = store.FindKey(impl_->id, name, &id);
  if (rc != win_error::kSuccess)
    return rc;
  return store.DeleteLeafKey(id);
}

int32_t RegistryKey::DeleteTree(std::string_view name) {
  if (!impl_)
    return win_error::kInvalidHandle;
  if (!impl_->writable)
    return win_error::kAccessDenied;
  RegistryStore store(CurrentPc::Get());
  // An empty name deletes the tree of this key itself, passing false where a named subkey passes
  // true.
  if (name.empty())
    return store.DeleteTree(impl_->id, false);
  int64_t id = 0;
  const int32_t rc = store.FindKey(impl_->id, name, &id);
  if (rc != win_error::kSuccess)
    return rc;
  return store.DeleteTree(id, true);
}

std::string RegistryKey::Name() const {
  if (!impl_)
    return {};
  // The store's path starts with the root's name, which is not part of it here.
  const std::string path = RegistryStore(CurrentPc::Get()).KeyPath(impl_->id);
  // For a store path such as "ROOT\Software\App" this gives "Software\App"; a path without a
  // backslash, such as a bare root, gives an empty name.
  const size_t slash = path.find('\\');
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

struct RegistryReadBatch::Impl {
  // Built together with the batch, so the read scope lasts exactly as long as the batch.
  vpc::MachineReadScope scope{CurrentPc::Get()};
};

RegistryReadBatch::RegistryReadBatch() : impl_(std::make_unique<Impl>()) {}
RegistryReadBatch::~RegistryReadBatch() = default;

}  // namespace tav::platform
